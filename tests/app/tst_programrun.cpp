// The built program as users start it: console options, the command-line send through a
// simulated modem with its settings file, the second start, the console's word on a send that
// did not happen, the end of a session, and the single-instance claim where there is no
// runtime folder and someone else got to the names first.
#include "DueTasks.h"
#include "ProcessStatus.h"
#include "ProgramPlace.h"
#include "SimulatedModem.h"
#include "app/ProgramShell.h"
#include "app/SingleInstance.h"
#include "common/ProgramFolder.h"
#include "scheduler/Scheduler.h"
#include "settings/IniDocument.h"
#include "settings/PasswordCodec.h"
#include "settings/SettingsTable.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString program = QStringLiteral(CORVEX_BINARY);

const QString caption = QStringLiteral("Corvex 4.47 by Tamsel");

// The name an earlier version of the program listened under where there was no runtime
// folder: predictable, in the temporary folder every user shares.
QString sharedTemporaryName(const QString& programFolder, uid_t user) {
    const QByteArray identity = (caption + u'\n' + programFolder).toUtf8();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("corvex-%1-%2").arg(key).arg(user));
}

// A user of this machine other than root and other than `nobody`, whom the squatters act as.
constexpr uid_t testUser = 4711;

// Files made by root for the test user.
bool giveToTestUser(const QString& path, mode_t mode = 0755) {
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), testUser, testUser) == 0 &&
           ::chmod(name.constData(), mode) == 0;
}

// The program as the test user, with its own home, cache and program folder and no runtime
// folder of its own (the one it is given belongs to root). Qt then makes a runtime folder of
// its own in the temporary folder, which goes with the place.
struct TestUserPlace {
    TestUserPlace() {
        const QString homeFolder = user.filePath(QStringLiteral("home"));
        QDir().mkpath(homeFolder + QStringLiteral("/.cache"));
        QDir().mkpath(homeFolder + QStringLiteral("/corvex"));
        const QStringList folders{user.path(), homeFolder, homeFolder + QStringLiteral("/.cache"),
                                  homeFolder + QStringLiteral("/corvex")};
        for (const QString& folder : folders)
            ready = ready && giveToTestUser(folder);
        environment.insert(QStringLiteral("HOME"), homeFolder);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheFolder());
        environment.insert(QStringLiteral("CORVEX_HOME"), programFolder());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ready = ready && ::chmod(QFile::encodeName(runtime.path()).constData(), 0755) == 0;
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            environment.remove(QString::fromLatin1(name));
    }
    ~TestUserPlace() {
        const QDir temporary(QDir::tempPath());
        for (const QString& name :
             temporary.entryList({QStringLiteral("runtime-*")}, QDir::Dirs | QDir::Hidden)) {
            struct stat info {};
            if (::lstat(QFile::encodeName(temporary.filePath(name)).constData(), &info) == 0 &&
                info.st_uid == testUser)
                QDir(temporary.filePath(name)).removeRecursively();
        }
    }
    TestUserPlace(const TestUserPlace&) = delete;
    TestUserPlace& operator=(const TestUserPlace&) = delete;
    QString cacheFolder() const { return user.filePath(QStringLiteral("home/.cache")); }
    QString programFolder() const { return user.filePath(QStringLiteral("home/corvex")); }
    QString instanceFolder() const { return cacheFolder() + QStringLiteral("/corvex-instance"); }
    // The names the program computes for itself.
    QString key() const {
        const QByteArray identity = (caption + u'\n' + programFolder()).toUtf8();
        return QString::fromLatin1(
            QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16));
    }
    QString socketName() const { return instanceFolder() + QStringLiteral("/corvex-") + key(); }
    QString lockName() const { return socketName() + QStringLiteral(".lock"); }
    void start(QProcess& run) const {
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(programFolder());
        run.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(testUser) != 0 || ::setuid(testUser) != 0)
                ::_exit(120);
        });
        run.start(program, QStringList{});
    }

    QTemporaryDir user;
    QTemporaryDir runtime;
    bool ready = true;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void writeSettings(const QString& path, const QList<std::pair<QString, bool>>& options) {
    IniDocument settings;
    for (const auto& [key, value] : options)
        settings.writeBool(QStringLiteral("Options"), key, value);
    QVERIFY(settings.save(path));
}

