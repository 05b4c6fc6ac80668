// The single-instance claim: where its lock and name live, that a running program keeps it,
// that no one else can take it first, and that it goes when the program lets it go.
#include "app/SingleInstance.h"
#include "common/ProgramFolder.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString caption = QStringLiteral("Corvex 4.47 by Tamsel");
constexpr uid_t nobody = 65534;

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

uid_t ownerOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

bool writeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}
} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        qputenv("CORVEX_HOME", home.path().toLocal8Bit());
        ProgramFolder::reset();
        cache = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", cache->path().toLocal8Bit());
    }
    void cleanup() {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("CORVEX_HOME");
        ProgramFolder::reset();
        cache.reset();
    }

    void nameLivesInAPrivateRuntimeFolder_data();
    void nameLivesInAPrivateRuntimeFolder();
    void aRunningProgramKeepsItsName();
    void aNameLeftBehindIsTakenOver();
    void theLockDecidesNotTheName();
    void fallbackFolderIsMadePrivate_data();
    void fallbackFolderIsMadePrivate();
    void otherUsersFilesInTheFolderAreNotHeld();
    void claimGoesWithTheProgram();
    void newCaptionMovesTheClaim();
    void theProgramFolderIsLockedWhateverTheEnvironment_data();
    void theProgramFolderIsLockedWhateverTheEnvironment();
    void anUnlockableProgramFolderLeavesThePrivateClaim();

private:
    QTemporaryDir home;
    std::unique_ptr<QTemporaryDir> cache;
};

void SingleInstanceTest::nameLivesInAPrivateRuntimeFolder_data() {
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("used");
    QTest::newRow("owner only") << 0700 << true;
    QTest::newRow("open to the group") << 0750 << false;
    QTest::newRow("open to everyone") << 0777 << false;
}

void SingleInstanceTest::nameLivesInAPrivateRuntimeFolder() {
    QFETCH(int, permissions);
    QFETCH(bool, used);
    QTemporaryDir runtime;
    QVERIFY(
        QFile::setPermissions(runtime.path(), QFileDevice::Permissions(((permissions & 0700) << 6) |
                                                                       ((permissions & 070) << 1) |
                                                                       ((permissions & 07) >> 0))));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString name = SingleInstance::serverName(caption);
    QCOMPARE(name.startsWith(runtime.path() + u'/'), used);
    SingleInstance instance;
    QVERIFY(instance.listen(caption));
    QCOMPARE(QFileInfo::exists(runtime.filePath(QFileInfo(name).fileName())), used);
    QCOMPARE(QFileInfo::exists(runtime.filePath(QFileInfo(name).fileName() + ".lock")), used);
    // Elsewhere the name is never one in the shared temporary folder, which anyone could take
    // first: it is in a folder of the user's own, for the user only.
    const QString fallback = cache->filePath(QStringLiteral("corvex-instance"));
    QCOMPARE(SingleInstance::instanceFolder(), used ? runtime.path() : fallback);
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(QFileInfo(SingleInstance::serverName(caption)).absolutePath(), fallback);
    instance.stopListening();
    QVERIFY(instance.listen(caption));
    QCOMPARE(modeOf(fallback), mode_t(0700));
    QVERIFY(QFileInfo::exists(SingleInstance::serverName(caption)));
    QVERIFY(QFileInfo::exists(SingleInstance::lockName(caption)));
}

// A second program that finds the name in use leaves it to the program answering there.
void SingleInstanceTest::aRunningProgramKeepsItsName() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    SingleInstance first;
    QVERIFY(first.listen(caption));
    SingleInstance second;
    QVERIFY(!second.listen(caption));
    QVERIFY(!second.isListening());
    QVERIFY(first.isListening());
    QSignalSpy requests(&first, &SingleInstance::activationRequested);
    QLocalSocket asker;
    asker.connectToServer(SingleInstance::serverName(caption));
    QVERIFY(asker.waitForConnected(1000));
    asker.write("activate\n");
    QVERIFY(requests.wait(5000));
}

// A program that ended without closing its name does not keep the next one from it.
void SingleInstanceTest::aNameLeftBehindIsTakenOver() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString name = SingleInstance::serverName(caption);
    QFile leftBehind(name);
    QVERIFY(leftBehind.open(QIODevice::WriteOnly)); // nothing listens here
    leftBehind.close();
    SingleInstance instance;
    QCOMPARE(instance.claim(caption), SingleInstance::Answer::NoneRunning);
    QVERIFY(instance.isListening());
}

