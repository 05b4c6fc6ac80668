// Start-up against its anchor: the program's start to its first paint (bench_startup
// --first-paint, offscreen) and the bare window of the same shape (bench_barewindow), run in
// turn, and the program's start in a large program folder (10,000 phone-book entries, 1,000
// tasks) against an empty one; then the start on to the end of the turn after the first
// paint, where the pages not shown at start are built (bench_startup --every-page). Prints the
// medians of wall time, CPU time (user + system) and peak memory of each, and their ratios. Each
// run starts from a fresh program folder.
//
// Usage: bench_startupratio [runs]   (15 when not given)
#include "LargeProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double wallMs;
    double cpuMs;
    double peakMiB;
};

double seconds(const timeval& time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// Runs the program to its end; nullopt when it could not run or failed.
std::optional<Run> runOnce(const QStringList& command) {
    std::vector<QByteArray> arguments;
    for (const QString& argument : command)
        arguments.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    timespec started{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return std::nullopt;
    timespec ended{};
    clock_gettime(CLOCK_MONOTONIC, &ended);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return Run{double(ended.tv_sec - started.tv_sec) * 1e3 +
                   double(ended.tv_nsec - started.tv_nsec) / 1e6,
               (seconds(usage.ru_utime) + seconds(usage.ru_stime)) * 1e3,
               double(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Case {
    const char* name;
    std::vector<Run> runs;

    double wall() const { return pick(&Run::wallMs); }
    double cpu() const { return pick(&Run::cpuMs); }
    double peak() const { return pick(&Run::peakMiB); }
    double pick(double Run::*field) const {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(run.*field);
        return median(values);
    }
};

void printCase(const Case& measured) {
    std::printf("  %-38s %8.1f ms wall %8.1f ms CPU %8.1f MiB peak\n", measured.name,
                measured.wall(), measured.cpu(), measured.peak());
}

void printRatio(const char* name, const Case& over, const Case& under) {
    std::printf("  %-38s %8.2fx wall   %8.2fx CPU   %8.2fx peak\n", name,
                over.wall() / under.wall(), over.cpu() / under.cpu(), over.peak() / under.peak());
}

// A fresh program folder for one run: empty, or with the given corvex.ini.
bool freshFolder(const QString& folder, const QString& settings) {
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) return false;
    return settings.isEmpty() || QFile::copy(settings, folder + QStringLiteral("/corvex.ini"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString here = QCoreApplication::applicationDirPath();
    const QString program = here + QStringLiteral("/bench_startup");
    const QString bare = here + QStringLiteral("/bench_barewindow");
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir work;
    const QString largeTemplate = work.filePath(QStringLiteral("large"));
    const QString folder = work.filePath(QStringLiteral("home"));
    if (!work.isValid() || !QDir().mkpath(largeTemplate) ||
        !LargeProgramFolder::writeSettings(largeTemplate))
        return std::fprintf(stderr, "cannot write the program folders\n"), 1;
    // Qt's runtime folder (the program's single-instance place among others) goes there too.
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return std::fprintf(stderr, "cannot make the runtime folder\n"), 1;
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const QString largeSettings = largeTemplate + QStringLiteral("/corvex.ini");

    Case empty{"program, empty folder", {}};
    Case anchor{"bare window", {}};
    Case large{"program, 10,000 entries, 1,000 tasks", {}};
    Case whole{"program, empty folder, every page", {}};
    // In turn, so that whatever else the machine does falls on each alike.
    for (int n = 0; n < runs; ++n) {
        for (auto [measured, settings, command] :
             {std::tuple{&empty, QString(), QStringList{program, "--first-paint", folder}},
              std::tuple{&anchor, QString(), QStringList{bare}},
              std::tuple{&large, largeSettings, QStringList{program, "--first-paint", folder}},
              std::tuple{&whole, QString(), QStringList{program, "--every-page", folder}}}) {
            if (!freshFolder(folder, settings))
                return std::fprintf(stderr, "cannot prepare %s\n", qPrintable(folder)), 1;
            const std::optional<Run> run = runOnce(command);
            if (!run) return std::fprintf(stderr, "%s failed\n", qPrintable(command[0])), 1;
            measured->runs.push_back(*run);
        }
    }

    std::printf("start-up to the first paint, offscreen, medians of %d runs\n", runs);
    for (const Case* measured : {&empty, &anchor, &large})
        printCase(*measured);
    printRatio("program / bare window", empty, anchor);
    printRatio("large folder / empty folder", large, empty);
    std::printf("and on to the end of the turn after it, which builds the other pages\n");
    printCase(whole);
    printRatio("every page / bare window", whole, anchor);
    return 0;
}
