#include "app/ProgramShell.h"

#include "app/ProgramPrompt.h"
#include "app/ShellWindow.h"
#include "common/ProgramFolder.h"
#include "common/ProgramInfo.h"
#include "common/SaveCopies.h"
#include "common/StatusLine.h"
#include "common/TextCodec.h"
#include "common/TraceLog.h"
#include "delivery/MessageForm.h"
#include "delivery/SendFunnel.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"

#include <QDir>
#include <QFile>

namespace {

const TextPair exitQuestion{QStringLiteral("Are you sure you want to exit Corvex?"),
                            QStringLiteral("Sunteti sigur ca doriti sa inchideti Corvex?")};

TextPair fileTooLarge(const QString& path) {
    return {QStringLiteral("The message file \"%1\" is larger than 64 KB, so it was not read.")
                .arg(path),
            QStringLiteral("Fisierul cu mesajul \"%1\" are mai mult de 64 KB, deci nu a fost "
                           "citit.")
                .arg(path)};
}

TextPair fileUnreadable(const QString& path, const QString& why) {
    return TextPair::same(QStringLiteral("Cannot open file \"%1\". %2").arg(path, why));
}

} // namespace

ProgramShell::ProgramShell(const Services& services, const QStringList& parameters, Steps& steps,
                           QObject* parent)
    : QObject(parent)
    , services(services)
    , line(CommandLine::parse(parameters))
    , steps(steps) {
    connect(&services.funnel, &SendFunnel::commandLineSendEnded, this,
            &ProgramShell::commandLineSendEnded);
    // Checked once the code that showed the box has gone on.
    connect(&services.prompt, &ProgramPrompt::answered, this, &ProgramShell::endOnceAnswered,
            Qt::QueuedConnection);
}

void ProgramShell::FormCreate() {
    deleteLeftOverUpdateScript();
    // Copies left by saves a crash cut short; a copy written since this start is not one.
    SaveCopies::removeStale(startedAt);
    firstPaintPending = true;
    fetchesHeld.emplace();
    services.trace.add(QStringLiteral("Corvex 4.47 initializing..."));
    exitRequested = false;
    exitConfirmed = false;
    services.funnel.setLaunchedWithParameters(false);
    services.status.show(TextPair::same(QStringLiteral("Standing by...")));
    selectOperator(static_cast<int>(Operator::MyX));
    steps.readSettings();
    if (window) window->applyHints();
    if (line.asksForHelp()) services.prompt.showMessage(CommandLine::usageText());
    if (window) window->applyLanguage();
    Q_EMIT operatorBarColourChanged(operatorBarColour());
    services.trace.add(QStringLiteral("checklist completed, ready for sending..."));
}

void ProgramShell::FormShow() {
    if (!firstPaintPending) return;
    steps.firstShow();
    firstShowDone = true;
}

void ProgramShell::FormPaint() {
    if (!firstPaintPending) return;
    firstPaintPending = false;
    fetchesHeld.reset();
    steps.loadExchangeTable();
    const bool myx = services.options.flag("myzorzapp");
    selectOperator(static_cast<int>(myx ? Operator::MyX : Operator::Zapp));
    handleCommandLine();
    steps.startTvGuide();
    QMetaObject::invokeMethod(this, &ProgramShell::deferredStart, Qt::QueuedConnection);
    steps.loadSignature();
}

void ProgramShell::deferredStart() {
    if (deferredDone) return;
    deferredDone = true;
    runDeferredSteps();
    Q_EMIT startedUp();
}

void ProgramShell::runDeferredSteps() {
    // A command-line send through the device runs with the window shown and closes the
    // program when it is done: the tray and update steps would come too late to matter.
    if (services.funnel.LaunchedWithParameters() &&
        services.form.selectedOperator() == Operator::MyX && services.funnel.busy())
        return;
    if (services.options.flag("checkbox14")) steps.checkForUpdates();
    if (!window) return;
    window->setTrayIconVisible(services.options.flag("showicon"));
    if (services.options.flag("checkbox23") || line.startsInTray()) window->hideToTray();
}

