/*
 * Prepares temporary folders and environment variables so the built program runs isolated. The
 * same variables are set in this process, so it computes the same single-instance names. Helpers
 * wait for start-up through an activation request, filter the program's console lines and probe
 * local sockets.
 */
#include "ProgramPlace.h"

#include "SimulatedModem.h"
#include "app/SingleInstance.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QLocalSocket>
#include <QtTest>
#include <pwd.h>
#include <unistd.h>

QProcessEnvironment programEnvironment(const QString& home) {
    QProcessEnvironment environment = SimulatedModem::preloadEnvironment();
    // XDG_CACHE_HOME here points inside `home`. ProgramPlace replaces it with its own cache
    // folder.
    environment.insert(QStringLiteral("CORVEX_HOME"), home);
    // Where there is no runtime folder, the single-instance claim lives in the cache folder.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       QDir(home).filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

ProgramPlace::ProgramPlace(bool withRuntimeFolder)
    : runtimeBefore(qgetenv("XDG_RUNTIME_DIR")) {
    if (!withRuntimeFolder) {
        // The name QStandardPaths gives it.
        const passwd* user = ::getpwuid(::geteuid());
        // Qt's fallback runtime folder, "<temp>/runtime-<user>". It is marked for removal only
        // when it does not exist yet, so a folder already there is left alone.
        const QString folder = QDir(QDir::tempPath())
                                   .filePath(QStringLiteral("runtime-") +
                                             QString::fromLocal8Bit(user ? user->pw_name : ""));
        if (user && !QFileInfo::exists(folder)) qtRuntimeFolder = folder;
    }
    qputenv("CORVEX_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    if (withRuntimeFolder)
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    else
        qunsetenv("XDG_RUNTIME_DIR");
    // Called after the variables are set, and again in the destructor after they are cleared.
    ProgramFolder::reset();
    environment = programEnvironment(home.path());
    // The child gets the same cache folder that this process uses, so both compute the same
    // single-instance location.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    if (withRuntimeFolder)
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    else
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
}

ProgramPlace::~ProgramPlace() {
    qunsetenv("CORVEX_HOME");
    // XDG_RUNTIME_DIR is restored to its earlier value. The other variables are simply unset.
    if (runtimeBefore.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    if (!qtRuntimeFolder.isEmpty()) QDir(qtRuntimeFolder).removeRecursively();
    qunsetenv("XDG_CACHE_HOME");
    ProgramFolder::reset();
}

void ProgramPlace::start(QProcess& run, const QStringList& parameters) const {
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(home.path());
    run.start(QStringLiteral(CORVEX_BINARY), parameters);
}

bool waitUntilStarted(const QString& caption) {
    // Asks for up to 30 seconds, giving each activation attempt 500 ms.
    return QTest::qWaitFor(
        [&caption] {
            return SingleInstance::activateRunning(caption, 500) == SingleInstance::Answer::Shown;
        },
        30000);
}

QStringList programLines(const QByteArray& console) {
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(console).split(u'\n'))
        if (line.startsWith(QLatin1String("corvex:"))) lines.append(line);
    return lines;
}

bool listening(const QString& name) {
    QLocalSocket probe;
    probe.connectToServer(name);
    // Counts as listening only if a connection is made within 200 ms.
    return probe.waitForConnected(200);
}
