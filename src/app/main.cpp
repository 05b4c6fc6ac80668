/*
 * Entry point: console options such as --help and --version are answered and the program ends
 * before any GUI exists. Otherwise Qt starts, and the program ends at once if another instance is
 * already running. If not, it builds the core, the main window and a single-instance listener,
 * then wires activation, title changes and exit between them before entering the event loop.
 */
#include "app/CommandLine.h"
#include "app/CorvexCore.h"
#include "app/MainWindow.h"
#include "app/ProgramInfo.h"
#include "app/SingleInstance.h"
#include "common/Clock.h"
#include "common/UserPromptDialog.h"
#include "delivery/PortalBrowser.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // --help and --version answer on a terminal without a display, so before any GUI.
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters.append(QString::fromLocal8Bit(argv[i]));
    if (const QString answer = ConsoleOptions::answer(parameters); !answer.isEmpty()) {
        std::fputs(answer.toLocal8Bit().constData(), stdout);
        return 0;
    }

    PortalBrowser::prepareBeforeApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(ProgramInfo::applicationTitle);
    QApplication::setQuitOnLastWindowClosed(false); // the tray keeps the program alive
    // When activateRunning reports a running instance under this caption, this process ends
    // without building the core or window.
    if (SingleInstance::activateRunning(ProgramInfo::caption)) return 0;

    UserPromptDialog prompt;
    CorvexCore core(prompt, Clock::system(), parameters);
    SingleInstance instance;
    MainWindow window(core);
    prompt.setParentWindow(&window);
    instance.listen(ProgramInfo::caption);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     [&core] { core.shell->OnMyMessage(); });
    // The listener follows the window title, listening again under each new caption.
    QObject::connect(&window, &QWidget::windowTitleChanged, &instance,
                     [&instance](const QString& caption) { instance.listen(caption); });
    // Queued, so the quit takes effect only once control is back in the event loop, after the
    // exiting signal's emitter returns.
    QObject::connect(core.shell.get(), &ProgramShell::exiting, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return QApplication::exec();
}