// Another user's process holding a listening socket at `path` and answering every request
// as a running Corvex would. Only system calls after the fork.
pid_t foreignListener(const QByteArray& path) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::signal(SIGPIPE, SIG_IGN); // a client that hangs up early is no crash
    constexpr uid_t nobody = 65534;
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min<size_t>(path.size(), sizeof address.sun_path - 1));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0)
        ::_exit(3);
    for (;;) {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0) continue;
        char request[64];
        [[maybe_unused]] ssize_t got = ::read(peer, request, sizeof request);
        [[maybe_unused]] ssize_t sent = ::send(peer, "shown\nok\n", 9, MSG_NOSIGNAL);
        ::close(peer);
    }
}

// A settings file where every general setting differs from its default wherever the
// command-line run allows it, with stored passwords in their encoded forms.
IniDocument startingSettings(const QString& device) {
    IniDocument settings;
    for (const SettingDef& setting : settingsTable()) {
        const QString section = QString::fromLatin1(setting.section);
        const QString key = QString::fromLatin1(setting.key);
        const QVariant fallback = setting.defaultVariant();
        switch (setting.type) {
        case SettingType::Bool:
            settings.writeBool(section, key, !fallback.toBool());
            break;
        case SettingType::Int:
            settings.writeInt(section, key, 1);
            break;
        case SettingType::String:
            settings.writeString(section, key, QStringLiteral("text of ") + key);
            break;
        case SettingType::DateTime:
            settings.writeDateTime(section, key, QDateTime(QDate(2026, 3, 8), QTime(9, 30)));
            break;
        case SettingType::Password:
            settings.writeString(section, key, *PasswordCodec().Encode3(QStringLiteral("pw")));
            break;
        }
    }
    const QString options = QStringLiteral("Options");
    settings.writeBool(QStringLiteral("ONU"), QStringLiteral("onuactive"), false);
    settings.writeString(options, QStringLiteral("activesyncloc"), device);
    settings.writeString(options, QStringLiteral("edit3"), QStringLiteral("0722123456"));
    settings.writeBool(options, QStringLiteral("checkbox12"), false); // no exit question
    settings.writeBool(options, QStringLiteral("trayclose"), false);  // the close really exits
    settings.writeBool(options, QStringLiteral("myzorzapp"), true);   // the exit selects MyX
    settings.writeBool(options, QStringLiteral("shownews"), true);
    settings.writeBool(options, QStringLiteral("checkbox10"), true);
    settings.writeInt(options, QStringLiteral("top"), 40);
    settings.writeInt(options, QStringLiteral("left"), 30);
    settings.writeBool(options, QStringLiteral("enhsec"), true); // passwords under the drive key
    // The engine switches are written at exit but never read at start.
    settings.writeBool(QStringLiteral("Network"), QStringLiteral("swiftlane"), true);
    settings.writeBool(QStringLiteral("Network"), QStringLiteral("standardmode"), false);
    PasswordCodec codec;
    codec.setExecutablePath(program);
    const QString user = QStringLiteral("User");
    settings.writeBool(user, QStringLiteral("radiobutton1"), true);
    settings.writeBool(user, QStringLiteral("radiobutton2"), false);
    settings.writeString(user, QStringLiteral("nameutil"), QStringLiteral("ion"));
    settings.writeString(user, QStringLiteral("s31"), *codec.Encode(QStringLiteral("myx pw")));
    settings.writeString(user, QStringLiteral("nameutilz"), QStringLiteral("ana"));
    settings.writeString(user, QStringLiteral("s32"), *codec.Encode(QStringLiteral("zapp pw")));
    PasswordCodecKeys().writeTo(settings);
    return settings;
}

