/*
 * Tests UpdateSignature's verify and fileMatches, UpdateManifest's signed form, and the signing
 * tool run as a separate process from CORVEX_TOOL_CORVEX_SIGN, against the keys and releases of an
 * UpdateSite. One site and one temporary folder serve every test, and initTestCase checks that
 * both are ready before any test runs. writeFile puts test bytes in that folder. runTool runs the
 * tool with a 30 s limit and turns a timeout or a crash into -1, so such a failure can be told
 * apart from a refusal, which exits with 1. Each _data method fills rows that the method of the
 * same name fetches and checks.
 */
#include "UpdateSite.h"
#include "online/UpdateManifest.h"
#include "online/UpdateSignature.h"
#include "settings/OptionKey.h"
#include "settings/SettingsTable.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The checks of an update: the signature of a release's manifest, made by the maker's signing
// tool, and a downloaded file against the size and hash its manifest names.
class UpdateSignatureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void signature_data();
    void signature();
    void thePinnedKeyIsAKey();
    void fileAgainstItsManifest_data();
    void fileAgainstItsManifest();
    void aLinkIsNeverReadThrough();
    void theToolWritesAManifestTheProgramReads();
    void theToolRefusesWhatIsNoVersion_data();
    void theToolRefusesWhatIsNoVersion();
    void aSignatureOfAFileNeverHoldsForAManifest();
    void theToolNeverReplacesASecretKey();

private:
    // Returns the file's path, or an empty string when it cannot be opened or not every byte is
    // written; callers check for the empty string.
    QString writeFile(const QString& name, const QByteArray& content);
    // The signing tool's exit code.
    int runTool(const QStringList& arguments);

    // One site for the whole test object, so every row and test signs with the same key pair.
    UpdateSite site;
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir folder;
};

void UpdateSignatureTest::initTestCase() {
    QVERIFY(site.ready());
    QVERIFY(folder.isValid());
}

QString UpdateSignatureTest::writeFile(const QString& name, const QByteArray& content) {
    const QString path = folder.filePath(name);
    QFile file(path);
    // A short write counts as a failure too, so a test never runs on a truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return {};
    return path;
}

int UpdateSignatureTest::runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(CORVEX_TOOL_CORVEX_SIGN), arguments);
    // waitForFinished gives false on a timeout or when the tool does not start, and a crash is no
    // NormalExit; both give -1, which no test expects.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit) return -1;
    return tool.exitCode();
}

void UpdateSignatureTest::signature_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signedMessage");
    QTest::addColumn<int>("signatureChange"); // bytes cut from the signature's end
    QTest::addColumn<QString>("key");         // empty: the site's key
    // Empty means verify must succeed; otherwise it is the exact message verify must report.
    QTest::addColumn<QString>("error");
    const QByteArray manifest =
        "program: corvex\nversion: 4.48\nsize: 1\nsha256: " + QByteArray(64, 'a') + '\n';
    QTest::newRow("signed manifest") << manifest << manifest << 0 << QString() << QString();
    QTest::newRow("empty, signed") << QByteArray() << QByteArray() << 0 << QString() << QString();
    // The message checked differs from the one signed in one place, 4.48 against 4.49.
    QTest::newRow("one byte changed") << QByteArray(manifest).replace("4.48", "4.49") << manifest
                                      << 0 << QString() << "the signature does not match";
    // Chopping one byte leaves 63, so verify reports the length rather than a mismatch.
    QTest::newRow("signature cut short")
        << manifest << manifest << 1 << QString() << "the signature is not 64 bytes";
    // A well-formed 32-byte key that is not the site's, so the key is taken and the signature
    // fails.
    QTest::newRow("another key") << manifest << manifest << 0
                                 << QString::fromLatin1(QByteArray(32, '\x01').toBase64())
                                 << "the signature does not match";
    // A text that is no base64 key and 31 bytes in base64 both give the same key error.
    QTest::newRow("key not base64") << manifest << manifest << 0 << "not a key!"
                                    << "the maker's key is not 32 bytes in base64";
    QTest::newRow("key too short")
        << manifest << manifest << 0 << QString::fromLatin1(QByteArray(31, '\x01').toBase64())
        << "the maker's key is not 32 bytes in base64";
}

