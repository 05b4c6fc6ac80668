// The built program as users start it: console options, the command-line send through a
// simulated modem with its settings file, and the second start.
#include "SimulatedModem.h"
#include "app/SingleInstance.h"
#include "common/ProgramFolder.h"
#include "contacts/PasswordCodec.h"
#include "settings/IniDocument.h"
#include "settings/SettingsTable.h"

#include <QLocalSocket>
#include <QtTest>

namespace {

const QString program = QStringLiteral(CORVEX_BINARY);

QProcessEnvironment programEnvironment(const QString& home) {
    QProcessEnvironment environment = SimulatedModem::preloadEnvironment();
    environment.insert(QStringLiteral("CORVEX_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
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

} // namespace

class ProgramRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void consoleOptionsNeedNoDisplay_data();
    void consoleOptionsNeedNoDisplay();
    void commandLineSendThroughTheModem();
    void secondStartBringsTheFirstForward();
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
    QTemporaryDir home;
    qputenv("CORVEX_HOME", home.path().toLocal8Bit());
    ProgramFolder::reset();
    const QString instanceName =
        SingleInstance::serverName(QStringLiteral("Corvex 4.47 by Tamsel"));

    QProcess first;
    first.setProcessEnvironment(programEnvironment(home.path()));
    first.start(program, QStringList{});
    QVERIFY(first.waitForStarted());
    QVERIFY(QTest::qWaitFor(
        [&instanceName] {
            QLocalSocket probe;
            probe.connectToServer(instanceName);
            return probe.waitForConnected(200);
        },
        20000));

    QProcess second;
    second.setProcessEnvironment(programEnvironment(home.path()));
    second.start(program, QStringList{});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // A program with its own folder is a program of its own.
    QTemporaryDir otherHome;
    QProcess other;
    other.setProcessEnvironment(programEnvironment(otherHome.path()));
    other.start(program, QStringList{});
    QVERIFY(!other.waitForFinished(3000));
    other.kill();
    other.waitForFinished();
    first.kill();
    first.waitForFinished();
    qunsetenv("CORVEX_HOME");
    ProgramFolder::reset();
}

QTEST_GUILESS_MAIN(ProgramRunTest)
#include "tst_programrun.moc"