// Another user's process that asks the program at `path` to come forward. Ends with 0 when
// the request went unanswered, 1 when it was answered, 2 when it could not connect. Only
// system calls after the fork.
pid_t foreignRequest(const QByteArray& path) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::signal(SIGPIPE, SIG_IGN);
    constexpr uid_t nobody = 65534;
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min<size_t>(path.size(), sizeof address.sun_path - 1));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
    [[maybe_unused]] ssize_t sent = ::send(socket, "activate\n", 9, MSG_NOSIGNAL);
    timeval patience{5, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char answer[16];
    ::_exit(::read(socket, answer, sizeof answer) > 0 ? 1 : 0);
}

} // namespace

class ProgramRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void consoleOptionsNeedNoDisplay_data();
    void consoleOptionsNeedNoDisplay();
    void commandLineSendThroughTheModem();
    void secondStartBringsTheFirstForward();
    void secondStartDuringAStartUpQuestion();
    void anotherUsersSocketIsIgnored();
    void anotherUsersRequestIsIgnored();
    void namesTakenFirstByAnotherUser_data();
    void namesTakenFirstByAnotherUser();
    void socketAndLockGoAtExit();
    void twoStartsOnOneFolderSendEachTaskOnce_data();
    void twoStartsOnOneFolderSendEachTaskOnce();
    void failedCommandLineSendSaysSoAndExitsNonZero();
    void endedWhileThePhoneHasTheMessageSaysItMayHaveGone();
    void sessionEndSignalsRunTheExitSequence_data();
    void sessionEndSignalsRunTheExitSequence();
    void signalEndsTheProgramWhenAWriteFails();
};

void ProgramRunTest::consoleOptionsNeedNoDisplay_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("begins");
    QTest::newRow("version") << "--version"
                             << "corvex 4.47\n";
    QTest::newRow("help") << "--help"
                          << "Usage: corvex";
}

void ProgramRunTest::consoleOptionsNeedNoDisplay() {
    QFETCH(QString, option);
    QFETCH(QString, begins);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    run.setProcessEnvironment(environment);
    run.start(program, {option});
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(QString::fromLocal8Bit(run.readAllStandardOutput()).startsWith(begins));
}

void ProgramRunTest::commandLineSendThroughTheModem() {
    SimulatedModem modem;
    QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
    QTemporaryDir home;
    QTemporaryDir workFolder;
    const QString settingsPath = home.filePath(QStringLiteral("corvex.ini"));
    const IniDocument start = startingSettings(modem.devicePath());
    QVERIFY(start.save(settingsPath));
    QFile message(workFolder.filePath(QStringLiteral("msg.txt")));
    QVERIFY(message.open(QIODevice::WriteOnly));
    message.write("Meeting moved\nto Friday\n");
    message.close();

    QProcess run;
    run.setProcessEnvironment(programEnvironment(home.path()));
    run.setWorkingDirectory(workFolder.path());
    run.start(program, {"-m", "0722123456", "msg.txt"});
    // The send, then the program closes itself ten seconds after the completion.
    QVERIFY2(run.waitForFinished(90000), qPrintable(run.readAllStandardError()));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QList<ModemRecord> expected{
        {QStringLiteral("0722123456"), QStringLiteral("Meeting moved to Friday ")}};
    QCOMPARE(modem.records(), expected);

    const IniDocument end = IniDocument::load(settingsPath);
    for (const QString& section : start.sections())
        for (const QString& key : start.keys(section))
            QVERIFY2(end.readString(section, key) == start.readString(section, key),
                     qPrintable(QStringLiteral("[%1] %2: %3 became %4")
                                    .arg(section, key, start.readString(section, key),
                                         end.readString(section, key))));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(settingsPath) & others, QFileDevice::Permissions());
}

