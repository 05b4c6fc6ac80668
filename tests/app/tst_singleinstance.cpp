// The single-instance name: where it lives, and that a running program keeps it.
#include "app/SingleInstance.h"
#include "common/ProgramFolder.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString caption = QStringLiteral("Corvex 4.47 by Tamsel");
} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        qputenv("CORVEX_HOME", home.path().toLocal8Bit());
        ProgramFolder::reset();
    }
    void cleanup() {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("CORVEX_HOME");
        ProgramFolder::reset();
    }

    void nameLivesInAPrivateRuntimeFolder_data();
    void nameLivesInAPrivateRuntimeFolder();
    void aRunningProgramKeepsItsName();
    void aNameLeftBehindIsTakenOver();

private:
    QTemporaryDir home;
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
    qunsetenv("XDG_RUNTIME_DIR");
    QVERIFY(!SingleInstance::serverName(caption).contains(u'/'));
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

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