void ProgramShell::handleCommandLine() {
    if (line.road == CommandLine::Road::None) return;
    selectOperator(
        static_cast<int>(line.road == CommandLine::Road::MyX ? Operator::MyX : Operator::Zapp));
    if (!line.recipient.isEmpty()) services.form.setRecipient(line.recipient);
    if (line.messageFile.isEmpty()) return;
    const QString file = line.messageFilePath();
    if (file.isEmpty()) {
        if (line.road == CommandLine::Road::MyX) services.form.setMessage(line.messageFile);
        return;
    }
    commandLineState = CommandLineSend::Running;
    QStringList lines;
    if (const std::optional<TextPair> error = readMessageFile(file, lines)) {
        // The console hears of it first: the message box waits for someone to answer it.
        commandLineSendEnded(SendOutcome::NotSent, error->english);
        services.prompt.showError(error->in(interfaceLanguage(services.options)));
        return;
    }
    appendLines(lines);
    services.funnel.setLaunchedWithParameters(true);
    services.funnel.Button1Click();
}

void ProgramShell::commandLineSendEnded(SendOutcome outcome, const QString& reason) {
    if (outcome == SendOutcome::Sent) {
        commandLineState = CommandLineSend::Sent;
        return;
    }
    const bool mayHaveGone = outcome == SendOutcome::MayHaveBeenSent;
    commandLineState = mayHaveGone ? CommandLineSend::MayHaveBeenSent : CommandLineSend::NotSent;
    const QString what = mayHaveGone ? QStringLiteral("corvex: the message may have been sent")
                                     : QStringLiteral("corvex: the message was not sent");
    Q_EMIT consoleReport(reason.isEmpty() ? what + u'.' : what + QStringLiteral(": ") + reason);
    if (ended) return;
    // Whoever started the send (a script, cron) may not be there to answer the box that says
    // why: the program ends once it is answered, or when it has waited long enough.
    endWhenAnswered = true;
    const int seconds = services.options.number("failedsendclose");
    unansweredEnd = services.clock.after(qMax(1, seconds) * 1000, [this] { endUnattended(); });
    QMetaObject::invokeMethod(this, &ProgramShell::endOnceAnswered, Qt::QueuedConnection);
}

void ProgramShell::endOnceAnswered() {
    if (endWhenAnswered && !ended && !services.prompt.boxOpen()) endUnattended();
}

int ProgramShell::exitCode() const {
    if (commandLineState == CommandLineSend::MayHaveBeenSent) return mayHaveBeenSentExitCode;
    return notAllWritten || commandLineState == CommandLineSend::NotSent ||
                   commandLineState == CommandLineSend::Running
               ? 1
               : 0;
}

std::optional<TextPair> ProgramShell::readMessageFile(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fileUnreadable(path, file.errorString());
    // The size is checked before the text is read; a file that tells no size (a pipe, a
    // /proc file) is read no further than the limit.
    if (file.size() > maxMessageFileBytes) return fileTooLarge(path);
    const QByteArray bytes = file.read(maxMessageFileBytes + 1);
    if (file.error() != QFileDevice::NoError) return fileUnreadable(path, file.errorString());
    if (bytes.size() > maxMessageFileBytes) return fileTooLarge(path);
    lines = TextCodec::fileLines(bytes);
    return std::nullopt;
}

bool ProgramShell::AppendFileToMessage(const QString& path) {
    QStringList lines;
    if (const std::optional<TextPair> error = readMessageFile(path, lines)) {
        services.prompt.showError(error->in(interfaceLanguage(services.options)));
        return false;
    }
    appendLines(lines);
    return true;
}

void ProgramShell::appendLines(const QStringList& lines) {
    QString message = services.form.message();
    for (const QString& fileLine : lines)
        message += fileLine + u' ';
    services.form.setMessage(message);
}

void ProgramShell::selectOperator(int operatorIndex) {
    services.form.setOperator(static_cast<Operator>(operatorIndex));
    Q_EMIT operatorBarColourChanged(operatorBarColour());
}

QString ProgramShell::operatorBarColour() const {
    if (services.form.selectedOperator() == Operator::Zapp) return QStringLiteral("red");
    return services.options.flag("onuactive") ? QStringLiteral("skyblue") : QStringLiteral("lime");
}

bool ProgramShell::confirmExit() {
    return !services.options.flag("checkbox12") ||
           services.prompt.askYesNo(exitQuestion.in(interfaceLanguage(services.options)));
}

void ProgramShell::Button2Click() {
    exitRequested = true;
    if (!confirmExit()) {
        exitRequested = false;
        return;
    }
    exitConfirmed = true;
    if (window && !window->requestClose()) {
        // The exit stopped (a write failed): the next close asks again.
        exitRequested = false;
        exitConfirmed = false;
    }
}