void ProgramRunTest::secondStartBringsTheFirstForward() {
    ProgramPlace place;
    const QString instanceName = SingleInstance::serverName(caption);
    // The name lives in the user's private runtime folder.
    QCOMPARE(QFileInfo(instanceName).absolutePath(), QDir(place.runtime.path()).absolutePath());

    QProcess first;
    place.start(first, {"-x"}); // any first parameter starts it in the tray
    QVERIFY(first.waitForStarted());
    QVERIFY(QTest::qWaitFor([&instanceName] { return listening(instanceName); }, 20000));
    QVERIFY(QFileInfo::exists(instanceName));

    // A second start while the first is still starting waits for nothing; once the first is
    // up, the second hears from it that its window came out of the tray.
    QProcess second;
    QString complaint = QStringLiteral("never ran");
    QVERIFY(QTest::qWaitFor(
        [&] {
            place.start(second, {});
            if (!second.waitForFinished(20000) || second.exitCode() != 0) return true;
            complaint = programLines(second.readAllStandardError()).join(u'\n');
            return complaint.isEmpty();
        },
        30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(complaint, QString());
    QCOMPARE(first.state(), QProcess::Running);

    // A second start asked to send says that nothing was sent.
    writeFile(place.file(QStringLiteral("msg.txt")), "hello");
    QProcess sender;
    place.start(sender, {"-m", "0722123456", "msg.txt"});
    QVERIFY(sender.waitForFinished(20000));
    QCOMPARE(sender.exitCode(), 1);
    const QStringList said = programLines(sender.readAllStandardError());
    QCOMPARE(said.size(), 1);
    QVERIFY(said.first().startsWith("corvex: the message was not sent: Corvex is already running"));
    QCOMPARE(first.state(), QProcess::Running);

    // A program with its own folder is a program of its own.
    QTemporaryDir otherHome;
    QProcess other;
    QProcessEnvironment otherEnvironment = place.environment;
    otherEnvironment.insert(QStringLiteral("CORVEX_HOME"), otherHome.path());
    other.setProcessEnvironment(otherEnvironment);
    other.start(program, QStringList{});
    // Up under its own name: it answers there as the first does on its folder.
    qputenv("CORVEX_HOME", otherHome.path().toLocal8Bit());
    ProgramFolder::reset();
    const bool otherAnswers = waitUntilStarted(caption);
    qputenv("CORVEX_HOME", place.home.path().toLocal8Bit());
    ProgramFolder::reset();
    QVERIFY(otherAnswers);
    QCOMPARE(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
    first.kill();
    first.waitForFinished();
}

// The first start shows the command-line hint before its window exists; a second start
// meanwhile finds it instead of becoming a second program.
void ProgramRunTest::secondStartDuringAStartUpQuestion() {
    ProgramPlace place;
    const QString instanceName = SingleInstance::serverName(caption);
    QProcess first;
    place.start(first, {"/?"});
    QVERIFY(QTest::qWaitFor([&instanceName] { return listening(instanceName); }, 20000));
    QProcess second;
    place.start(second, {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    // Told that the first is still starting.
    QCOMPARE(programLines(second.readAllStandardError()).size(), 1);
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(listening(instanceName));
    first.kill();
    first.waitForFinished();
}

// Where there is no runtime folder, another user's socket under the name that earlier versions
// used in the shared temporary folder is not this user's Corvex, and does not stop a send.
void ProgramRunTest::anotherUsersSocketIsIgnored() {
    if (::geteuid() != 0) QSKIP("acting as another user needs root (as in CI)");
    SimulatedModem modem;
    QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
    ProgramPlace place(false);
    IniDocument settings;
    settings.writeString("Options", "activesyncloc", modem.devicePath());
    settings.writeBool("Options", "checkbox12", false);
    QVERIFY(settings.save(place.file(QStringLiteral("corvex.ini"))));
    writeFile(place.file(QStringLiteral("msg.txt")), "for me");
    const QString socketPath = sharedTemporaryName(place.home.path(), ::geteuid());
    QFile::remove(socketPath);
    const pid_t squatter = foreignListener(QFile::encodeName(socketPath));
    QVERIFY(squatter > 0);
    QVERIFY(QTest::qWaitFor([&socketPath] { return QFileInfo::exists(socketPath); }, 10000));

    QProcess run;
    place.start(run, {"-m", "0722123456", "msg.txt"});
    QVERIFY(run.waitForFinished(90000));
    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);
    QFile::remove(socketPath);
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QList<ModemRecord> expected{{QStringLiteral("0722123456"), QStringLiteral("for me ")}};
    QCOMPARE(modem.records(), expected);
}

// Even with its socket opened to everyone, the program does not answer another user.
void ProgramRunTest::anotherUsersRequestIsIgnored() {
    if (::geteuid() != 0) QSKIP("acting as another user needs root (as in CI)");
    ProgramPlace place(false);
    writeSettings(place.file(QStringLiteral("corvex.ini")), {{"checkbox12", false}});
    QProcess run;
    place.start(run, {});
    QVERIFY(waitUntilStarted(caption));
    // The socket lies in a folder of the user's that no one else may enter; opened up here.
    const QString socketPath = SingleInstance::serverName(caption);
    for (const QString& folder : {place.cache.path(), QFileInfo(socketPath).absolutePath()})
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0711) == 0);
    QVERIFY(QFile::setPermissions(socketPath, QFileDevice::Permissions(0x7777)));
    const pid_t asker = foreignRequest(QFile::encodeName(socketPath));
    QVERIFY(asker > 0);
    int status = -1;
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(asker, &status, WNOHANG) == asker; }, 20000));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The same user is still answered.
    QCOMPARE(SingleInstance::activateRunning(caption), SingleInstance::Answer::Shown);
    run.kill();
    run.waitForFinished();
}

