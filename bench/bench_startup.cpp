// Start-up: the time from the program's start to the end of the main window's first paint,
// and the peak memory, under the offscreen platform. Then the work that grows with the lists:
// one due check of the schedule, a CSV import into the open phone book, and saving the phone
// book once it has been emptied.
//
// Usage: bench_startup [--large] [--import file.csv] [program-folder]
//        bench_startup --first-paint | --every-page program-folder
//   program-folder  start from a copy of this folder (its corvex.ini and the rest); the
//                   folder itself is never written. Without it, from an empty folder.
//   --import        the CSV file the open phone book imports.
//   --large         a generated folder: 10,000 phone-book entries, 1,000 scheduled tasks
//                   (all in the future) and the scheduler on, with a 10,000-line CSV file.
//   --first-paint   starts as the program does in that folder (used as it is) and ends at once
//                   when the main window's first paint is done, printing nothing: the
//                   program's side of bench_startupratio.
//   --every-page    the same, on to the end of the event-loop turn after the first paint,
//                   which builds the pages not shown at start.
#include "LargeProgramFolder.h"
#include "ProcessStatus.h"
#include "ScriptedPrompt.h"
#include "app/CorvexCore.h"
#include "app/widgets/MainWindow.h"
#include "common/ProgramFolder.h"
#include "common/widgets/UserPromptDialog.h"
#include "contacts/ContactsFeature.h"
#include "contacts/PhoneBook.h"
#include "contacts/StoredList.h"
#include "delivery/MessageForm.h"
#include "delivery/PortalBrowser.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFeature.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int kDueChecks = 25;

// Milliseconds since the kernel started this process (exec included).
double processAgeMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    const double startTicks = fields.value(21).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowSeconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    return (nowSeconds - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

bool copyFolder(const QString& from, const QString& to) {
    const QDir source(from);
    if (!source.exists()) return false;
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString target = to + u'/' + source.relativeFilePath(path);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target)) return false;
    }
    return true;
}

// Notes that the window it watches has painted.
class PaintWatch : public QObject {
public:
    using QObject::QObject;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The program's start as main() runs it, up to the end of the first paint (or of the pages'
// build after it); the process ends there without taking anything down, as the bare
// window's does.
[[noreturn]] void firstPaintOnly(int argc, char* argv[], const QString& folder, bool everyPage) {
    qputenv("CORVEX_HOME", folder.toLocal8Bit());
    PortalBrowser::prepareBeforeApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvex"));
    QApplication::setDesktopFileName(QStringLiteral("ro.corvex.Corvex"));
    QApplication::setQuitOnLastWindowClosed(false);
    UserPromptDialog prompt;
    CorvexCore core(prompt, Clock::system(), {});
    MainWindow window(core);
    prompt.setParentWindow(&window);
    PaintWatch watch;
    window.installEventFilter(&watch);
    window.show();
    while (core.shell->FirstPaintPending() || !watch.painted ||
           (everyPage && !window.remainingPartsBuilt()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 &&
        (QByteArray(argv[1]) == "--first-paint" || QByteArray(argv[1]) == "--every-page"))
        firstPaintOnly(argc, argv, QString::fromLocal8Bit(argv[2]),
                       QByteArray(argv[1]) == "--every-page");
    QElapsedTimer sinceMain;
    sinceMain.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString from;
    QString csvPath;
    bool large = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--large"))
            large = true;
        else if (argument == QLatin1String("--import") && i + 1 < argc)
            csvPath = QString::fromLocal8Bit(argv[++i]);
        else
            from = argument;
    }
    QTemporaryDir home;
    QTemporaryDir inputs;
    QString description = QStringLiteral("empty program folder");
    if (large) {
        csvPath = inputs.filePath(QStringLiteral("contacts.csv"));
        if (!LargeProgramFolder::writeSettings(home.path()) ||
            !LargeProgramFolder::writeCsv(csvPath))
            return std::fprintf(stderr, "cannot write\n"), 1;
        description = QStringLiteral("%1 phone-book entries, %2 tasks, %3-line CSV")
                          .arg(LargeProgramFolder::phoneBookEntries)
                          .arg(LargeProgramFolder::tasks)
                          .arg(LargeProgramFolder::csvLines);
    } else if (!from.isEmpty()) {
        if (!copyFolder(from, home.path()))
            return std::fprintf(stderr, "cannot copy %s\n", qPrintable(from)), 1;
        description = QStringLiteral("a copy of ") + from;
    }
    qputenv("CORVEX_HOME", home.path().toLocal8Bit());
    QApplication application(argc, argv);
    const qint64 applicationReady = sinceMain.elapsed();

    ScriptedPrompt prompt;
    CorvexCore core(prompt, Clock::system(), {});
    MainWindow window(core);
    const qint64 created = sinceMain.elapsed();
    window.show();
    while (core.shell->FirstPaintPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 painted = sinceMain.elapsed();

    std::printf("start-up, offscreen, %s\n", qPrintable(description));
    std::printf("  QApplication ready:          %6lld ms after main\n", qint64(applicationReady));
    std::printf("  main window created:         %6lld ms after main\n", qint64(created));
    std::printf("  first paint done:            %6lld ms after main\n", qint64(painted));
    std::printf("  first paint done:            %6.0f ms after exec\n", processAgeMs());
    std::printf("  peak memory (VmHWM):         %s\n", processStatusField("VmHWM").constData());

    Scheduler& schedule = core.scheduler->schedule();
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < kDueChecks; ++n)
        schedule.Timer6Timer();
    std::printf("  due check, %5d tasks:       %9.2f ms each\n", schedule.count(),
                double(timer.nsecsElapsed()) / 1e6 / kDueChecks);

    PhoneBook& book = core.contacts->phoneBook();
    if (!csvPath.isEmpty()) {
        book.open();
        QCoreApplication::processEvents();
        const int before = book.count();
        timer.restart();
        book.Import(csvPath);
        QCoreApplication::processEvents();
        std::printf("  CSV import, phone book open: %6lld ms (%d entries, then %d)\n",
                    qint64(timer.elapsed()), before, book.count());
    }

    // The stored entries are the stale keys the save removes.
    const qsizetype stored =
        StoredList::read(IniDocument::load(SettingsStore::path()), PhoneBook::section).size();
    book.LoadNumbers(IniDocument());
    QCoreApplication::processEvents();
    timer.restart();
    book.SaveAndExit();
    std::printf("  save of the emptied book:    %6lld ms (%lld stored entries removed)\n",
                qint64(timer.elapsed()), qint64(stored));
    if (!prompt.errors.isEmpty())
        std::printf("  errors: %s\n", qPrintable(prompt.errors.join("; ")));
    return 0;
}
