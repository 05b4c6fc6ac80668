#pragma once

#include "common/Clock.h"
#include "delivery/DeviceChannel.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

// A GSM phone or modem on a serial port, driven by gsmlib's `gsmsendsms`. The send completes
// when the tool ends with status 0 (the modem accepted the message); anything else is
// reported with the tool's own words. A tool that ran until it was given up on (or stopped)
// may have handed the message to the phone: the send may have gone out.
class SerialChannel : public DeviceChannel {
    Q_OBJECT
public:
    static constexpr int toolTimeoutMs = 90000;

    explicit SerialChannel(Clock& clock, QObject* parent = nullptr);
    ~SerialChannel() override;

    // The tool to run, a name looked up on PATH or a path ("gsmsendsms" by default).
    void setTool(const QString& program) { tool = program; }
    void setEnvironment(const QProcessEnvironment& environment) { toolEnvironment = environment; }

    // "COMn" names the n-th serial port as Wine maps it (/dev/ttyS<n-1>); a /dev path or any
    // other name is used as it stands.
    static QString portPath(const QString& target);
    // The most characters one SMS carries; a longer text goes out as one concatenated SMS.
    static constexpr int singleSmsCharacters = 160;

    // The arguments as they reach the tool, the text as Latin-1 bytes. `reference` marks the
    // parts of a concatenated SMS as one message (used only when the text needs parts).
    static QList<QByteArray> toolArguments(const QString& port, const QString& number,
                                           const QString& text, int reference = 1);

    void send(const QString& target, const QString& number, const QString& text) override;
    void cancel() override;
    bool partWithPeer() const override;

private:
    void toolFinished(int exitCode, QProcess::ExitStatus status);
    void fail(const TextPair& error);
    void giveUp(const TextPair& reason);
    QString toolMessage() const;

    Clock& clock;
    QString tool = QStringLiteral("gsmsendsms");
    QProcessEnvironment toolEnvironment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<QProcess> process;
    QString port; // the device of the send under way
    TimerHandle timeout;
    // The concatenation reference of the next long text: fresh for each message, so that the
    // recipient's phone never joins the parts of two messages.
    int nextReference;
};
