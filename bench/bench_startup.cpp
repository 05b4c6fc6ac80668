// Start-up: the time from the program's start to the end of the main window's first paint,
// and the peak memory, under the offscreen platform with a fresh program folder.
#include "ScriptedPrompt.h"
#include "app/CorvexCore.h"
#include "app/MainWindow.h"
#include "common/ProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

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

QByteArray peakMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return "?";
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed();
    return "?";
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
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

    std::printf("start-up, offscreen, empty program folder\n");
    std::printf("  QApplication ready:          %6lld ms after main\n", qint64(applicationReady));
    std::printf("  main window created:         %6lld ms after main\n", qint64(created));
    std::printf("  first paint done:            %6lld ms after main\n", qint64(painted));
    std::printf("  first paint done:            %6.0f ms after exec\n", processAgeMs());
    std::printf("  peak memory (VmHWM):         %s\n", peakMemory().constData());
    return 0;
}