// The lock file is the claim: a second program finds it held even when the socket beside it is
// gone, or is held by someone else.
void SingleInstanceTest::theLockDecidesNotTheName() {
    SingleInstance first;
    QVERIFY(first.listen(caption));
    const QString name = SingleInstance::serverName(caption);
    QVERIFY(QFile::remove(name));
    QLocalServer squatter;
    QVERIFY(squatter.listen(name));
    SingleInstance second;
    QVERIFY(!second.listen(caption));
    QVERIFY(!second.isListening());
    // Once the first lets go, the claim is free again.
    first.stopListening();
    QVERIFY(second.listen(caption));
}

void SingleInstanceTest::fallbackFolderIsMadePrivate_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("usable");
    QTest::newRow("missing") << "missing" << true;
    QTest::newRow("open to everyone") << "open" << true;
    QTest::newRow("open to the group") << "group" << true;
    QTest::newRow("a link to another folder") << "link" << false;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("another user's") << "foreign" << false;
}

// Where there is no runtime folder: a folder of the user's that others could enter is closed
// to them; one the user does not own, or a link, is no place for the claim, and no program
// starts on it.
void SingleInstanceTest::fallbackFolderIsMadePrivate() {
    QFETCH(QString, state);
    QFETCH(bool, usable);
    if (state == QLatin1String("foreign") && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root (as in CI)");
    const QString folder = SingleInstance::fallbackFolder();
    QTemporaryDir elsewhere;
    if (state == QLatin1String("open") || state == QLatin1String("group") ||
        state == QLatin1String("foreign")) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(),
                        state == QLatin1String("group") ? 0770 : 0777) == 0);
        if (state == QLatin1String("foreign"))
            QVERIFY(::chown(QFile::encodeName(folder).constData(), nobody, nobody) == 0);
    } else if (state == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere.path(), folder));
    } else if (state == QLatin1String("file")) {
        QVERIFY(writeFile(folder));
    }
    SingleInstance first;
    // The program folder's lock is the claim: without a private folder the program runs all the
    // same, only no second start can reach it.
    QCOMPARE(first.claim(caption), SingleInstance::Answer::NoneRunning);
    if (!usable) {
        QVERIFY(first.errorString().startsWith(folder + u':'));
        QVERIFY(!first.isListening());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        SingleInstance second;
        QCOMPARE(second.claim(caption), SingleInstance::Answer::Unreachable);
        return;
    }
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(ownerOf(folder), ::geteuid());
    SingleInstance second;
    QVERIFY(!second.listen(caption));
}

// Another user's lock file, a link where the lock file belongs and another user's socket
// under the name, left while the folder was open: the program takes its claim all the same,
// and a second program of the user's still finds it.
void SingleInstanceTest::otherUsersFilesInTheFolderAreNotHeld() {
    if (::geteuid() != 0) QSKIP("acting as another user needs root (as in CI)");
    const QString folder = SingleInstance::fallbackFolder();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    const QString lock = SingleInstance::lockName(caption);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    QVERIFY(QFile::link(target, lock));
    // Someone else's process holds a lock on a file of theirs under the lock's name.
    const QString foreignLock = SingleInstance::lockName(QStringLiteral("other"));
    QVERIFY(writeFile(foreignLock));
    QVERIFY(::chown(QFile::encodeName(foreignLock).constData(), nobody, nobody) == 0);
    QLocalServer squatter;
    QVERIFY(squatter.listen(SingleInstance::serverName(QStringLiteral("other"))));
    QVERIFY(
        ::chown(QFile::encodeName(SingleInstance::serverName(QStringLiteral("other"))).constData(),
                nobody, nobody) == 0);
    const int held = ::open(QFile::encodeName(foreignLock).constData(), O_RDWR);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    SingleInstance program;
    QVERIFY(program.listen(caption));
    QVERIFY(!QFileInfo::exists(target)); // the link was replaced, not followed
    QCOMPARE(ownerOf(lock), ::geteuid());
    SingleInstance other;
    QVERIFY(other.listen(QStringLiteral("other")));
    QCOMPARE(ownerOf(SingleInstance::lockName(QStringLiteral("other"))), ::geteuid());
    SingleInstance second;
    QVERIFY(!second.listen(QStringLiteral("other")));
    ::close(held);
}