void UpdateSignatureTest::signature() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signedMessage);
    QFETCH(int, signatureChange);
    QFETCH(QString, key);
    QFETCH(QString, error);
    // The site signs signedMessage, while verify is asked about message; the two differ only in
    // the changed-byte row.
    QByteArray signature = site.sign(signedMessage);
    QCOMPARE(signature.size(), UpdateSignature::signatureBytes);
    // chop(0) leaves the signature whole in every row but the cut one.
    signature.chop(signatureChange);
    QString found;
    QCOMPARE(
        UpdateSignature::verify(message, signature, key.isEmpty() ? site.publicKey : key, found),
        error.isEmpty());
    // On success found must still be empty, so verify may write no error when it passes.
    QCOMPARE(found, error);
}

// The default key of the settings is a well-formed key: a good signature under another key
// fails on the signature, not on the key.
void UpdateSignatureTest::thePinnedKeyIsAKey() {
    // site.sign signs with the site's key, not this default, so a well-formed default can only
    // give a mismatch, and a malformed one would give the key error instead.
    const SettingDef* setting = &OptionKey("updatekey").setting();
    QVERIFY(setting);
    QString error;
    QVERIFY(!UpdateSignature::verify("manifest", site.sign("manifest"),
                                     setting->defaultVariant().toString(), error));
    QCOMPARE(error, QStringLiteral("the signature does not match"));
}

void UpdateSignatureTest::fileAgainstItsManifest_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("hashed"); // what the manifest's hash is of
    QTest::addColumn<QString>("error");
    // "#!/bin/sh\n" is 10 bytes, so the program is 300010 bytes, the count the size messages below
    // name.
    const QByteArray program = "#!/bin/sh\n" + QByteArray(300000, 'x');
    QTest::newRow("the named file") << program << qint64(program.size()) << program << QString();
    QTest::newRow("empty file") << QByteArray() << qint64(0) << QByteArray() << QString();
    // The size stays the same and only the byte at index 5 changes, so only the hash can catch it.
    QTest::newRow("one byte changed")
        << QByteArray(program).replace(5, 1, "y") << qint64(program.size()) << program
        << "its SHA-256 is not the one its manifest names";
    // The long file's message names only the manifest's size, while the short file's gives both
    // counts, 300009 against 300010.
    QTest::newRow("one byte more") << program + 'x' << qint64(program.size()) << program
                                   << "it has more than the 300010 bytes its manifest names";
    QTest::newRow("one byte less") << program.chopped(1) << qint64(program.size()) << program
                                   << "it has 300009 bytes, its manifest names 300010";
}

void UpdateSignatureTest::fileAgainstItsManifest() {
    QFETCH(QByteArray, content);
    QFETCH(qint64, size);
    QFETCH(QByteArray, hashed);
    QFETCH(QString, error);
    // Every row writes the same file name; opening it write-only truncates it, so no bytes from an
    // earlier row remain.
    const QString path = writeFile(QStringLiteral("download"), content);
    QVERIFY(!path.isEmpty());
    QString found;
    // The hash passed is of the hashed column, so the changed-byte row checks the changed content
    // against the original's hash.
    QCOMPARE(UpdateSignature::fileMatches(
                 path, size, QCryptographicHash::hash(hashed, QCryptographicHash::Sha256), found),
             error.isEmpty());
    QCOMPARE(found, error);
}

// A link at the download's name is refused, even when what it points at is the named file.
void UpdateSignatureTest::aLinkIsNeverReadThrough() {
    // The target has exactly the 7 bytes and the hash the call names, so only the link itself can
    // cause the refusal.
    const QString target = writeFile(QStringLiteral("real"), "program");
    const QString link = folder.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(target, link));
    QString error;
    QVERIFY(!UpdateSignature::fileMatches(
        link, 7, QCryptographicHash::hash("program", QCryptographicHash::Sha256), error));
    QVERIFY(!error.isEmpty());
}

