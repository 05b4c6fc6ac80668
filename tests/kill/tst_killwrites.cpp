// Saving survives a kill at any moment: a writer that saves corvex.ini, log.txt, an exchange
// table, a TV day file, the channel lists, a program update or the exported settings with the
// program's own code is killed (SIGKILL) at many points of its saves; each time the files are
// whole, their old or their new version, and the copy a killed save leaves behind is gone once the
// writer (or the program) starts again.
#include "KillVersions.h"

#include "app/SingleInstance.h"
#include "common/ProgramFolder.h"
#include "common/SaveCopies.h"

#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {

const QString writer = QStringLiteral(CORVEX_KILL_WRITER);
const QString program = QStringLiteral(CORVEX_BINARY);
constexpr int rounds = 24;

// What readAll finds where there is no file.
const QByteArray absent = "<missing>";

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : absent;
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The files in the program folder and its saving folders, relative to it.
QStringList filesIn(const QString& home) {
    QStringList names;
    for (const QString& folder : SaveCopies::savedFolders()) {
        const QDir dir(QDir(home).filePath(folder));
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            names.append(folder.isEmpty() ? name : folder + u'/' + name);
    }
    names.sort();
    return names;
}

int saveCopiesIn(const QString& home) {
    int copies = 0;
    for (const QString& name : filesIn(home))
        if (SaveCopies::isSaveCopy(QFileInfo(name).fileName())) ++copies;
    return copies;
}

// The writer's standard output up to a line that starts with `word`; false when it ended.
bool readUntil(QProcess& run, QByteArray& output, const QByteArray& word) {
    for (;;) {
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith(word)) return true;
        if (run.state() == QProcess::NotRunning || !run.waitForReadyRead(30000)) return false;
        output += run.readAllStandardOutput();
    }
}

// The count of the writer's last "saved" line.
long lastSaved(const QByteArray& output) {
    long count = 0;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("saved ")) count = line.mid(6).toLong();
    return count;
}

// The contents of a kind's files, in the order of its names.
using Contents = QList<QByteArray>;

struct WrittenFiles {
    QStringList names; // in the program folder
    Contents seed;     // before the first save; `absent` for no file
    // What the files may hold after the writer's last "saved <n>" (n: saves of the run, or
    // the entries of the log), each a whole version of every file.
    std::function<QList<Contents>(long)> afterSave;

    Contents foundIn(const QString& home) const {
        Contents found;
        for (const QString& name : names)
            found.append(readAll(QDir(home).filePath(name)));
        return found;
    }
};

// The program folder of this process (ProgramFolder and the stores that use it) for the
// guard's life.
class HomeInForce {
public:
    explicit HomeInForce(const QString& home)
        : before(qgetenv("CORVEX_HOME"))
        , wasSet(qEnvironmentVariableIsSet("CORVEX_HOME")) {
        qputenv("CORVEX_HOME", home.toLocal8Bit());
        ProgramFolder::reset();
    }
    ~HomeInForce() {
        if (wasSet)
            qputenv("CORVEX_HOME", before);
        else
            qunsetenv("CORVEX_HOME");
        ProgramFolder::reset();
    }
    HomeInForce(const HomeInForce&) = delete;
    HomeInForce& operator=(const HomeInForce&) = delete;

private:
    QByteArray before;
    bool wasSet;
};

const QString activeFile = QString::fromLatin1(ChannelLists::activeFileName);

// A channel-list file as ChannelLists::save writes it.
QByteArray channelFile(int version, const QString& name) {
    QTemporaryDir folder;
    KillVersions::channelLists(version).save(folder.path());
    return readAll(folder.filePath(name));
}

// The exported file and corvex.ini after an export of `version` from the seed settings.
Contents exportedFiles(int version) {
    QTemporaryDir folder;
    const HomeInForce home(folder.path());
    const QString settings = folder.filePath(QStringLiteral("corvex.ini"));
    const QString target = folder.filePath(SettingsExport::defaultFileName);
    QString error;
    if (!writeAll(settings, KillVersions::settingsFile(0)) ||
        !KillVersions::exportSettings(version, target, error))
        qWarning("the export failed: %s", qPrintable(error));
    return {readAll(target), readAll(settings)};
}

