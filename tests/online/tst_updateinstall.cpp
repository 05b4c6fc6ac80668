#include "CoreFixture.h"
#include "EventWait.h"
#include "UpdateSite.h"
#include "online/OnlineFeature.h"
#include "online/SelfUpdate.h"
#include "online/UpdateScript.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// The whole self-update, for real: a verified download, the exit sequence, and the written
// script run by the shell, which waits for the old process, puts the new program file in place
// of a stand-in program and starts it.
class UpdateInstallTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theScriptReplacesTheProgramAfterItEndedAndStartsIt();
    void aFailedReplacementStartsTheOldProgramAgain();
    void theStagedCopyIsNeverWrittenThroughALink();
};

namespace {

bool writeProgram(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes and starts the update script as the program does at its exit (for a program that has
// already ended) and waits until the program it leaves in place has been started.
bool runScriptAfterTheProgramEnded(const QTemporaryDir& folder, const QString& program,
                                   const QString& newFile, const QString& starts) {
    QProcess ended;
    ended.start(QStringLiteral("true"));
    if (!ended.waitForStarted()) return false;
    const qint64 endedProcess = ended.processId();
    ended.waitForFinished();
    const QString script = folder.filePath(QStringLiteral("update.sh"));
    QString error;
    if (!UpdateScript::write(script, {program, newFile, endedProcess}, error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    if (!UpdateScript::start(script)) return false;
    if (!runEventsUntil([&] { return !contentOf(starts).isEmpty(); }, 20000)) return false;
    runEventsFor(100);
    return true;
}

} // namespace

void UpdateInstallTest::theScriptReplacesTheProgramAfterItEndedAndStartsIt() {
    CoreFixture fixture;
    UpdateSite site;
    QVERIFY(site.ready());
    site.pointAt(fixture.options());
    fixture.options().setValue("checkbox15", true);
    fixture.options().setValue("checkbox12", false); // no exit question

    // The program lies in a folder of its own whose name the shell must not take apart.
    const QString programFolder = fixture.home.filePath(QStringLiteral("it's a \"bin\" $HOME"));
    QVERIFY(QDir().mkpath(programFolder));
    const QString program = programFolder + QStringLiteral("/corvex");
    const QString starts = fixture.home.filePath(QStringLiteral("starts.txt"));
    QVERIFY(writeProgram(program, "#!/bin/sh\necho old >> '" + starts.toUtf8() + "'\n"));
    const QByteArray newProgram =
        "#!/bin/sh\necho \"new $# $(pwd)\" >> '" + starts.toUtf8() + "'\n";

    // The running program: a process that lives until the test ends it.
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(running.waitForStarted());
    SelfUpdate& update = fixture.core->online->update();
    update.setRunningProgram([program] { return program; },
                             [&running] { return running.processId(); });

    site.publish(UpdateSite::updatePagePath, "4.48\r\nnew# ");
    const QUrl file =
        site.publishProgram(QStringLiteral("corvex"), newProgram, UpdateSite::Signature::Good);
    site.publish(UpdateSite::mirrorListPath, file.toEncoded() + "\r\n");
    fixture.prompt.answers = {false}; // restart later
    update.Button24Click();
    QVERIFY(runEventsUntil([&] { return update.updateWaiting(); }, 10000));

    // The exit sequence hands over to the script.
    QVERIFY(fixture.core->shell->FormClose());
    runEventsFor(1500);
    QCOMPARE(contentOf(program), QByteArray("#!/bin/sh\necho old >> '" + starts.toUtf8() +
                                            "'\n")); // still the old one: the process lives
    QVERIFY(!QFile::exists(starts));

    running.kill();
    QVERIFY(running.waitForFinished());
    QVERIFY(runEventsUntil([&] { return !contentOf(starts).isEmpty(); }, 20000));
    runEventsFor(100);
    // The new program was started once, without arguments, in the program folder.
    QCOMPARE(contentOf(starts), "new 0 " + fixture.home.path().toUtf8() + "\n");
    QCOMPARE(contentOf(program), newProgram);
    QVERIFY(QFileInfo(program).isExecutable());
    QVERIFY(!QFile::exists(update.targetFile()));
    QVERIFY(!QFile::exists(update.scriptFile()));
    // Nothing left beside the program but the program itself.
    QCOMPARE(QDir(programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("corvex")});
}

// When the new file cannot be put in place, nothing is deleted and the old program comes back.
void UpdateInstallTest::aFailedReplacementStartsTheOldProgramAgain() {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("corvex"));
    const QString starts = folder.filePath(QStringLiteral("starts.txt"));
    const QByteArray oldProgram = "#!/bin/sh\necho old >> '" + starts.toUtf8() + "'\n";
    QVERIFY(writeProgram(program, oldProgram));
    // A folder where the new file should be: it cannot be copied beside the program (the root
    // user's rights would get past any permission).
    const QString newFile = folder.filePath(QStringLiteral("corvex_new"));
    QVERIFY(QDir().mkpath(newFile));
    QVERIFY(runScriptAfterTheProgramEnded(folder, program, newFile, starts));
    QCOMPARE(contentOf(starts), QByteArray("old\n"));
    QCOMPARE(contentOf(program), oldProgram);
    QVERIFY(QFileInfo(newFile).isDir());
    // The script is gone all the same: nothing runs it again by mistake.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("update.sh"))));
    // The copy it began was removed.
    QCOMPARE(QDir(folder.path())
                 .entryList({QLatin1String(UpdateScript::stagedPrefix) + u'*'},
                            QDir::AllEntries | QDir::Hidden),
             QStringList());
}

// A link planted under the name the copy was once staged by, pointing at another file: the
// copy is made in a file of its own, and the other file is neither written nor made
// executable.
void UpdateInstallTest::theStagedCopyIsNeverWrittenThroughALink() {
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString program = folder.filePath(QStringLiteral("corvex"));
    const QString starts = folder.filePath(QStringLiteral("starts.txt"));
    QVERIFY(writeProgram(program, "#!/bin/sh\necho old >> '" + starts.toUtf8() + "'\n"));
    const QByteArray newProgram = "#!/bin/sh\necho new >> '" + starts.toUtf8() + "'\n";
    const QString newFile = folder.filePath(QStringLiteral("corvex_new"));
    QVERIFY(writeProgram(newFile, newProgram));
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    QVERIFY(QFile::link(victim, folder.filePath(QStringLiteral(".corvex.update"))));
    QVERIFY(runScriptAfterTheProgramEnded(folder, program, newFile, starts));
    QCOMPARE(contentOf(starts), QByteArray("new\n"));
    QCOMPARE(contentOf(program), newProgram);
    QVERIFY(!QFileInfo(program).isSymLink());
    QCOMPARE(contentOf(victim), QByteArray("precious"));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("update.sh"))));
    QCOMPARE(QFileInfo(victim).permissions() & QFile::ExeOwner, QFile::Permissions());
}

QTEST_GUILESS_MAIN(UpdateInstallTest)
#include "tst_updateinstall.moc"
