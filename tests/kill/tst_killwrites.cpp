// Saving survives a kill at any moment: a writer that saves corvex.ini, log.txt or an
// exchange table with the program's own code is killed (SIGKILL) at many points of its
// saves; each time the file is whole, its old or its new version, and the copy a killed save
// leaves behind is gone once the writer (or the program) starts again.
#include "KillVersions.h"

#include "common/SaveCopies.h"

#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {

const QString writer = QStringLiteral(CORVEX_KILL_WRITER);
const QString program = QStringLiteral(CORVEX_BINARY);
constexpr int rounds = 24;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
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

struct WrittenFile {
    QString name;                     // in the program folder
    std::function<QByteArray()> seed; // the file before the first save
    // The versions valid after the writer's last "saved <n>" (n: saves of the run, or the
    // entries of the log).
    std::function<QList<QByteArray>(long)> afterSave;
};

WrittenFile writtenFile(const QString& kind) {
    using namespace KillVersions;
    if (kind == QLatin1String("settings"))
        return {QStringLiteral("corvex.ini"), [] { return settingsFile(0); },
                [](long) {
                    return QList<QByteArray>{settingsFile(0), settingsFile(1)};
                }};
    if (kind == QLatin1String("exchange"))
        return {QStringLiteral("exchange/16122026.xml"), [] { return exchangeFile(0); },
                [](long) {
                    return QList<QByteArray>{exchangeFile(0), exchangeFile(1)};
                }};
    return {QStringLiteral("log.txt"), [] { return logFile(logSeedEntries); },
            [](long entries) {
                return QList<QByteArray>{logFile(int(entries)), logFile(int(entries) + 1)};
            }};
}

} // namespace

class KillWritesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWhileSaving_data();
    void killedWhileSaving();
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
}

void KillWritesTest::killedWhileSaving() {
    QFETCH(QString, kind);
    const WrittenFile written = writtenFile(kind);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("exchange")));
    const QString path = home.filePath(written.name);
    QVERIFY(writeAll(path, written.seed()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVEX_HOME"), home.path());

    int killedWithCopy = 0;
    long totalSaves = 0;
    QList<QByteArray> valid{written.seed()};
    for (int round = 0; round < rounds; ++round) {
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(writer, {kind});
        QByteArray output;
        QVERIFY2(readUntil(run, output, "ready"), run.readAllStandardError().constData());
        // A start leaves the file as it found it, and no copy of an earlier save.
        QCOMPARE(filesIn(home.path()), QStringList{written.name});
        QVERIFY(valid.contains(readAll(path)));
        // Killed a little later into a save each round: after the first save, somewhere
        // in the second or third.
        QVERIFY(readUntil(run, output, "saved"));
        ::usleep(useconds_t((round * 7919) % 40000));
        ::kill(pid_t(run.processId()), SIGKILL);
        QVERIFY(run.waitForFinished(30000));
        output += run.readAllStandardOutput();
        totalSaves += output.count("saved ");
        valid = written.afterSave(lastSaved(output));
        QVERIFY2(valid.contains(readAll(path)),
                 qPrintable(QStringLiteral("round %1: %2 is neither its old nor its new version")
                                .arg(round)
                                .arg(written.name)));
        const int copies = saveCopiesIn(home.path());
        QVERIFY(copies <= 1);
        killedWithCopy += copies;
    }
    qInfo("%s: %ld saves, %d kills left a copy behind", qPrintable(written.name), totalSaves,
          killedWithCopy);
}

void KillWritesTest::staleCopiesGoAtStart_data() {
    QTest::addColumn<QString>("starter");
    QTest::newRow("writer") << writer;
    QTest::newRow("program") << program;
}

// Copies planted as a killed save leaves them go; the user's own files beside them stay.
void KillWritesTest::staleCopiesGoAtStart() {
    QFETCH(QString, starter);
    QTemporaryDir home;
    QTemporaryDir runtime;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("exchange")));
    const QStringList stale{QStringLiteral("corvex.ini.Ab3dE9"), QStringLiteral("log.txt.q7RtwZ"),
                            QStringLiteral("exchange/16122026.xml.zz91QQ")};
    const QStringList kept{QStringLiteral("corvex.ini"), QStringLiteral("corvex.ini.bak"),
                           QStringLiteral("notes.txt"), QStringLiteral("exchange/16122026.xml")};
    for (const QString& name : stale + kept)
        QVERIFY(writeAll(home.filePath(name), "[Kill]\r\n"));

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
    for (const QString& name : kept)
        QVERIFY2(QFileInfo::exists(home.filePath(name)), qPrintable(name));
}

void KillWritesTest::saveCopyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copy");
    QTest::newRow("settings copy") << QStringLiteral("corvex.ini.Ab3dE9") << true;
    QTest::newRow("day table copy") << QStringLiteral("16122026.xml.zz91QQ") << true;
    QTest::newRow("log copy") << QStringLiteral("log.txt.000000") << true;
    QTest::newRow("the file itself") << QStringLiteral("corvex.ini") << false;
    QTest::newRow("five characters") << QStringLiteral("corvex.ini.Ab3dE") << false;
    QTest::newRow("seven characters") << QStringLiteral("corvex.ini.Ab3dE9x") << false;
    QTest::newRow("three letters") << QStringLiteral("corvex.ini.bak") << false;
    QTest::newRow("other kind") << QStringLiteral("photo.png.Ab3dE9") << false;
    QTest::newRow("no file kind") << QStringLiteral(".ini.Ab3dE9") << false;
    QTest::newRow("sign in suffix") << QStringLiteral("corvex.ini.Ab3d-9") << false;
}

void KillWritesTest::saveCopyNames() {
    QFETCH(QString, name);
    QFETCH(bool, copy);
    QCOMPARE(SaveCopies::isSaveCopy(name), copy);
}

QTEST_GUILESS_MAIN(KillWritesTest)
#include "tst_killwrites.moc"