// Files that alternate between two versions, whatever the count of saves.
std::function<QList<Contents>(long)> eitherOf(const QByteArray& first, const QByteArray& second) {
    return [first, second](long) { return QList<Contents>{{first}, {second}}; };
}

// The kind's files, for the program folder in force.
WrittenFiles writtenFiles(const QString& kind) {
    using namespace KillVersions;
    if (kind == QLatin1String("settings"))
        return {{QStringLiteral("corvex.ini")},
                {settingsFile(0)},
                eitherOf(settingsFile(0), settingsFile(1))};
    if (kind == QLatin1String("channels")) {
        // Both lists are saved in turn; this is the second, so a kill between the two finds
        // the first new and this one old.
        return {{QStringLiteral("channels/") + activeFile},
                {channelFile(0, activeFile)},
                eitherOf(channelFile(0, activeFile), channelFile(1, activeFile))};
    }
    if (kind == QLatin1String("exchange"))
        return {{QStringLiteral("exchange/16122026.xml")},
                {exchangeFile(0)},
                eitherOf(exchangeFile(0), exchangeFile(1))};
    if (kind == QLatin1String("day"))
        return {{dayFileName}, {dayFile(0)}, eitherOf(dayFile(0), dayFile(1))};
    if (kind == QLatin1String("update")) {
        // A download first removes the script, then the file it would put in place; the
        // script comes back only once the new file has passed its check.
        const QByteArray programs[] = {programFile(0), programFile(1)};
        const QByteArray script = updateScript();
        return {{QString::fromLatin1(UpdateScript::newProgramName),
                 QString::fromLatin1(UpdateScript::scriptName)},
                {absent, absent},
                [programs, script](long saves) {
                    const QByteArray& saved = programs[saves % 2];
                    const QByteArray& next = programs[(saves + 1) % 2];
                    return QList<Contents>{{saved, script},
                                           {saved, absent},
                                           {absent, absent},
                                           {next, absent},
                                           {next, script}};
                }};
    }
    if (kind == QLatin1String("export")) {
        // corvex.ini takes the export password first, then the exported file is written.
        const Contents exports[] = {exportedFiles(0), exportedFiles(1)};
        return {{SettingsExport::defaultFileName, QStringLiteral("corvex.ini")},
                {absent, settingsFile(0)},
                [exports](long saves) {
                    const Contents& saved = exports[saves % 2];
                    const Contents& next = exports[(saves + 1) % 2];
                    return QList<Contents>{saved, {saved[0], next[1]}, next};
                }};
    }
    return {{QStringLiteral("log.txt")}, {logFile(logSeedEntries)}, [](long entries) {
                return QList<Contents>{{logFile(int(entries))}, {logFile(int(entries) + 1)}};
            }};
}

using SectionValues = QMap<QString, QString>;
SectionValues sectionValues(const IniDocument& settings, const QString& section) {
    SectionValues values;
    for (const QString& key : settings.keys(section))
        values.insert(key, settings.readString(section, key));
    return values;
}

// Every section of `found` is the one of `before` or the one of `after`, whole.
bool wholeSections(const QByteArray& found, const QByteArray& before, const QByteArray& after) {
    if (found == before || found == after) return true;
    if (!found.endsWith('\n')) return false;
    const IniDocument settings = IniDocument::fromBytes(found);
    const IniDocument old = IniDocument::fromBytes(before);
    const IniDocument next = IniDocument::fromBytes(after);
    for (const QString& section : old.sections() + next.sections())
        if (!settings.hasSection(section) && !next.hasSection(section)) return false;
    for (const QString& section : settings.sections()) {
        const SectionValues values = sectionValues(settings, section);
        if ((!old.hasSection(section) || values != sectionValues(old, section)) &&
            (!next.hasSection(section) || values != sectionValues(next, section)))
            return false;
    }
    return true;
}