void ProgramRunTest::namesTakenFirstByAnotherUser_data() {
    QTest::addColumn<QString>("taken");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("the old name in the shared temporary folder") << "shared name" << true;
    QTest::newRow("the private folder left open, another user's lock and socket in it")
        << "open folder" << true;
    QTest::newRow("the private folder is another user's") << "foreign folder" << false;
}

// No runtime folder, and another user got to the names first: the program still runs once.
// Either a second start finds the first and brings it forward, or, where no folder of the
// user's own can be had, the first runs without a socket, and a second start finds the
// program folder locked and says that it cannot reach the first.
void ProgramRunTest::namesTakenFirstByAnotherUser() {
    QFETCH(QString, taken);
    QFETCH(bool, reachable);
    if (::geteuid() != 0) QSKIP("acting as two other users needs root (as in CI)");
    TestUserPlace place;
    QVERIFY(place.ready);
    pid_t squatter = 0;
    int heldLock = -1;
    const QString shared = sharedTemporaryName(place.programFolder(), testUser);
    if (taken == QLatin1String("shared name")) {
        QFile::remove(shared);
        squatter = foreignListener(QFile::encodeName(shared));
        QVERIFY(QTest::qWaitFor([&shared] { return QFileInfo::exists(shared); }, 10000));
    } else {
        QVERIFY(QDir().mkpath(place.instanceFolder()));
        if (taken == QLatin1String("foreign folder")) {
            QVERIFY(::chown(QFile::encodeName(place.instanceFolder()).constData(), 65534, 65534) ==
                    0);
            QVERIFY(::chmod(QFile::encodeName(place.instanceFolder()).constData(), 0777) == 0);
        } else {
            QVERIFY(giveToTestUser(place.instanceFolder(), 0777));
            squatter = foreignListener(QFile::encodeName(place.socketName()));
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(place.socketName()); }, 10000));
            // Someone else's lock file under the lock's name, held.
            QFile lock(place.lockName());
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.close();
            QVERIFY(::chown(QFile::encodeName(place.lockName()).constData(), 65534, 65534) == 0);
            heldLock = ::open(QFile::encodeName(place.lockName()).constData(), O_RDONLY);
            QVERIFY(heldLock >= 0 && ::flock(heldLock, LOCK_EX | LOCK_NB) == 0);
        }
    }
    const auto cleanUp = qScopeGuard([&] {
        if (squatter > 0) {
            ::kill(squatter, SIGKILL);
            ::waitpid(squatter, nullptr, 0);
        }
        if (heldLock >= 0) ::close(heldLock);
        QFile::remove(shared);
    });

    QProcess first;
    place.start(first);
    QVERIFY(first.waitForStarted(20000));
    if (!reachable) {
        QByteArray console;
        QVERIFY(QTest::qWaitFor(
            [&] {
                console += first.readAllStandardError();
                return !programLines(console).isEmpty();
            },
            30000));
        QVERIFY2(
            programLines(console).first().startsWith(
                QLatin1String("corvex: a second start cannot bring this window to the front: ") +
                place.instanceFolder()),
            console.constData());
        QProcess second;
        place.start(second);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(programLines(second.readAllStandardError()),
                 QStringList{QStringLiteral("corvex: Corvex is already running on the files in %1, "
                                            "but its window cannot be brought to the front from "
                                            "here.")
                                 .arg(place.programFolder())});
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
        return;
    }
    // Up once it answers on its socket, in its private folder.
    QVERIFY(QTest::qWaitFor(
        [&] {
            struct stat info {};
            return ::stat(QFile::encodeName(place.socketName()).constData(), &info) == 0 &&
                   S_ISSOCK(info.st_mode) && info.st_uid == testUser;
        },
        30000));
    struct stat folder {};
    QCOMPARE(::stat(QFile::encodeName(place.instanceFolder()).constData(), &folder), 0);
    QCOMPARE(folder.st_mode & 07777, mode_t(0700));
    QCOMPARE(folder.st_uid, testUser);

    QProcess second;
    QString complaint = QStringLiteral("never ran");
    QVERIFY(QTest::qWaitFor(
        [&] {
            place.start(second);
            if (!second.waitForFinished(20000) || second.exitCode() != 0) return true;
            complaint = programLines(second.readAllStandardError()).join(u'\n');
            return complaint.isEmpty();
        },
        30000));
    const bool secondEnded = second.state() == QProcess::NotRunning;
    if (!secondEnded) {
        second.kill();
        second.waitForFinished();
    }
    QVERIFY2(secondEnded, "a second program runs beside the first");
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(complaint, QString()); // the first came forward
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// The program's socket and lock file go with it at exit.
void ProgramRunTest::socketAndLockGoAtExit() {
    ProgramPlace place;
    writeSettings(place.file(QStringLiteral("corvex.ini")), {{"checkbox12", false}});
    QProcess run;
    place.start(run, {});
    QVERIFY(waitUntilStarted(caption));
    QVERIFY(QFileInfo::exists(SingleInstance::serverName(caption)));
    QVERIFY(QFileInfo::exists(SingleInstance::lockName(caption)));
    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(QDir(place.runtime.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void ProgramRunTest::twoStartsOnOneFolderSendEachTaskOnce_data() {
    QTest::addColumn<bool>("firstHasRuntime");
    QTest::addColumn<bool>("secondHasRuntime");
    QTest::addColumn<bool>("sameCache");
    QTest::newRow("the desktop's start, then cron's (no runtime folder)") << true << false << true;
    QTest::newRow("cron's, then the desktop's") << false << true << true;
    QTest::newRow("no runtime folder, another cache folder") << false << false << false;
}

// Two starts on one program folder from different environments, at the same moment, with three
// tasks due: one copy runs, and each task goes out once, in due order, and leaves the schedule.
void ProgramRunTest::twoStartsOnOneFolderSendEachTaskOnce() {
    QFETCH(bool, firstHasRuntime);
    QFETCH(bool, secondHasRuntime);
    QFETCH(bool, sameCache);
    SimulatedModem modem;
    QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
    QTemporaryDir home;
    QTemporaryDir firstRuntime;
    QTemporaryDir secondRuntime;
    QTemporaryDir otherCache;
    // Qt makes a runtime folder in the temporary folder for a copy that has none: its own.
    QTemporaryDir runtimeLessTemp;
    const QStringList messages{"first task", "second task", "third task"};
    const QString settingsPath = home.filePath(QStringLiteral("corvex.ini"));
    QVERIFY(dueTaskSettings(modem.devicePath(), messages).save(settingsPath));
    const auto environment = [&](bool hasRuntime, const QTemporaryDir& runtime, bool ownCache) {
        QProcessEnvironment made = programEnvironment(home.path());
        if (hasRuntime)
            made.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        else {
            made.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            made.insert(QStringLiteral("TMPDIR"), runtimeLessTemp.path());
        }
        if (ownCache) made.insert(QStringLiteral("XDG_CACHE_HOME"), otherCache.path());
        return made;
    };
    QProcess copies[2];
    copies[0].setProcessEnvironment(environment(firstHasRuntime, firstRuntime, false));
    copies[1].setProcessEnvironment(environment(secondHasRuntime, secondRuntime, !sameCache));
    for (QProcess& copy : copies)
        copy.start(program, QStringList{});
    const auto cleanUp = qScopeGuard([&] {
        for (QProcess& copy : copies)
            if (copy.state() != QProcess::NotRunning) {
                copy.kill();
                copy.waitForFinished();
            }
    });
    QVERIFY(QTest::qWaitFor(
        [&] {
            return copies[0].state() == QProcess::NotRunning ||
                   copies[1].state() == QProcess::NotRunning;
        },
        30000));
    QProcess& ended = copies[0].state() == QProcess::NotRunning ? copies[0] : copies[1];
    QProcess& running = &ended == &copies[0] ? copies[1] : copies[0];
    QCOMPARE(ended.exitCode(), 1);
    QCOMPARE(programLines(ended.readAllStandardError()),
             QStringList{QStringLiteral("corvex: Corvex is already running on the files in %1, "
                                        "but its window cannot be brought to the front from here.")
                             .arg(home.path())});
    QVERIFY2(QTest::qWaitFor([&] { return modem.records().size() >= messages.size(); }, 120000),
             qPrintable(QStringLiteral("%1 sent").arg(modem.records().size())));
    // Anything that would still go out has gone once the schedule is sent out.
    QVERIFY(
        QTest::qWaitFor([&] { return scheduleSentOut(settingsPath, running.processId()); }, 30000));
    QCOMPARE(running.state(), QProcess::Running);
    QStringList received;
    for (const ModemRecord& record : modem.records())
        received.append(record.text);
    QCOMPARE(received, messages); // once each, in the order they came due
    ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
    QVERIFY(running.waitForFinished(20000));
    QCOMPARE(running.exitCode(), 0);
    QCOMPARE(scheduledMessages(IniDocument::load(settingsPath), Scheduler::section), QStringList());
}

// The failure is on the console at once, the program goes on running (its message box is
// up), and it ends with a status that says the message was not sent.
void ProgramRunTest::failedCommandLineSendSaysSoAndExitsNonZero() {
    ProgramPlace place;
    writeSettings(place.file(QStringLiteral("corvex.ini")), {{"checkbox12", false}});
    writeFile(place.file(QStringLiteral("msg.txt")), "hello");
    QProcess run;
    place.start(run, {"-m", "12", "msg.txt"});
    QByteArray console;
    QVERIFY(QTest::qWaitFor(
        [&] {
            console += run.readAllStandardError();
            return !programLines(console).isEmpty();
        },
        30000));
    QCOMPARE(programLines(console),
             QStringList{"corvex: the message was not sent: The phone number is incorrect"});
    // Its box holds up the start-up, and until the box is closed the program answers nothing,
    // not even an activation request: only a while of running shows that it does not end on
    // its own.
    QVERIFY(!run.waitForFinished(1000));
    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
}

// SIGTERM while the phone holds its answer to the message: a script that sends again on a
// failure would send it twice, so the program says it may have been sent, with a status of
// its own.
void ProgramRunTest::endedWhileThePhoneHasTheMessageSaysItMayHaveGone() {
    SimulatedModem modem(SimulatedModem::Mode::SilentOnSubmit);
    QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
    QTemporaryDir home;
    QVERIFY(startingSettings(modem.devicePath()).save(home.filePath(QStringLiteral("corvex.ini"))));
    writeFile(home.filePath(QStringLiteral("msg.txt")), "hello");
    QProcess run;
    run.setProcessEnvironment(programEnvironment(home.path()));
    run.setWorkingDirectory(home.path());
    run.start(program, {"-m", "0722123456", "msg.txt"});
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return runningChildren(QStringLiteral("gsmsendsms"), run.processId()) == 1; },
            30000),
        run.readAllStandardError().constData());
    // The tool has given the modem the message.
    QVERIFY2(
        QTest::qWaitFor([&] { return modem.dialogue().contains(QLatin1String("AT+CMGS")); }, 30000),
        qPrintable(modem.dialogue()));
    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), ProgramShell::mayHaveBeenSentExitCode);
    const QStringList console = programLines(run.readAllStandardError());
    QVERIFY2(console.contains(QStringLiteral("corvex: the message may have been sent: Corvex was "
                                             "closed after the message was handed over, before "
                                             "it was confirmed")),
             qPrintable(console.join(u'\n')));
}

