#pragma once

#include "app/CommandLine.h"
#include "common/Clock.h"
#include "common/TextPair.h"
#include "common/WebFetch.h"
#include "delivery/SendOutcome.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

class MessageForm;
class Options;
class ProgramPrompt;
class SendFunnel;
class ShellWindow;
class StatusLine;
class TraceLog;

// The program's life from the main window's creation to the exit: the start-up steps spread
// over creation, first show, first paint and the deferred start-up event; the command line;
// the tray; the keys of the main window; the Exit command and the exit sequence.
class ProgramShell : public QObject {
    Q_OBJECT
public:
    // The steps of the start and the exit that the features take; the program's root runs
    // each on the features in its order.
    class Steps {
    public:
        virtual void readSettings() = 0;
        // The first show: the phone-book completion and the TV channel lists.
        virtual void firstShow() = 0;
        virtual void loadExchangeTable() = 0;
        virtual void startTvGuide() = 0;
        virtual void loadSignature() = 0;
        virtual void checkForUpdates() = 0;
        virtual void openSettingsImport() = 0;
        // "Remember this User": selects MyX and stores the current accounts.
        virtual bool rememberUser() = 0;
        virtual bool temporaryImportInForce() = 0;
        // Writes the settings, the schedule, the channel lists and the exchange table; false
        // (after telling the user) when the system refused a write. Asked by the user, the
        // writes stop at the first refusal, so the user can mend it and try again; at a
        // session's end every file that can be written is.
        enum class SaveRun { StopAtFirstRefusal, EveryFile };
        virtual bool saveAll(SaveRun run) = 0;
        virtual bool updateWaiting() = 0;
        virtual void launchUpdate() = 0;

    protected:
        ~Steps() = default;
    };

    struct Services {
        Options& options;
        MessageForm& form;
        SendFunnel& funnel;
        StatusLine& status;
        TraceLog& trace;
        ProgramPrompt& prompt;
        Clock& clock;
    };

    // How long the error box of a failed command-line send waits for an answer before the
    // program ends all the same (setting "failedsendclose", in seconds).
    static constexpr int failedSendBoxSeconds = 60;

    ProgramShell(const Services& services, const QStringList& parameters, Steps& steps,
                 QObject* parent = nullptr);

    void setWindow(ShellWindow* window) { this->window = window; }
    ShellWindow* shownWindow() const { return window; }

    // Start-up, in this order.
    void FormCreate();
    void FormShow();
    void FormPaint();
    void deferredStart();

    // The Exit command (button and tray menu).
    void Button2Click();
    // The exit sequence, run on every request to close the main window; true lets it close.
    bool FormClose();
    // The window was minimised.
    void minimized();
    void escapePressed();
    void ctrlKeyPressed(int key);
    // A second start of the program asked this one to come forward.
    void OnMyMessage();
    void hideToTray();
    // Asks the main window to close, as its close box does; true when it closed.
    bool requestWindowClose();
    // The close the command line asked for once its message went out: the program ends
    // without the exit question.
    bool closeForCommandLine();
    // The session ends (logout, kill, Ctrl+C), also while a box is open: the program ends
    // without its question (see endUnattended).
    void endSession();
    // The program has ended: its exit sequence ran and nothing more of it may run.
    bool hasEnded() const { return ended; }

    // Selects an operator as its choice control does, colouring the operator bars.
    void selectOperator(int operatorIndex);
    // The colour name of the operator bars: lime for MyX, sky blue for MyX while every
    // recipient is exempt from the length check, red for Zapp.
    QString operatorBarColour() const;

    bool FirstPaintPending() const { return firstPaintPending; }
    bool ExitRequested() const { return exitRequested; }
    bool ExitConfirmed() const { return exitConfirmed; }
    const CommandLine& commandLine() const { return line; }

    // What became of a send the command line asked for.
    enum class CommandLineSend { NotAsked, Running, Sent, NotSent, MayHaveBeenSent };
    // The exit status of a command-line send that may have gone out, in whole or in part:
    // a script that sends again would repeat it.
    static constexpr int mayHaveBeenSentExitCode = 3;
    CommandLineSend commandLineSend() const { return commandLineState; }
    // The program's exit status: not 0 when it ends without having sent what the command
    // line asked it to send, or when it ended unattended and could not write everything.
    int exitCode() const;

    // The largest message file read; a larger one is refused before it is read.
    static constexpr qint64 maxMessageFileBytes = 64 * 1024;

    // Appends each line of a file and one blank to the message box. False, after showing
    // the reason, when the file cannot be read or is larger than a message file can be.
    bool AppendFileToMessage(const QString& path);

Q_SIGNALS:
    void operatorBarColourChanged(const QString& colour);
    // The last start-up step has run: the window is where the start put it.
    void startedUp();
    // The exit sequence let the window close: the program ends.
    void exiting();
    // A line for the console: the command line's send did not happen, and why.
    void consoleReport(const QString& line);

private:
    void runDeferredSteps();
    void handleCommandLine();
    bool confirmExit();
    // Who is there when the program ends: the user who asked for the exit (a write that fails
    // stops the exit at its box), or no one (a session's end, the command line's close).
    enum class ExitKind { Asked, Unattended };
    // The exit sequence from "Remember this User" on; false when a write was refused.
    bool runExitSequence(ExitKind kind);
    // Ends the program without asking anything: every write is tried, a box that is open is
    // left unanswered, what could not be written is said on the console (and in dev.txt in
    // debugging mode), and the exit status says so.
    void endUnattended();
    // After a failed command-line send: ends the program once no box is open any more.
    void endOnceAnswered();
    bool writeDeveloperTrace();
    void deleteLeftOverUpdateScript();
    void commandLineSendEnded(SendOutcome outcome, const QString& reason);
    // Nothing more of a send runs; the program ends.
    void shutDown();
    // The text of a message file, or why it cannot be had.
    // The file's lines, whatever their line ends and encoding.
    static std::optional<TextPair> readMessageFile(const QString& path, QStringList& lines);
    // Each line of the text and one blank, after what the message box holds.
    void appendLines(const QStringList& lines);

    Services services;
    CommandLine line;
    Steps& steps;
    ShellWindow* window = nullptr;
    bool firstPaintPending = true;
    // The window's first paint comes before any fetch the start-up asks for.
    std::optional<WebFetch::StartHold> fetchesHeld;
    bool deferredDone = false;
    bool exitRequested = false;
    bool exitConfirmed = false;
    bool firstShowDone = false;
    bool ended = false;
    bool notAllWritten = false;
    bool endWhenAnswered = false;
    TimerHandle unansweredEnd;
    CommandLineSend commandLineState = CommandLineSend::NotAsked;
    // When this program started: the sweep of stale save copies goes by it.
    const QDateTime startedAt = QDateTime::currentDateTime();
};