// The built program with its folder and a runtime folder of its own, both set for this process
// too, so that it can ask the program's single-instance name whether the program is up.
struct ProgramRun {
    ProgramRun() {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        environment.insert(QStringLiteral("CORVEX_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    ~ProgramRun() { qunsetenv("XDG_RUNTIME_DIR"); }
    // Started and past its start-up: it answers a second start.
    bool start(QProcess& run) const {
        run.setProcessEnvironment(environment);
        run.start(program, {});
        return run.waitForStarted(30000) &&
               QTest::qWaitFor(
                   [] {
                       return SingleInstance::activateRunning(
                                  QStringLiteral("Corvex 4.47 by Tamsel"), 500) ==
                              SingleInstance::Answer::Shown;
                   },
                   60000);
    }
    QString settingsPath() const { return home.filePath(QStringLiteral("corvex.ini")); }

    QTemporaryDir home;
    QTemporaryDir runtime;
    const HomeInForce homeInForce{home.path()};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

} // namespace

class KillWritesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWhileSaving_data();
    void killedWhileSaving();
    void programKilledWhileSavingAtExit();
    void staleCopiesGoAtStart_data();
    void staleCopiesGoAtStart();
    void saveCopyNames_data();
    void saveCopyNames();
};

void KillWritesTest::killedWhileSaving_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("corvex.ini") << QStringLiteral("settings");
    QTest::newRow("log.txt") << QStringLiteral("log");
    QTest::newRow("exchange table") << QStringLiteral("exchange");
    QTest::newRow("day file") << QStringLiteral("day");
    QTest::newRow("channel lists") << QStringLiteral("channels");
    QTest::newRow("program update") << QStringLiteral("update");
    QTest::newRow("exported settings") << QStringLiteral("export");
}

void KillWritesTest::killedWhileSaving() {
    QFETCH(QString, kind);
    QTemporaryDir home;
    const HomeInForce homeInForce(home.path());
    const WrittenFiles written = writtenFiles(kind);
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("exchange")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("channels")));
    for (qsizetype file = 0; file < written.names.size(); ++file) {
        const QString path = home.filePath(written.names[file]);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (written.seed[file] != absent) QVERIFY(writeAll(path, written.seed[file]));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVEX_HOME"), home.path());
    // A writer killed mid-save leaves its own temporary folders (the update site's) behind:
    // here they go with the test.
    QTemporaryDir writerTemporary;
    environment.insert(QStringLiteral("TMPDIR"), writerTemporary.path());

    int killedWithCopy = 0;
    QList<int> foundStates; // how many kills found each of the valid states, in their order
    long totalSaves = 0;
    QList<Contents> valid{written.seed};
    for (int round = 0; round < rounds; ++round) {
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(writer, {kind});
        QByteArray output;
        QVERIFY2(readUntil(run, output, "ready"), run.readAllStandardError().constData());
        // A start leaves the files as it found them, and no copy of an earlier save.
        QVERIFY2(saveCopiesIn(home.path()) == 0, qPrintable(filesIn(home.path()).join(u' ')));
        QVERIFY(valid.contains(written.foundIn(home.path())));
        run.write("go\n");
        // Killed a little later into a save each round: after the first save, somewhere
        // in the second or third.
        QVERIFY(readUntil(run, output, "saved"));
        ::usleep(useconds_t((round * 7919) % 40000));
        ::kill(pid_t(run.processId()), SIGKILL);
        QVERIFY(run.waitForFinished(30000));
        output += run.readAllStandardOutput();
        totalSaves += output.count("saved ");
        valid = written.afterSave(lastSaved(output));
        const qsizetype state = valid.indexOf(written.foundIn(home.path()));
        QVERIFY2(state >= 0,
                 qPrintable(QStringLiteral("round %1: %2 not each its old or its new version")
                                .arg(round)
                                .arg(written.names.join(QStringLiteral(", ")))));
        const int copies = saveCopiesIn(home.path());
        QVERIFY(copies <= 1);
        killedWithCopy += copies;
        foundStates.resize(std::max(foundStates.size(), state + 1));
        ++foundStates[state];
    }
    QStringList counts;
    for (int count : std::as_const(foundStates))
        counts.append(QString::number(count));
    qInfo("%s: %ld saves, %d kills left a copy behind; kills per valid state: %s",
          qPrintable(written.names.join(u' ')), totalSaves, killedWithCopy,
          qPrintable(counts.join(u' ')));
}

