#include "delivery/SerialChannel.h"

#include "delivery/GsmText.h"
#include "delivery/SerialPorts.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <unistd.h>
#include <vector>

namespace {

// A NULL-terminated array of C strings that stays valid while the owner lives; built before
// the fork, since the child may only call async-signal-safe functions.
class CStringArray {
public:
    explicit CStringArray(QList<QByteArray> strings)
        : storage(std::move(strings)) {
        for (QByteArray& string : storage)
            pointers.push_back(string.data());
        pointers.push_back(nullptr);
    }
    char* const* data() const { return pointers.data(); }

private:
    QList<QByteArray> storage;
    std::vector<char*> pointers;
};

QList<QByteArray> environmentStrings(const QProcessEnvironment& environment) {
    QList<QByteArray> strings;
    for (const QString& entry : environment.toStringList())
        strings.append(entry.toLocal8Bit());
    return strings;
}

QString resolvedTool(const QString& tool) {
    if (tool.contains(u'/'))
        return QFileInfo(tool).isExecutable() ? QFileInfo(tool).absoluteFilePath() : QString();
    return QStandardPaths::findExecutable(tool);
}

} // namespace

SerialChannel::SerialChannel(Clock& clock, QObject* parent)
    : DeviceChannel(parent)
    , clock(clock)
    , nextReference(int(QRandomGenerator::global()->bounded(1, 256))) {}

SerialChannel::~SerialChannel() {
    cancel();
}

QString SerialChannel::portPath(const QString& target) {
    static const QRegularExpression comPort(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch match = comPort.match(target);
    if (match.hasMatch()) return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    return target;
}

QList<QByteArray> SerialChannel::toolArguments(const QString& port, const QString& number,
                                               const QString& text, int reference) {
    const QByteArray gsmText = GsmText::toGsmLatin1(text);
    QList<QByteArray> arguments{"-d", QFile::encodeName(port)};
    // The tool refuses a text longer than one SMS unless it may send it in parts.
    if (gsmText.size() > singleSmsCharacters) arguments << "-c" << QByteArray::number(reference);
    // "--" keeps a text that begins with "-" from being read as an option.
    return arguments << "--" << number.toLatin1() << gsmText;
}

void SerialChannel::send(const QString& target, const QString& number, const QString& text) {
    cancel();
    const QString program = resolvedTool(tool);
    if (program.isEmpty()) {
        Q_EMIT failed(
            {QStringLiteral("%1 is not installed (Debian package gsm-utils).").arg(tool),
             QStringLiteral("%1 nu este instalat (pachetul Debian gsm-utils).").arg(tool)});
        return;
    }
    port = portPath(target);
    const QList<QByteArray> arguments = toolArguments(port, number, text, nextReference);
    nextReference = nextReference % 255 + 1;
    process = std::make_unique<QProcess>();
    process->setProgram(program);
    for (const QByteArray& argument : arguments)
        process->setArguments(process->arguments() << QString::fromLatin1(argument));
    process->setProcessEnvironment(toolEnvironment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());

    // QProcess hands arguments over as UTF-8; the tool wants Latin-1 bytes, so the child
    // runs it with the exact bytes itself.
    auto argv =
        std::make_shared<CStringArray>(QList<QByteArray>{QFile::encodeName(program)} + arguments);
    auto envp = std::make_shared<CStringArray>(environmentStrings(toolEnvironment));
    const QByteArray path = QFile::encodeName(program);
    process->setChildProcessModifier([argv, envp, path] {
        ::execve(path.constData(), argv->data(), envp->data());
        ::_exit(127);
    });
    // The tool may have handed the message to the phone already: giving up on it is no
    // proof that nothing went out.
    timeout = clock.after(toolTimeoutMs, [this] {
        const QString detail = toolMessage();
        giveUp({QStringLiteral("The phone did not confirm the message within %1 seconds; it may "
                               "have been sent. Check on the phone before sending it again. %2")
                    .arg(toolTimeoutMs / 1000)
                    .arg(detail)
                    .trimmed(),
                QStringLiteral("Telefonul nu a confirmat mesajul in %1 de secunde; este posibil "
                               "sa fi fost trimis. Verificati pe telefon inainte de a-l trimite "
                               "din nou. %2")
                    .arg(toolTimeoutMs / 1000)
                    .arg(detail)
                    .trimmed()});
    });
    connect(process.get(), &QProcess::finished, this, &SerialChannel::toolFinished);
    process->start();
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        fail({QStringLiteral("%1 could not be started: %2").arg(tool, reason),
              QStringLiteral("%1 nu a putut fi pornit: %2").arg(tool, reason)});
        return;
    }
    // Killed with the program, the tool goes on and finishes the send.
    if (const auto started = ProcessIdentity::of(process->processId()))
        Q_EMIT partHeld({PartHold::Road::SerialTool, *started, {}, {}, {}, 1});
    Q_EMIT handedOver();
}

void SerialChannel::toolFinished(int exitCode, QProcess::ExitStatus status) {
    if (status == QProcess::NormalExit && exitCode == 0) {
        cancel();
        Q_EMIT completed();
        return;
    }
    QString detail = toolMessage();
    // gsmlib gives up on a phone that stopped answering after it was given the message, and
    // a tool that died says nothing: the phone may have sent it either way.
    if (status != QProcess::NormalExit || detail.contains(QLatin1String("timeout when reading"))) {
        if (detail.isEmpty()) detail = process->errorString();
        giveUp({QStringLiteral("The phone stopped answering during the send (%1); the message "
                               "may have been sent. Check on the phone before sending it again.")
                    .arg(detail),
                QStringLiteral("Telefonul nu a mai raspuns in timpul trimiterii (%1); este posibil "
                               "ca mesajul sa fi fost trimis. Verificati pe telefon inainte de "
                               "a-l trimite din nou.")
                    .arg(detail)});
        return;
    }
    if (detail.isEmpty()) detail = QStringLiteral("(exit status %1)").arg(exitCode);
    // A port that would not open is the commonest failure on Linux: say what fixes it.
    const TextPair advice = SerialPorts::openFailureAdvice(port, detail);
    const auto withAdvice = [](const QString& text, const QString& fix) {
        return fix.isEmpty() ? text : text + u' ' + fix;
    };
    fail({withAdvice(QStringLiteral("The phone did not send the message: %1").arg(detail),
                     advice.english),
          withAdvice(QStringLiteral("Telefonul nu a trimis mesajul: %1").arg(detail),
                     advice.romanian)});
}

// The tool explains a failure in one line on its standard error.
QString SerialChannel::toolMessage() const {
    if (!process) return {};
    const QStringList lines =
        QString::fromLocal8Bit(process->readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

void SerialChannel::fail(const TextPair& error) {
    cancel();
    Q_EMIT failed(error);
}

void SerialChannel::giveUp(const TextPair& reason) {
    cancel();
    Q_EMIT mayHaveSent(reason);
}

bool SerialChannel::partWithPeer() const {
    return process && process->state() != QProcess::NotRunning;
}

void SerialChannel::cancel() {
    timeout.reset();
    if (!process) return;
    // Detach first: nothing of a cancelled send may be reported.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    process.reset();
}
