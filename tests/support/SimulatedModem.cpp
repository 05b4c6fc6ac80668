/*
 * Runs the gsm-modem-sim tool as a child process in a temporary folder, on a pseudo-terminal
 * linked at devicePath() or on a unix socket at socketPath(). Each constructor checks through
 * canStart that the folder exists and the tool is built, turns its options into command-line
 * flags, and passes them to start. start waits for the first output line and for the device or
 * socket path before marking the modem ready. The tool's records.txt and dialogue.log are read
 * back on demand, and the destructor stops the process.
 */
#include "SimulatedModem.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/prctl.h>

#ifndef CORVEX_TOOL_GSM_MODEM_SIM
// With no path defined by the build, canStart fails with "not built".
#define CORVEX_TOOL_GSM_MODEM_SIM ""
#endif
#ifndef CORVEX_TOOL_PTYDTR
#define CORVEX_TOOL_PTYDTR ""
#endif

namespace {

constexpr int startTimeoutMs = 10000;
constexpr int stopTimeoutMs = 5000;

QString unescapedRecordField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // A backslash as the last byte has nothing after it and is kept as it is.
        if (c != '\\' || i + 1 == field.size()) {
            out.append(c);
            continue;
        }
        switch (const char next = field.at(++i)) {
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case 't':
            out.append('\t');
            break;
        // Any other escaped byte stands for itself, so a doubled backslash gives one; "a\tb"
        // written with a backslash and t gives a, a tab and b.
        default:
            out.append(next);
            break;
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

SimulatedModem::SimulatedModem(Mode mode, int errorCode, int cmgsDelaySeconds)
    : process(std::make_unique<QProcess>()) {
    if (!canStart()) return;
    QStringList arguments{QStringLiteral("--link"), devicePath(), QStringLiteral("--record"),
                          directory.filePath(QStringLiteral("records.txt")),
                          QStringLiteral("--verbose")};
    switch (mode) {
    case Mode::Accept:
        break;
    case Mode::Error:
        // errorCode is passed only in Error mode; the other modes ignore it.
        arguments << QStringLiteral("--error") << QString::number(errorCode);
        break;
    case Mode::SilentOnSubmit:
        arguments << QStringLiteral("--silent-cmgs");
        break;
    case Mode::Silent:
        arguments << QStringLiteral("--silent");
        break;
    }
    if (cmgsDelaySeconds > 0)
        arguments << QStringLiteral("--cmgs-delay") << QString::number(cmgsDelaySeconds);
    start(arguments, devicePath());
}

SimulatedModem::SimulatedModem(const SocketOptions& options)
    : process(std::make_unique<QProcess>()) {
    if (!canStart()) return;
    QStringList arguments{
        QStringLiteral("--unix"),   socketPath(),
        QStringLiteral("--record"), directory.filePath(QStringLiteral("records.txt")),
        QStringLiteral("--imei"),   options.imei,
        QStringLiteral("--verbose")};
    if (options.errorCode != 0)
        arguments << QStringLiteral("--error") << QString::number(options.errorCode);
    if (options.cmgsDelaySeconds > 0)
        arguments << QStringLiteral("--cmgs-delay") << QString::number(options.cmgsDelaySeconds);
    if (options.statusReports) arguments << QStringLiteral("--status-reports");
    start(arguments, socketPath());
}

bool SimulatedModem::canStart() {
    if (!directory.isValid()) {
        error = QStringLiteral("cannot create a temporary folder: %1").arg(directory.errorString());
        return false;
    }
    // An empty path or a file that cannot be executed both count as not built.
    if (simulatorProgram().isEmpty() || !QFileInfo(simulatorProgram()).isExecutable()) {
        error = QStringLiteral("the gsm-modem-sim tool is not built");
        return false;
    }
    return true;
}

void SimulatedModem::start(const QStringList& arguments, const QString& readyPath) {
    // Standard error goes to dialogue.log; standard output stays piped for the first-line
    // handshake below.
    process->setStandardErrorFile(directory.filePath(QStringLiteral("dialogue.log")));
    // A test that is killed does not leave its modem behind.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(simulatorProgram(), arguments);

    // The first line of output is the pseudo-terminal (or the socket); the link exists, and
    // the socket listens, before it is written.
    QByteArray firstLine;
    // Reads until a line feed arrives; a waitForReadyRead that times out or fails because the
    // process ended stops the loop with whatever was read.
    while (!firstLine.endsWith('\n') && process->waitForReadyRead(startTimeoutMs)) {
        firstLine += process->readAll();
    }
    // In socket mode this line names the socket, and terminalPath() returns it as printed.
    terminal = QString::fromLocal8Bit(firstLine.trimmed());
    // Both the printed line and the expected path must exist; otherwise ready stays false and the
    // error carries the dialogue so far.
    if (terminal.isEmpty() || !QFileInfo::exists(readyPath)) {
        error = QStringLiteral("gsm-modem-sim did not start: %1 %2")
                    .arg(process->errorString(), dialogue());
        return;
    }
    ready = true;
}

SimulatedModem::~SimulatedModem() {
    // A simulator that never started, or has already exited, needs no stopping.
    if (process->state() == QProcess::NotRunning) return;
    process->terminate(); // SIGTERM: the simulator removes its link and exits
    if (!process->waitForFinished(stopTimeoutMs)) {
        process->kill();
        process->waitForFinished(stopTimeoutMs);
    }
}

QString SimulatedModem::devicePath() const {
    return directory.filePath(QStringLiteral("modem"));
}

QString SimulatedModem::socketPath() const {
    return directory.filePath(QStringLiteral("modem.sock"));
}

QList<ModemRecord> SimulatedModem::records() const {
    QFile file(directory.filePath(QStringLiteral("records.txt")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parseRecords(file.readAll());
}

QString SimulatedModem::dialogue() const {
    QFile file(directory.filePath(QStringLiteral("dialogue.log")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QList<ModemRecord> SimulatedModem::parseRecords(const QByteArray& content) {
    QList<ModemRecord> result;
    // Empty lines, including the one after a final line feed, and lines without a tab are skipped.
    for (const QByteArray& line : content.split('\n')) {
        if (line.isEmpty()) continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) continue;
        // Only the first tab splits number from text; any later raw tab stays in the text.
        result.append(
            {unescapedRecordField(line.left(tab)), unescapedRecordField(line.mid(tab + 1))});
    }
    return result;
}

QProcessEnvironment SimulatedModem::preloadEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString existing = environment.value(QStringLiteral("LD_PRELOAD"));
    // The helper is put in front of any libraries already listed; LD_PRELOAD entries are separated
    // by colons.
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       existing.isEmpty() ? dtrLibrary() : dtrLibrary() + u':' + existing);
    return environment;
}

QString SimulatedModem::simulatorProgram() {
    return QStringLiteral(CORVEX_TOOL_GSM_MODEM_SIM);
}

QString SimulatedModem::dtrLibrary() {
    return QStringLiteral(CORVEX_TOOL_PTYDTR);
}