// The program saves corvex.ini at the end of a session (SIGTERM), in more than one step (the
// current user, then everything); killed at many points of it, it leaves a file whose every
// section is whole, as it was before or as the end of the session writes it.
void KillWritesTest::programKilledWhileSavingAtExit() {
    ProgramRun place;
    const QByteArray before = KillVersions::settingsFile(0);
    QVERIFY(writeAll(place.settingsPath(), before));
    QByteArray after;
    {
        QProcess run;
        QVERIFY(place.start(run));
        run.terminate();
        QVERIFY(run.waitForFinished(60000));
        after = readAll(place.settingsPath());
    }
    QVERIFY(after != before);
    QVERIFY(IniDocument::fromBytes(after).hasKey(QStringLiteral("Kill"), QStringLiteral("19999")));

    int keptOld = 0;
    int keptNew = 0;
    for (int round = 0; round < 12; ++round) {
        QVERIFY(writeAll(place.settingsPath(), before));
        QProcess run;
        QVERIFY(place.start(run));
        run.terminate();
        ::usleep(useconds_t(round * 25000));
        ::kill(pid_t(run.processId()), SIGKILL);
        QVERIFY(run.waitForFinished(30000));
        const QByteArray found = readAll(place.settingsPath());
        QVERIFY2(wholeSections(found, before, after),
                 qPrintable(QStringLiteral("round %1: corvex.ini is cut or mixed").arg(round)));
        keptOld += found == before;
        keptNew += found == after;
    }
    qInfo("corvex.ini: 12 kills at exit: %d found the old file, %d the new one, %d one between",
          keptOld, keptNew, 12 - keptOld - keptNew);
}

void KillWritesTest::staleCopiesGoAtStart_data() {
    QTest::addColumn<QString>("starter");
    QTest::newRow("writer") << writer;
    QTest::newRow("program") << program;
}

// Copies planted as a killed save leaves them go; the user's own files beside them stay,
// whatever their names look like, and so does a copy written since the start (a save that
// is still running).
void KillWritesTest::staleCopiesGoAtStart() {
    QFETCH(QString, starter);
    QTemporaryDir home;
    QTemporaryDir runtime;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("exchange")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("channels/tvr1")));
    const QStringList stale{QStringLiteral(".corvex-save-corvex.ini-Ab3dE9"),
                            QStringLiteral(".corvex-save-log.txt-q7RtwZ"),
                            QStringLiteral("exchange/.corvex-save-16122026.xml-zz91QQ"),
                            QStringLiteral("channels/tvr1/.corvex-save-16122026.xml-Pp09Oo"),
                            QStringLiteral("channels/.corvex-save-channels2.rtg-k1L2m3"),
                            QStringLiteral(".corvex-save-update.sh-abcDEF")};
    const QStringList kept{QStringLiteral("corvex.ini"),
                           QStringLiteral("corvex.ini.backup"),
                           QStringLiteral("corvex.ini.bak"),
                           QStringLiteral("log.txt.backup"),
                           QStringLiteral("notes.txt"),
                           QStringLiteral("notes.txt.bak123"),
                           QStringLiteral("Report.HTM.draft1"),
                           QStringLiteral("corvex.ini.Ab3dE9"),
                           QStringLiteral("update.sh.abcDEF"),
                           QStringLiteral("exchange/16122026.xml"),
                           QStringLiteral("exchange/rates.xml.backup"),
                           QStringLiteral("exchange/16122026.xml.zz91QQ"),
                           QStringLiteral("channels/tvr1/16122026.xml"),
                           QStringLiteral("channels/channels2.rtg.k1L2m3"),
                           QStringLiteral("corvex_new"),
                           QStringLiteral("corvex.htm")};
    const QString running = QStringLiteral(".corvex-save-log.txt-Zz9Yy8");
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString& name : stale + kept) {
        QFile file(home.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("[Kill]\r\n") > 0);
        QVERIFY(file.flush()); // before the time is set: a later write would set it anew
        QVERIFY(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
    QFile later(home.filePath(running));
    QVERIFY(later.open(QIODevice::WriteOnly));
    QVERIFY(later.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                              QFileDevice::FileModificationTime));
    later.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVEX_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(starter, starter == writer ? QStringList{QStringLiteral("none")} : QStringList{});
    QVERIFY(run.waitForStarted(30000));
    const bool gone = QTest::qWaitFor(
        [&] {
            for (const QString& name : stale)
                if (QFileInfo::exists(home.filePath(name))) return false;
            return true;
        },
        60000);
    if (run.state() != QProcess::NotRunning) {
        ::kill(pid_t(run.processId()), SIGKILL);
        run.waitForFinished(30000);
    }
    QVERIFY(gone);
    for (const QString& name : kept + QStringList{running})
        QVERIFY2(QFileInfo::exists(home.filePath(name)), qPrintable(name));
}