// The manifest the tool writes is the form the program reads, it names the file as it is, the
// file's name and its platform, and its signature, made over the signing context and the
// manifest, holds under the maker's key.
void UpdateSignatureTest::theToolWritesAManifestTheProgramReads() {
    // 200010 bytes, released as corvex-4.48 for arm64.
    const QByteArray program = "#!/bin/sh\n" + QByteArray(200000, 'z');
    const UpdateSite::Release release =
        site.release(QStringLiteral("corvex-4.48"), program, QStringLiteral("4.48"), true,
                     QStringLiteral("arm64"));
    QString error;
    // The signature holds over signedMessage of the manifest; the next line shows that the bare
    // manifest text is refused under the same key.
    QVERIFY2(UpdateSignature::verify(UpdateManifest::signedMessage(release.manifest),
                                     release.signature, site.publicKey, error),
             qPrintable(error));
    QVERIFY(!UpdateSignature::verify(release.manifest, release.signature, site.publicKey, error));
    const std::optional<UpdateManifest::Manifest> manifest =
        UpdateManifest::read(release.manifest, &error);
    QVERIFY2(manifest, qPrintable(error));
    QCOMPARE(manifest->program, QStringLiteral("corvex"));
    QCOMPARE(manifest->file, QStringLiteral("corvex-4.48"));
    QCOMPARE(manifest->platform, QStringLiteral("arm64"));
    QCOMPARE(manifest->version, QStringLiteral("4.48"));
    QCOMPARE(manifest->size, qint64(program.size()));
    QCOMPARE(manifest->sha256, QCryptographicHash::hash(program, QCryptographicHash::Sha256));
    // Writing the read manifest back gives the tool's bytes exactly, so program and tool agree on
    // field order and form.
    QCOMPARE(UpdateManifest::text(*manifest), release.manifest);
}

void UpdateSignatureTest::theToolRefusesWhatIsNoVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("fileName");
    const QString program = QStringLiteral("program");
    QTest::newRow("empty") << ""
                           << "x86_64" << program;
    QTest::newRow("a word") << "beta"
                            << "x86_64" << program;
    QTest::newRow("a dot at the end") << "4."
                                      << "x86_64" << program;
    QTest::newRow("two dots") << "4..48"
                              << "x86_64" << program;
    QTest::newRow("a sign") << "-4.48"
                            << "x86_64" << program;
    // A line break would add a line such as "size: 1" to the written manifest; the tool refuses
    // one in the version, the platform and the file name alike.
    QTest::newRow("a line break") << "4.48\nsize: 1"
                                  << "x86_64" << program;
    // One number of ten digits is refused even though the version is otherwise well formed.
    QTest::newRow("a number of ten digits") << "4.1234567890"
                                            << "x86_64" << program;
    // Nine dot-separated numbers are refused.
    QTest::newRow("nine numbers") << "1.2.3.4.5.6.7.8.9"
                                  << "x86_64" << program;
    // Names no program compares with its own: a release for them would never install.
    QTest::newRow("a platform by Debian's name") << "4.48"
                                                 << "amd64" << program;
    // An empty platform is refused like a platform the program does not know.
    QTest::newRow("no platform") << "4.48"
                                 << "" << program;
    QTest::newRow("a platform with a line") << "4.48"
                                            << "x86_64\nsize: 1" << program;
    QTest::newRow("a file name with a space") << "4.48"
                                              << "x86_64"
                                              << "corvex 4.48";
    QTest::newRow("a file name with a line") << "4.48"
                                             << "x86_64"
                                             << "corvex\nsize: 1";
}

