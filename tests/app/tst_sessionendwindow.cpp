// A session's end while the exit question is open, in the real window with real message boxes
// and the program's own signal handling, as its main() puts them together: SIGTERM ends the
// program without an answer, and the exit sequence writes the settings.
#include "WindowFixture.h"
#include "app/SessionEnd.h"
#include "common/widgets/UserPromptDialog.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QtTest>
#include <QtWidgets>
#include <csignal>
#include <unistd.h>

class SessionEndWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalWhileTheExitQuestionIsOpen_data();
    void signalWhileTheExitQuestionIsOpen();
};

void SessionEndWindowTest::signalWhileTheExitQuestionIsOpen_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Exit button") << false;
    // The question is asked inside the window's close.
    QTest::newRow("close box") << true;
}

void SessionEndWindowTest::signalWhileTheExitQuestionIsOpen() {
    QFETCH(bool, closeBox);
    const auto fixture = windowFixture({{"checkbox12", true}});
    UserPromptDialog boxes;
    std::unique_ptr<MainWindow> window;
    QVERIFY(restartMainWindow(*fixture, window, boxes));
    ProgramShell& shell = *fixture->core->shell;
    boxes.setParentWindow(window.get());
    fixture->options().setValue("checkbox17", true); // changed in the run

    SessionEnd sessionEnd;
    connect(&sessionEnd, &SessionEnd::ending, &shell, [&shell] { shell.endSession(); });
    connect(
        &shell, &ProgramShell::exiting, qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
    QString openBox;
    // Once the question is up, the session ends.
    QTimer questionUp;
    connect(&questionUp, &QTimer::timeout, qApp, [&openBox, &questionUp] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        questionUp.stop();
        openBox = box->text();
        ::kill(::getpid(), SIGTERM);
    });
    QTimer::singleShot(0, window.get(), [&] {
        questionUp.start(10);
        if (closeBox)
            window->close();
        else
            window->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    });
    // Without an end, the question would stay: the loop gives up after a while.
    QTimer::singleShot(20000, qApp, [] { QApplication::exit(2); });
    QCOMPARE(QApplication::exec(), 0);

    QCOMPARE(openBox, QStringLiteral("Are you sure you want to exit Corvex?"));
    QVERIFY(shell.hasEnded());
    QCOMPARE(shell.exitCode(), 0);
    QVERIFY(IniDocument::load(SettingsStore::path()).readBool("Options", "checkbox17", false));
}

QTEST_MAIN(SessionEndWindowTest)
#include "tst_sessionendwindow.moc"