void KillWritesTest::saveCopyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copy");
    QTest::newRow("settings copy") << QStringLiteral(".corvex-save-corvex.ini-Ab3dE9") << true;
    QTest::newRow("day table copy") << QStringLiteral(".corvex-save-16122026.xml-zz91QQ") << true;
    QTest::newRow("log copy") << QStringLiteral(".corvex-save-log.txt-000000") << true;
    QTest::newRow("channel list copy")
        << QStringLiteral(".corvex-save-channels1.rtg-Qq0aZ1") << true;
    QTest::newRow("update script copy") << QStringLiteral(".corvex-save-update.sh-abcDEF") << true;
    QTest::newRow("a name with dashes") << QStringLiteral(".corvex-save-a-b-c-Ab3dE9") << true;
    QTest::newRow("the file itself") << QStringLiteral("corvex.ini") << false;
    QTest::newRow("the user's backup") << QStringLiteral("corvex.ini.backup") << false;
    QTest::newRow("the log's backup") << QStringLiteral("log.txt.backup") << false;
    QTest::newRow("six characters after a known kind")
        << QStringLiteral("notes.txt.bak123") << false;
    QTest::newRow("a draft") << QStringLiteral("Report.HTM.draft1") << false;
    QTest::newRow("a table's backup") << QStringLiteral("rates.xml.backup") << false;
    QTest::newRow("a copy of another program's form")
        << QStringLiteral("corvex.ini.Ab3dE9") << false;
    QTest::newRow("five characters") << QStringLiteral(".corvex-save-corvex.ini-Ab3dE") << false;
    QTest::newRow("seven characters") << QStringLiteral(".corvex-save-corvex.ini-Ab3dE9x") << false;
    QTest::newRow("no file name") << QStringLiteral(".corvex-save--Ab3dE9") << false;
    QTest::newRow("no dot in front") << QStringLiteral("corvex-save-corvex.ini-Ab3dE9") << false;
    QTest::newRow("something in front")
        << QStringLiteral("x.corvex-save-corvex.ini-Ab3dE9") << false;
    QTest::newRow("sign in suffix") << QStringLiteral(".corvex-save-corvex.ini-Ab3d-9") << false;
    QTest::newRow("more after the suffix")
        << QStringLiteral(".corvex-save-corvex.ini-Ab3dE9.txt") << false;
}

void KillWritesTest::saveCopyNames() {
    QFETCH(QString, name);
    QFETCH(bool, copy);
    QCOMPARE(SaveCopies::isSaveCopy(name), copy);
}

QTEST_GUILESS_MAIN(KillWritesTest)
#include "tst_killwrites.moc"