void UpdateSignatureTest::theToolRefusesWhatIsNoVersion() {
    QFETCH(QString, version);
    QFETCH(QString, platform);
    QFETCH(QString, fileName);
    // The file gets the row's name, so a name with a space or a line break really exists on disk
    // when the tool is run.
    const QString program = writeFile(fileName, "program");
    QVERIFY(!program.isEmpty());
    // Many rows share the file name "program", so a manifest left by an earlier row is removed;
    // after that, the check below can only find one made by this run.
    QFile::remove(program + QStringLiteral(".manifest"));
    // Exit 1 is the tool's refusal; a timeout or a crash gives -1 and fails the compare.
    QCOMPARE(runTool({QStringLiteral("release"), site.keys.filePath(QStringLiteral("maker.key")),
                      program, version, platform}),
             1);
    // A refused release leaves no manifest behind.
    QVERIFY(!QFile::exists(program + QStringLiteral(".manifest")));
    QFile::remove(program);
}

// The tool's `sign` over a file whose bytes are a manifest makes no manifest signature; and it
// refuses a file that begins as the signed form of a manifest does.
void UpdateSignatureTest::aSignatureOfAFileNeverHoldsForAManifest() {
    const UpdateSite::Release release =
        site.release(QStringLiteral("corvex-4.48"), "program", QStringLiteral("4.48"));
    QVERIFY(UpdateManifest::read(release.manifest));
    // The bare manifest bytes signed as any message give a 64-byte signature that verify accepts
    // for those bytes.
    const QByteArray signature = site.sign(release.manifest);
    QCOMPARE(signature.size(), UpdateSignature::signatureBytes);
    QString error;
    QVERIFY(UpdateSignature::verify(release.manifest, signature, site.publicKey, error));
    // The same signature is refused over the signed form, so signing a file that happens to be a
    // manifest never yields a manifest signature.
    QVERIFY(!UpdateSignature::verify(UpdateManifest::signedMessage(release.manifest), signature,
                                     site.publicKey, error));
    QCOMPARE(error, QStringLiteral("the signature does not match"));

    // A file holding the signed form itself is written, to be handed to the tool's sign command.
    const QString file =
        writeFile(QStringLiteral("context"), UpdateManifest::signedMessage(release.manifest));
    QCOMPARE(
        runTool({QStringLiteral("sign"), site.keys.filePath(QStringLiteral("maker.key")), file}),
        1);
    QVERIFY(!QFile::exists(file + QStringLiteral(".sig")));
    // The site's own sign also gives nothing for the signed form.
    QVERIFY(site.sign(UpdateManifest::signedMessage(release.manifest)).isEmpty());
}

void UpdateSignatureTest::theToolNeverReplacesASecretKey() {
    const QString key = folder.filePath(QStringLiteral("maker.key"));
    QProcess tool;
    // keygen writes the secret key to the path and prints the public key in base64 on standard
    // output.
    tool.start(QStringLiteral(CORVEX_TOOL_CORVEX_SIGN), {QStringLiteral("keygen"), key});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray publicKey = tool.readAllStandardOutput().trimmed();
    QCOMPARE(QByteArray::fromBase64(publicKey).size(), UpdateSignature::publicKeyBytes);
    // The secret key file is readable and writable by its owner only.
    QVERIFY(QFileInfo(key).permissions() ==
            (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    QFile secret(key);
    QVERIFY(secret.open(QIODevice::ReadOnly));
    const QByteArray secretBytes = secret.readAll();

    // A second keygen on the same path must fail with a nonzero exit.
    tool.start(QStringLiteral(CORVEX_TOOL_CORVEX_SIGN), {QStringLiteral("keygen"), key});
    QVERIFY(tool.waitForFinished());
    QVERIFY(tool.exitCode() != 0);
    // The handle was opened before the second run; reading again from its start and comparing with
    // the saved bytes shows that the secret is unchanged.
    QVERIFY(secret.seek(0));
    QCOMPARE(secret.readAll(), secretBytes);
    // The public key can be had again from the secret one.
    tool.start(QStringLiteral(CORVEX_TOOL_CORVEX_SIGN), {QStringLiteral("public"), key});
    QVERIFY(tool.waitForFinished());
    // public must print, from the secret file, exactly what keygen printed.
    QCOMPARE(tool.readAllStandardOutput().trimmed(), publicKey);
}

QTEST_GUILESS_MAIN(UpdateSignatureTest)
#include "tst_updatesignature.moc"
