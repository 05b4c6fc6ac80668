#include "UpdateSite.h"
#include "online/UpdateSignature.h"
#include "settings/SettingsTable.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The signature check of downloaded program files, with signatures made by the maker's
// signing tool.
class UpdateSignatureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void check_data();
    void check();
    void thePinnedKeyIsAKey();
    void theToolNeverReplacesASecretKey();

private:
    QString writeFile(const QString& name, const QByteArray& content);

    UpdateSite site;
    QTemporaryDir folder;
};

void UpdateSignatureTest::initTestCase() {
    QVERIFY(site.ready());
    QVERIFY(folder.isValid());
}

QString UpdateSignatureTest::writeFile(const QString& name, const QByteArray& content) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return {};
    return path;
}

void UpdateSignatureTest::check_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("signedContent");
    QTest::addColumn<int>("signatureChange"); // bytes cut from the signature's end
    QTest::addColumn<QString>("key");         // empty: the site's key
    QTest::addColumn<bool>("good");
    const QByteArray program = "#!/bin/sh\n" + QByteArray(100000, 'x');
    QTest::newRow("signed file") << program << program << 0 << QString() << true;
    QTest::newRow("empty file, signed") << QByteArray() << QByteArray() << 0 << QString() << true;
    QTest::newRow("one byte changed")
        << QByteArray(program).replace(5, 1, "y") << program << 0 << QString() << false;
    QTest::newRow("signature cut short") << program << program << 1 << QString() << false;
    QTest::newRow("another key") << program << program << 0
                                 << QString::fromLatin1(QByteArray(32, '\x01').toBase64()) << false;
    QTest::newRow("key not base64") << program << program << 0 << "not a key!" << false;
    QTest::newRow("key too short")
        << program << program << 0 << QString::fromLatin1(QByteArray(31, '\x01').toBase64())
        << false;
}

void UpdateSignatureTest::check() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, signedContent);
    QFETCH(int, signatureChange);
    QFETCH(QString, key);
    QFETCH(bool, good);
    QByteArray signature = site.sign(signedContent);
    QCOMPARE(signature.size(), UpdateSignature::signatureBytes);
    signature.chop(signatureChange);
    const QString path = writeFile(QStringLiteral("corvex_new"), content);
    QVERIFY(!path.isEmpty());
    QString error;
    QCOMPARE(
        UpdateSignature::verifyFile(path, signature, key.isEmpty() ? site.publicKey : key, error),
        good);
    QCOMPARE(error.isEmpty(), good);
}

// The default key of the settings is a well-formed key: a good signature under another key
// fails on the signature, not on the key.
void UpdateSignatureTest::thePinnedKeyIsAKey() {
    const SettingDef* setting = findSetting(QStringLiteral("updatekey"));
    QVERIFY(setting);
    const QString path = writeFile(QStringLiteral("program"), "program");
    QString error;
    QVERIFY(!UpdateSignature::verifyFile(path, site.sign("program"),
                                         setting->defaultVariant().toString(), error));
    QCOMPARE(error, QStringLiteral("the signature does not match the file"));
}

void UpdateSignatureTest::theToolNeverReplacesASecretKey() {
    const QString key = folder.filePath(QStringLiteral("maker.key"));
    QProcess tool;
    tool.start(QStringLiteral(CORVEX_TOOL_CORVEX_SIGN), {QStringLiteral("keygen"), key});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray publicKey = tool.readAllStandardOutput().trimmed();
    QCOMPARE(QByteArray::fromBase64(publicKey).size(), UpdateSignature::publicKeyBytes);
    QVERIFY(QFileInfo(key).permissions() ==
            (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    QFile secret(key);
    QVERIFY(secret.open(QIODevice::ReadOnly));
    const QByteArray secretBytes = secret.readAll();

    tool.start(QStringLiteral(CORVEX_TOOL_CORVEX_SIGN), {QStringLiteral("keygen"), key});
    QVERIFY(tool.waitForFinished());
    QVERIFY(tool.exitCode() != 0);
    QVERIFY(secret.seek(0));
    QCOMPARE(secret.readAll(), secretBytes);
    // The public key can be had again from the secret one.
    tool.start(QStringLiteral(CORVEX_TOOL_CORVEX_SIGN), {QStringLiteral("public"), key});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.readAllStandardOutput().trimmed(), publicKey);
}

QTEST_GUILESS_MAIN(UpdateSignatureTest)
#include "tst_updatesignature.moc"
