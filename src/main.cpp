#include "app/CommandLine.h"
#include "app/CorvexCore.h"
#include "app/SessionEnd.h"
#include "app/SingleInstance.h"
#include "app/widgets/MainWindow.h"
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/ProgramInfo.h"
#include "common/widgets/UserPromptDialog.h"
#include "delivery/PortalBrowser.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <utility>

namespace {

void tellConsole(const QString& line) {
    std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// This start found Corvex running and asked it to come forward; what it was asked for
// itself is not done, so it says so.
int endSecondStart(const CommandLine& line, SingleInstance::Answer answer) {
    if (line.asksToSend()) {
        tellConsole(QStringLiteral("corvex: the message was not sent: Corvex is already running; "
                                   "send it from there, or close it and try again."));
        return 1;
    }
    if (answer == SingleInstance::Answer::Unreachable) {
        tellConsole(QStringLiteral("corvex: Corvex is already running on the files in %1, but its "
                                   "window cannot be brought to the front from here.")
                        .arg(ProgramFolder::path()));
        return 1;
    }
    if (answer == SingleInstance::Answer::NoAnswer) {
        tellConsole(QStringLiteral("corvex: Corvex is already running and still starting; its "
                                   "window comes to the front when it is ready."));
        return 0;
    }
    if (answer != SingleInstance::Answer::Shown) {
        tellConsole(QStringLiteral("corvex: Corvex is already running, but its window did not "
                                   "come to the front."));
        return 1;
    }
    return 0;
}

void onFileSizeLimit(int) {}

// A write past the file-size limit (`ulimit -f`) would kill the program, and the session's
// changes with it. Caught instead, the write fails with EFBIG and its writer reports it; a
// handler (unlike an ignored signal) does not pass on to the programs Corvex starts.
void catchFileSizeLimit() {
    struct sigaction action {};
    action.sa_handler = onFileSizeLimit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[]) {
    // --help and --version answer on a terminal without a display, so before any GUI.
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters.append(QString::fromLocal8Bit(argv[i]));
    if (const QString answer = ConsoleOptions::answer(parameters); !answer.isEmpty()) {
        std::fputs(answer.toLocal8Bit().constData(), stdout);
        return 0;
    }

    catchFileSizeLimit();
    PortalBrowser::prepareBeforeApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(ProgramInfo::applicationTitle);
    // Lets the desktop match the window to its launcher entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("ro.corvex.Corvex"));
    QApplication::setQuitOnLastWindowClosed(false); // the tray keeps the program alive

    // From the claim on, a session's end waits for the first event loop (which may be a
    // start-up box's) instead of killing the program.
    SessionEnd sessionEnd;
    // The instance is claimed before anything can ask a question, so that a second start
    // meanwhile finds this one instead of becoming a second program.
    SingleInstance instance;
    const SingleInstance::Answer running = instance.claim(ProgramInfo::caption);
    if (running == SingleInstance::Answer::Refused) {
        // Without a lock on the program folder or a place only this user can reach, a second
        // program could run beside this one, each sending every due task.
        tellConsole(QStringLiteral("corvex: Corvex cannot make sure that it runs only once, so "
                                   "it does not start: %1")
                        .arg(instance.errorString()));
        return 1;
    }
    if (running != SingleInstance::Answer::NoneRunning)
        return endSecondStart(CommandLine::parse(parameters), running);
    if (!instance.isListening())
        tellConsole(
            QStringLiteral("corvex: a second start cannot bring this window to the front: %1")
                .arg(instance.errorString()));

    // An activation request waits until the start-up has put the window where it belongs.
    MainWindow* window = nullptr;
    bool startedUp = false;
    bool activationWaiting = false;
    const auto comeForward = [&window, &instance] {
        window->restoreFromTray();
        instance.answerActivations(window->isVisible() && !window->isMinimized());
    };
    QObject::connect(&instance, &SingleInstance::activationRequested, &instance,
                     [&] { startedUp ? comeForward() : void(activationWaiting = true); });

    UserPromptDialog prompt;
    CorvexCore core(prompt, Clock::system(), parameters);
    QObject::connect(&sessionEnd, &SessionEnd::ending, core.shell.get(),
                     [&core] { core.shell->endSession(); });
    QObject::connect(core.shell.get(), &ProgramShell::consoleReport, &tellConsole);
    // Every event loop ends, a box's too: the program may end while one is open. (quit()
    // would first ask the windows to close again.)
    QObject::connect(
        core.shell.get(), &ProgramShell::exiting, &application, [] { QApplication::exit(0); },
        Qt::QueuedConnection);
    QObject::connect(core.shell.get(), &ProgramShell::startedUp, &instance, [&] {
        startedUp = true;
        if (std::exchange(activationWaiting, false)) comeForward();
    });

    MainWindow mainWindow(core);
    prompt.setParentWindow(&mainWindow);
    QObject::connect(&mainWindow, &QWidget::windowTitleChanged, &instance,
                     [&instance](const QString& caption) { instance.listen(caption); });
    window = &mainWindow;
    // The session ended while a start-up box was open.
    if (core.shell->hasEnded()) return core.shell->exitCode();
    mainWindow.show();
    const int status = QApplication::exec();
    return status != 0 ? status : core.shell->exitCode();
}