void ProgramRunTest::sessionEndSignalsRunTheExitSequence_data() {
    QTest::addColumn<QList<int>>("signalNumbers"); // the first, then the others over and over
    QTest::newRow("SIGTERM") << QList<int>{SIGTERM};
    QTest::newRow("SIGINT") << QList<int>{SIGINT};
    QTest::newRow("SIGHUP") << QList<int>{SIGHUP};
    // systemd stopping a session's scope (a logout, a shutdown)
    QTest::newRow("SIGTERM, SIGCONT, SIGHUP") << QList<int>{SIGTERM, SIGCONT, SIGHUP};
    QTest::newRow("SIGTERM twice, then SIGINT") << QList<int>{SIGTERM, SIGTERM, SIGINT};
}

// A logout or kill ends the program as Exit does, without the exit question: the settings
// and the developer trace are written, also when more ending signals follow the first at once.
void ProgramRunTest::sessionEndSignalsRunTheExitSequence() {
    QFETCH(QList<int>, signalNumbers);
    ProgramPlace place;
    const QString settingsPath = place.file(QStringLiteral("corvex.ini"));
    writeSettings(settingsPath, {{"checkbox12", true}, {"bug", true}});
    QProcess run;
    place.start(run, {});
    QVERIFY(waitUntilStarted(caption));
    // The later signals keep coming, a millisecond apart, while the exit runs (signals sent at
    // once are all taken by the handler before it returns).
    const pid_t pid = static_cast<pid_t>(run.processId());
    ::kill(pid, signalNumbers.first());
    for (int later = 0; signalNumbers.size() > 1 && later < 300; ++later) {
        ::usleep(1000);
        ::kill(pid, signalNumbers.at(1 + later % (signalNumbers.size() - 1)));
    }
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const IniDocument written = IniDocument::load(settingsPath);
    QVERIFY(written.keys(QStringLiteral("Options")).contains(QStringLiteral("checkbox13")));
    QFile trace(place.file(QStringLiteral("dev.txt")));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(trace.readAll().contains("session terminated, over and out!"));
}

// dev.txt cannot be written: no error box holds the program, the first signal ends it, and
// standard error and the exit status say what was not written.
void ProgramRunTest::signalEndsTheProgramWhenAWriteFails() {
    ProgramPlace place;
    writeSettings(place.file(QStringLiteral("corvex.ini")), {{"checkbox12", false}, {"bug", true}});
    QVERIFY(QDir().mkpath(place.file(QStringLiteral("dev.txt"))));
    QProcess run;
    place.start(run, {});
    QVERIFY(waitUntilStarted(caption));
    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    QCOMPARE(programLines(run.readAllStandardError()),
             QStringList{"corvex: Unable to write to " + place.file(QStringLiteral("dev.txt"))});
}

QTEST_GUILESS_MAIN(ProgramRunTest)
#include "tst_programrun.moc"