// The socket and the lock file go when the program lets its claim go (at exit, its
// destruction), and a program that ended without letting go holds nothing.
void SingleInstanceTest::claimGoesWithTheProgram() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    {
        SingleInstance program;
        QVERIFY(program.listen(caption));
        QCOMPARE(
            QDir(runtime.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                .size(),
            qsizetype(2));
    }
    QCOMPARE(QDir(runtime.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(writeFile(SingleInstance::lockName(caption)));
    SingleInstance next;
    QCOMPARE(next.claim(caption), SingleInstance::Answer::NoneRunning);
}

// A waiting update renames the window: the claim moves to the new caption, and the old one is
// free for a second start.
void SingleInstanceTest::newCaptionMovesTheClaim() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString waiting = QStringLiteral("New Corvex is waiting to be launched!");
    SingleInstance program;
    QVERIFY(program.listen(caption));
    QVERIFY(program.listen(caption)); // the same caption again keeps the claim as it is
    QVERIFY(program.listen(waiting));
    QVERIFY(!QFileInfo::exists(SingleInstance::serverName(caption)));
    QVERIFY(!QFileInfo::exists(SingleInstance::lockName(caption)));
    SingleInstance second;
    QVERIFY(!second.listen(waiting));
    QVERIFY(second.listen(caption));
}

void SingleInstanceTest::theProgramFolderIsLockedWhateverTheEnvironment_data() {
    QTest::addColumn<bool>("firstHasRuntime");
    QTest::addColumn<bool>("secondHasRuntime");
    QTest::addColumn<bool>("secondHasOtherCache");
    QTest::newRow("runtime folder, then none") << true << false << false;
    QTest::newRow("none, then a runtime folder") << false << true << false;
    QTest::newRow("another cache folder") << false << false << true;
    QTest::newRow("another runtime folder") << true << true << false;
}

// Two starts on one program folder from different environments (cron, ssh or su beside the
// desktop session) compute different socket names, but the second finds the folder locked.
void SingleInstanceTest::theProgramFolderIsLockedWhateverTheEnvironment() {
    QFETCH(bool, firstHasRuntime);
    QFETCH(bool, secondHasRuntime);
    QFETCH(bool, secondHasOtherCache);
    QTemporaryDir firstRuntime;
    QTemporaryDir secondRuntime;
    QTemporaryDir otherCache;
    const auto useRuntime = [](bool has, const QTemporaryDir& folder) {
        has ? qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit())
            : qunsetenv("XDG_RUNTIME_DIR");
    };
    useRuntime(firstHasRuntime, firstRuntime);
    std::optional<SingleInstance> first(std::in_place);
    QCOMPARE(first->claim(caption), SingleInstance::Answer::NoneRunning);
    QVERIFY(first->isListening());
    const QString firstName = SingleInstance::serverName(caption);

    useRuntime(secondHasRuntime, secondRuntime);
    if (secondHasOtherCache) qputenv("XDG_CACHE_HOME", otherCache.path().toLocal8Bit());
    QVERIFY(SingleInstance::serverName(caption) != firstName);
    SingleInstance second;
    QCOMPARE(second.claim(caption), SingleInstance::Answer::Unreachable);
    QVERIFY(!second.isListening());
    // A renamed window (a waiting update) keeps the folder: a start under the old caption
    // finds no one to answer, but does not run beside it.
    useRuntime(firstHasRuntime, firstRuntime);
    QVERIFY(first->listen(QStringLiteral("New Corvex is waiting to be launched!")));
    QCOMPARE(second.claim(caption), SingleInstance::Answer::Unreachable);
    // Once the first program is gone, the folder is free.
    useRuntime(secondHasRuntime, secondRuntime);
    first.reset();
    QCOMPARE(second.claim(caption), SingleInstance::Answer::NoneRunning);
    QVERIFY(QFileInfo::exists(SingleInstance::folderLockName()));
}

// A program folder the program cannot lock (read-only, or something other than a file under
// the lock's name): the socket's own lock is the claim, as it always was.
void SingleInstanceTest::anUnlockableProgramFolderLeavesThePrivateClaim() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QFile::remove(SingleInstance::folderLockName()); // left by an earlier case
    QVERIFY(QDir().mkpath(SingleInstance::folderLockName()));
    const auto removed = qScopeGuard([] { QDir().rmdir(SingleInstance::folderLockName()); });
    SingleInstance first;
    QCOMPARE(first.claim(caption), SingleInstance::Answer::NoneRunning);
    QVERIFY(first.isListening());
    SingleInstance second;
    QVERIFY(!second.listen(caption));
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", QByteArray("/proc/corvex-no-cache"));
    SingleInstance third;
    QCOMPARE(third.claim(caption), SingleInstance::Answer::Refused);
    QVERIFY2(third.errorString().startsWith(SingleInstance::folderLockName() + u':'),
             qPrintable(third.errorString()));
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
