#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// One SMS the simulated modem accepted.
struct ModemRecord {
    QString number; // as the SMS-SUBMIT addressed it, "+" in front when international
    QString text;   // as the modem decoded it
    bool operator==(const ModemRecord&) const = default;
};

// A GSM modem on a pseudo-terminal (the gsm-modem-sim tool), for tests and benchmarks of
// the GSM sending road: gsmsendsms and anything that runs it talk to devicePath() as to a
// serial modem, and what the modem accepted is read back with records().
//
// A modem started with SocketOptions listens on a unix socket instead, for ModemManager's test
// mode (see RealModemManager).
//
// The modem keeps running, and keeps serving new clients, until the object is destroyed.
// Programs that open the device need preloadEnvironment(), which lets their DTR toggling
// succeed on a pseudo-terminal.
class SimulatedModem {
public:
    enum class Mode {
        Accept,         // accepts every SMS: "+CMGS: <ref>" and OK
        Error,          // refuses every SMS with "+CMS ERROR: <errorCode>"
        SilentOnSubmit, // answers everything until AT+CMGS, then stops answering
        Silent,         // answers nothing at all
    };

    // How a modem on a unix socket (for ModemManager) behaves.
    struct SocketOptions {
        QString imei = QStringLiteral("490154203237518"); // what AT+CGSN answers
        int errorCode = 0;          // not 0: every SMS is refused with "+CMS ERROR: <errorCode>"
        int cmgsDelaySeconds = 0;   // how long the network takes to answer each SMS
        bool statusReports = false; // a delivery report (+CDS) follows each SMS a second later
    };

    // Starts the simulator and waits until its device link exists (a few seconds at most).
    // The network takes `cmgsDelaySeconds` to confirm (or refuse) each SMS.
    explicit SimulatedModem(Mode mode = Mode::Accept, int errorCode = 500,
                            int cmgsDelaySeconds = 0);
    // Starts the simulator listening on a unix socket, socketPath(), as ModemManager's test
    // mode attaches an AT port; it waits until the socket listens.
    explicit SimulatedModem(const SocketOptions& options);
    ~SimulatedModem();
    SimulatedModem(const SimulatedModem&) = delete;
    SimulatedModem& operator=(const SimulatedModem&) = delete;

    // True once the simulator runs and its device can be opened.
    bool isReady() const { return ready; }
    // Why isReady() is false.
    QString errorString() const { return error; }

    // The path to hand over as the serial device: a link to the pseudo-terminal.
    QString devicePath() const;
    // The pseudo-terminal itself (/dev/pts/N).
    QString terminalPath() const { return terminal; }
    // The unix socket of a modem started with SocketOptions.
    QString socketPath() const;

    // Every SMS accepted so far, oldest first.
    QList<ModemRecord> records() const;
    // The AT dialogue so far, one line per command or answer ("<- AT+CMGS=15", "-> OK"),
    // with the raw PDUs; for failure messages.
    QString dialogue() const;

    // The environment for a process that opens the device: this process's environment
    // with the DTR helper library in LD_PRELOAD.
    static QProcessEnvironment preloadEnvironment();
    // Where the simulator and the DTR helper library were built.
    static QString simulatorProgram();
    static QString dtrLibrary();

    // The record file format, one line per SMS: number TAB text, where "\\", "\n", "\r"
    // and "\t" stand for a backslash, a line feed, a carriage return and a tab.
    static QList<ModemRecord> parseRecords(const QByteArray& content);

private:
    bool canStart();
    void start(const QStringList& arguments, const QString& readyPath);

    QTemporaryDir directory;
    std::unique_ptr<QProcess> process;
    QString terminal;
    QString error;
    bool ready = false;
};