bool ProgramShell::FormClose() {
    if (ended) return true;
    if (!exitRequested && services.options.flag("trayclose")) {
        exitRequested = false;
        hideToTray();
        return false;
    }
    if (!exitConfirmed && !confirmExit()) return false;
    if (!runExitSequence(ExitKind::Asked)) return false;
    ended = true;
    shutDown();
    return true;
}

bool ProgramShell::runExitSequence(ExitKind kind) {
    const bool asked = kind == ExitKind::Asked;
    // Before the first show the channel lists are not read yet: an end that comes that early
    // writes none of the files, or it would put empty lists over the user's.
    const bool loaded = asked || firstShowDone;
    bool complete = true;
    if (loaded && !steps.rememberUser()) {
        if (asked) return false;
        complete = false;
    }
    services.trace.add(QStringLiteral("Corvex is shutting down..."));
    if (!steps.temporaryImportInForce()) {
        if (loaded && !steps.saveAll(asked ? Steps::SaveRun::StopAtFirstRefusal
                                           : Steps::SaveRun::EveryFile)) {
            if (asked) return false;
            complete = false;
        }
        QDir(ProgramFolder::path()).mkpath(QStringLiteral("channels"));
        services.trace.add(QStringLiteral("releasing used memory by Corvex"));
        services.trace.add(QStringLiteral("thank you for debugging help"));
        services.trace.add(QStringLiteral("please send dev.txt to ") + ProgramInfo::supportAddress);
        services.trace.add(QStringLiteral("session terminated, over and out!"));
        services.trace.add(QString(52, u'-'));
        services.trace.add(QStringLiteral(" "));
        // Unattended, what could not be written is kept with the trace too.
        for (const QString& failure : services.prompt.heldBackSoFar())
            services.trace.add(QStringLiteral("not saved at exit: ") + failure);
        if (services.options.flag("bug") && !writeDeveloperTrace()) {
            if (asked) return false;
            complete = false;
        }
    }
    // A temporary import leaves corvex.ini as it was; a downloaded update still takes the
    // program's place.
    if (steps.updateWaiting()) steps.launchUpdate();
    return complete;
}

void ProgramShell::endUnattended() {
    if (ended) return;
    ended = true;
    unansweredEnd.reset();
    exitRequested = true;
    exitConfirmed = true;
    // No box from here on: nobody may be there to answer it, and one may be open already.
    services.prompt.holdBack();
    if (!runExitSequence(ExitKind::Unattended)) notAllWritten = true;
    for (const QString& text : services.prompt.takeHeldBack())
        Q_EMIT consoleReport(QStringLiteral("corvex: ") + text);
    if (window) window->requestClose();
    shutDown();
}

void ProgramShell::shutDown() {
    services.funnel.shutDown();
    Q_EMIT exiting();
}

void ProgramShell::endSession() {
    // A session's end sends more than one signal: the exit already under way goes on.
    if (ended) {
        services.trace.add(QStringLiteral("another ending signal, ignored: the exit is under way"));
        return;
    }
    endUnattended();
}

bool ProgramShell::closeForCommandLine() {
    endUnattended();
    return true;
}

// Appends this run's trace buffer to dev.txt.
bool ProgramShell::writeDeveloperTrace() {
    const QString path = ProgramFolder::file(QStringLiteral("dev.txt"));
    if (services.trace.appendTo(path)) return true;
    services.prompt.showError(IniDocument::writeErrorText(path));
    return false;
}

void ProgramShell::deleteLeftOverUpdateScript() {
    QFile::remove(ProgramFolder::file(QStringLiteral("update.sh")));
}

void ProgramShell::minimized() {
    if (services.options.flag("checkbox13")) hideToTray();
}

void ProgramShell::escapePressed() {
    if (services.options.flag("escmin")) hideToTray();
}

void ProgramShell::ctrlKeyPressed(int key) {
    if (key == Qt::Key_A && window)
        window->selectWholeMessage();
    else if (key == Qt::Key_O)
        steps.openSettingsImport();
}

void ProgramShell::OnMyMessage() {
    if (window) window->restoreFromTray();
}

void ProgramShell::hideToTray() {
    if (window) window->hideToTray();
}

bool ProgramShell::requestWindowClose() {
    return window ? window->requestClose() : FormClose();
}
