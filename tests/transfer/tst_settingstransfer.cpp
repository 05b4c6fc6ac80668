// Settings export and import on real files in temporary program folders, the download
// through the local test server (directly and through the recording proxy), and what the
// import state does to the lists and to the exit.
#include "CoreFixture.h"
#include "EventWait.h"
#include "FakeShellWindow.h"
#include "LocalHttpServer.h"
#include "RecordingHttpProxy.h"
#include "UpdateSite.h"
#include "common/ProgramFolder.h"
#include "contacts/AccountManager.h"
#include "contacts/ContactsFeature.h"
#include "contacts/PhoneBook.h"
#include "online/OnlineFeature.h"
#include "online/SelfUpdate.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"
#include "transfer/ImportedFile.h"
#include "transfer/SealedSettings.h"
#include "transfer/SettingsExport.h"
#include "transfer/SettingsImport.h"
#include "transfer/TransferFeature.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// Tests exporting settings to a file and importing them back, end to end. The helpers above the
// test class set up a computer's local settings in a CoreFixture, export them through
// SettingsExport to a chosen target, and hand the resulting bytes to SettingsImport. The import
// either downloads them from LocalHttpServer, directly or through RecordingHttpProxy, or reads
// them as a file written at SettingsImport::filePath(). pressOk() runs the event loop until the
// import dialog closes or a prompt appears, which is how downloads and key derivations that finish
// later are awaited. The final tests follow the import state through program exit, a self-update
// restart and the next start. Registering SealedSettings::Error as a metatype lets it serve as a
// QTest data column.
Q_DECLARE_METATYPE(SealedSettings::Error)

namespace {

// The export password used throughout. The wrong-password rows differ from it only in letter case
// or in the last character, so its exact spelling matters.
const QString exportPassword = QStringLiteral("Tr4nsfer!");
// A URL path that LocalHttpServer routes, not a path on disk.
const QString filePath = QStringLiteral("/settings/corvex.htm");

// The accounts and phone book of the computer the settings come from.
const QList<std::pair<QString, QString>> sourceAccounts = {
    // Names long enough not to stand in a sealed file's random bytes by chance.
    {QStringLiteral("ana.popescu"), QStringLiteral("parola-ana")},
    {QStringLiteral("dan.ionescu"), QStringLiteral("ş-cu-diacritice")},
};
// Entries are in the stored "name | number" form. After an import they are compared with the phone
// book's entries as they stand.
const QStringList sourcePhoneBook = {QStringLiteral("Ion | 0722111111"),
                                     QStringLiteral("Maria | 0744222222")};

// Returns an empty array when the file cannot be opened. A comparison against expected bytes then
// fails instead of aborting, and a wait loop can poll for a file that does not exist yet.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate replaces any earlier content. A failed QVERIFY returns from this helper only: QtTest
// records the failure, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

SettingsImport& importer(CoreFixture& fixture) {
    return fixture.core->transfer->importer();
}

SettingsExport& exporter(CoreFixture& fixture) {
    return fixture.core->transfer->exporter();
}

AccountManager& myx(CoreFixture& fixture) {
    return fixture.core->contacts->myxManager();
}

QStringList myxNames(CoreFixture& fixture) {
    return myx(fixture).names();
}

// The MyX passwords as a send would use them.
QStringList myxPasswords(CoreFixture& fixture) {
    // Decodes each stored value with this fixture's codec as a MyX list entry. After an import
    // this shows whether the re-encoded passwords decode with this computer's key.
    QStringList plain;
    for (const StoredList::Entry& entry : myx(fixture).entries())
        plain.append(
            fixture.core->codec.plainText(PasswordCodec::StoredField::MyxListEntry, entry.value));
    return plain;
}

// The local settings of a computer: its MyX accounts (encoded with its own key), its phone
// book, current accounts, a Zapp list and a few options, read as at start.
void startWith(CoreFixture& fixture, const QList<std::pair<QString, QString>>& accounts,
               const QStringList& phoneBook, int language) {
    // The codec belongs to this fixture, so every encoded value written below decodes only with
    // this fixture's key.
    const PasswordCodec& codec = fixture.core->codec;
    // Writes straight into the settings file and only afterwards asks the core to read it, the way
    // a start would.
    QVERIFY(IniDocument::update(SettingsStore::path(), [&](IniDocument& settings) {
        QStringList lines;
        // One line per account, joining the name and its encoded password.
        for (const auto& [name, password] : accounts)
            lines.append(StoredList::join(name, *codec.Encode(password)));
        StoredList::write(settings, QStringLiteral("Myx"), lines);
        StoredList::write(settings, PhoneBook::section, phoneBook);
        StoredList::write(settings, QStringLiteral("Zapp"),
                          {StoredList::join(QStringLiteral("zuser"), *codec.Encode("zsecret"))});
        StoredList::write(settings, QStringLiteral("AutoText"), {QStringLiteral("Hi | Hello")});
        settings.writeString(QStringLiteral("User"), QStringLiteral("nameutilz"),
                             QStringLiteral("zuser"));
        settings.writeString(QStringLiteral("User"), QStringLiteral("s32"),
                             *codec.Encode("zsecret"));
        // The language index. Tests use 0 and 1, which the language rows name English and
        // Romanian.
        settings.writeInt(QStringLiteral("Options"), QStringLiteral("radiogroup1"), language);
        settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox12"), false);
    }));
    // The core sees nothing written above until this call.
    fixture.core->readSettings();
}

// Exports the settings of a computer set up by startWith() and returns the file's bytes: the
// plain copy, or the sealed one (its key derived at the least cost, for speed, unless asked).
QByteArray exportedSettings(const QString& password = exportPassword, bool sealed = false,
                            const SealedSettings::Cost& cost = SealedSettings::leastCost) {
    // A separate fixture plays the source computer. It lives only for this call, and every caller
    // makes its own fixture after this returns.
    CoreFixture source;
    startWith(source, sourceAccounts, sourcePhoneBook, 1);
    // Changed in memory only, after the settings were read. The exported file shows it only if the
    // export first writes the current settings to the local file.
    source.options().setValue("checkbox17", true);
    const QString target = source.home.filePath(QStringLiteral("upload/corvex.htm"));
    // The upload folder must exist; a missing folder makes the export fail, as a row of
    // exportThatCannotBeWritten shows.
    QDir(source.home.path()).mkpath(QStringLiteral("upload"));
    // The chooser replaces the file dialog. It returns the fixed target whatever name the export
    // proposes.
    source.core->transfer->setTargetChooser([&target](const QString&) { return target; });
    exporter(source).setPasswordBox(password);
    exporter(source).setSealedBox(sealed);
    exporter(source).setSealCost(cost);
    // A failed export yields an empty array, which callers check before using the bytes.
    if (!exporter(source).Button45Click()) return {};
    return fileBytes(target);
}

// A file of `sections` sections, the first the password's, in the sealed form when asked.
QByteArray fileOfSections(int sections, bool sealed) {
    // Counts sections as the settings reader would. [Export] and [Options] make two, and the loop
    // adds [s2] up to [s(sections-1)]. For sections = 4 that gives [Export], [Options], [s2] and
    // [s3]. radiogroup1=1 lets an accepted file show itself as a changed language.
    QByteArray bytes = "[Export]\ngenpas=" + PasswordCodec().Encode3(exportPassword)->toLatin1() +
                       "\n[Options]\nradiogroup1=1\n";
    for (int n = 2; n < sections; ++n)
        bytes += "[s" + QByteArray::number(n) + "]\n";
    // Sealed at the least cost, so opening the file in a test takes little time.
    return sealed ? SealedSettings::seal(bytes, exportPassword, SealedSettings::leastCost) : bytes;
}

// Presses "OK" and runs the events until the dialog closed or said why not.
void pressOk(CoreFixture& fixture) {
    // The spy is made before OK because the dialog may ask to close inside the call itself.
    QSignalSpy closed(&importer(fixture), &SettingsImport::closeRequested);
    // Prompts already shown are counted first, so only a new one ends the wait.
    const qsizetype said = fixture.prompt.everything().size();
    importer(fixture).OK();
    QVERIFY(runEventsUntil(
        [&] { return closed.size() > 0 || fixture.prompt.everything().size() > said; }, 15000));
    // Once the wait has ended, no download may still be in progress.
    QVERIFY(!importer(fixture).downloading());
}

// A hand-made import file in the program folder, protected by `password`.
void placeImportFile(CoreFixture& fixture, const std::function<void(IniDocument&)>& fill,
                     const QString& password) {
    // A null password writes no genpas at all, which the no-password rows rely on. An empty string
    // would still write an encoded value.
    IniDocument file;
    if (!password.isNull())
        file.writeString(SettingsExport::exportSection, SettingsExport::passwordKey,
                         *fixture.core->codec.Encode3(password));
    // Runs after the password is written, so fill can add to the export section or overwrite
    // genpas.
    fill(file);
    // The file goes where the import reads it when the URL box is empty.
    QVERIFY(file.save(SettingsImport::filePath()));
}

} // namespace

// QtTest runs the private slots in declaration order, and each _data slot supplies rows to the
// slot of the same name. The groups cover the export, the import by download or placed file, and
// then exit and the next start.
class SettingsTransferTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportNeedsAPassword();
    void exportedFile();
    void exportCancelledKeepsThePasswordOnly();
    void exportThatCannotBeWritten_data();
    void exportThatCannotBeWritten();
    void plainCopyIsTheLocalFileWithTheMyxListReEncoded();
    void sealedCopyHoldsThePlainCopy();

    void roundTripThroughTheServer_data();
    void roundTripThroughTheServer();
    void wrongPasswordChangesNothing_data();
    void wrongPasswordChangesNothing();
    void changedSealedFileChangesNothing_data();
    void changedSealedFileChangesNothing();
    void costlierFileThanTheProgramWritesIsRefusedAtOnce_data();
    void costlierFileThanTheProgramWritesIsRefusedAtOnce();
    void sealedFileOpensAfterOkReturned();
    void cancelDuringTheOpeningImportsNothing();
    void fileUnlikeAnySettingsFileIsRefused_data();
    void fileUnlikeAnySettingsFileIsRefused();
    void downloadOfMillionsOfSectionsIsRefused();
    void failedDownloadKeepsTheLocalCopy_data();
    void failedDownloadKeepsTheLocalCopy();
    void proxyPortThatIsNoNumberStopsBeforeTheDownload();
    void emptyUrlTakesTheFilePlacedByHand();
    void importedSettingsAndTheirDefaults_data();
    void importedSettingsAndTheirDefaults();
    void fileWithoutPasswordIsRefused_data();
    void fileWithoutPasswordIsRefused();
    void secondImportTakesTheNewPassword();
    void plainHttpIsWarnedAbout_data();
    void plainHttpIsWarnedAbout();

    void temporaryImportWritesNothingAtExit();
    void temporaryImportStillStartsAWaitingUpdate();
    void lastingImportWritesTheSettingsButNotTheLists();
};

// No password is typed: the export must stop before asking for a target and before touching the
// local settings file.
void SettingsTransferTest::exportNeedsAPassword() {
    CoreFixture fixture;
    startWith(fixture, sourceAccounts, sourcePhoneBook, 0);
    const QByteArray before = fileBytes(SettingsStore::path());
    bool asked = false;
    // The chooser only records that it was called and cancels if it is.
    fixture.core->transfer->setTargetChooser([&asked](const QString&) {
        asked = true;
        return QString();
    });
    QVERIFY(!exporter(fixture).Button45Click());
    QCOMPARE(fixture.prompt.messages, QStringList{QStringLiteral("Please type in a password...")});
    QVERIFY(!asked);
    // The local file is byte for byte as startWith left it. An export that got further would have
    // stored genpas there.
    QCOMPARE(fileBytes(SettingsStore::path()), before);
}

// A successful export: the proposed name, its message, what reached the local file, what the
// exported file keeps and drops, and the file's permissions.
void SettingsTransferTest::exportedFile() {
    CoreFixture fixture;
    startWith(fixture, sourceAccounts, sourcePhoneBook, 1);
    // In memory only, so the check on the local file below shows that the export saved the current
    // settings before copying.
    fixture.options().setValue("checkbox17", true);
    QString proposed;
    const QString target = fixture.home.filePath(QStringLiteral("out.htm"));
    fixture.core->transfer->setTargetChooser([&](const QString& name) {
        proposed = name;
        return target;
    });
    exporter(fixture).setPasswordBox(exportPassword);
    QVERIFY(exporter(fixture).Button45Click());
    // The name offered to the file dialog, whatever the target finally is.
    QCOMPARE(proposed, QStringLiteral("corvex.htm"));
    QCOMPARE(fixture.prompt.messages, QStringList{QStringLiteral("File exported succesfully...")});
    QVERIFY(fixture.prompt.errors.isEmpty());

    const IniDocument local = IniDocument::load(SettingsStore::path());
    const IniDocument exported = IniDocument::load(target);
    const PasswordCodec& codec = fixture.core->codec;
    // The settings as they stood, and the password, reached the local file first.
    QVERIFY(local.readBool("Options", "checkbox17", false));
    // The local file stores the export password encoded. Decode2 on this fixture's codec recovers
    // it.
    QCOMPARE(codec.Decode2(local.readString("Export", "genpas")), exportPassword);
    QCOMPARE(exported.readString("Export", "genpas"), local.readString("Export", "genpas"));
    // Secrets the import never reads stay home.
    for (const QString& section : {QStringLiteral("User"), QStringLiteral("Zapp")}) {
        QVERIFY(local.hasSection(section));
        QVERIFY2(!exported.hasSection(section), qPrintable(section));
    }
    // The rest is the local file as it is.
    for (const QString& section : {QStringLiteral("Options"), QStringLiteral("Network"),
                                   QStringLiteral("Phonebook"), QStringLiteral("AutoText")}) {
        QCOMPARE(exported.keys(section), local.keys(section));
        for (const QString& key : local.keys(section))
            QCOMPARE(exported.readString(section, key), local.readString(section, key));
    }
    // The MyX passwords under the export password's key: any computer can read them with it.
    const QStringList lines = StoredList::read(exported, QStringLiteral("Myx"));
    QCOMPARE(lines.size(), sourceAccounts.size());
    // A fresh codec that knows only the export password stands for another computer.
    PasswordCodec elsewhere;
    elsewhere.setImportPassword(exportPassword);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const StoredList::Entry entry = StoredList::split(lines[n]);
        QCOMPARE(entry.name, sourceAccounts[n].first);
        QCOMPARE(elsewhere.Decode(entry.value), sourceAccounts[n].second);
        // The stored value differs from the local one, so the MyX entry was re-encoded rather than
        // copied.
        QVERIFY(entry.value != StoredList::split(StoredList::read(local, "Myx")[n]).value);
    }
    // Only the owner may read or write the file. In Qt the User flags are the owner's on Unix, so
    // both pairs appear.
    QCOMPARE(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// The chooser returns an empty path, which cancels. By then the password has already been stored,
// but no file was written.
void SettingsTransferTest::exportCancelledKeepsThePasswordOnly() {
    CoreFixture fixture;
    startWith(fixture, sourceAccounts, sourcePhoneBook, 0);
    fixture.core->transfer->setTargetChooser([](const QString&) { return QString(); });
    exporter(fixture).setPasswordBox(exportPassword);
    QVERIFY(!exporter(fixture).Button45Click());
    QVERIFY(fixture.prompt.everything().isEmpty());
    // The password reached the local file before the target was asked for.
    QCOMPARE(fixture.core->codec.Decode2(
                 IniDocument::load(SettingsStore::path()).readString("Export", "genpas")),
             exportPassword);
    // No .htm file was made anywhere in the program folder.
    QCOMPARE(QDir(fixture.home.path()).entryList({QStringLiteral("*.htm")}), QStringList());
}

void SettingsTransferTest::exportThatCannotBeWritten_data() {
    // Each target is a path inside the fixture's program folder. The error column is a part of the
    // expected error text.
    QTest::addColumn<QString>("target"); // in the program folder
    QTest::addColumn<QString>("error");
    QTest::newRow("a folder") << "folder"
                              << "Unable to write to";
    QTest::newRow("a missing folder") << "missing/corvex.htm"
                                      << "Unable to write to";
    QTest::newRow("the settings file") << "corvex.ini"
                                       << "over the settings file itself";
}

// Each target must fail, and report one error naming the reason.
void SettingsTransferTest::exportThatCannotBeWritten() {
    QFETCH(QString, target);
    QFETCH(QString, error);
    CoreFixture fixture;
    startWith(fixture, sourceAccounts, sourcePhoneBook, 0);
    // Makes "folder" exist as a directory, so writing a file there fails.
    QDir(fixture.home.path()).mkpath(QStringLiteral("folder"));
    const QString path = fixture.home.filePath(target);
    fixture.core->transfer->setTargetChooser([&path](const QString&) { return path; });
    exporter(fixture).setPasswordBox(exportPassword);
    // The export returns false and shows no success message.
    QVERIFY(!exporter(fixture).Button45Click());
    QVERIFY(fixture.prompt.messages.isEmpty());
    QCOMPARE(fixture.prompt.errors.size(), 1);
    QVERIFY2(fixture.prompt.errors[0].contains(error), qPrintable(fixture.prompt.errors[0]));
    // The local file still holds everything.
    QVERIFY(IniDocument::load(SettingsStore::path()).hasSection(QStringLiteral("User")));
}

// The plain copy must equal the local file with two sections erased and the MyX list re-encoded
// under the export password, byte for byte.
void SettingsTransferTest::plainCopyIsTheLocalFileWithTheMyxListReEncoded() {
    CoreFixture fixture;
    startWith(fixture, sourceAccounts, sourcePhoneBook, 1);
    const QString target = fixture.home.filePath(QStringLiteral("out.htm"));
    fixture.core->transfer->setTargetChooser([&target](const QString&) { return target; });
    exporter(fixture).setPasswordBox(exportPassword);
    // The plain copy is the default, and a change of mind leaves it so.
    QVERIFY(!exporter(fixture).sealedBox());
    exporter(fixture).setSealedBox(true);
    exporter(fixture).setSealedBox(false);
    QVERIFY(exporter(fixture).Button45Click());

    // What every copy of the program reads: corvex.ini as it stood, byte for byte, without
    // "User" and "Zapp", its MyX list under the export key.
    IniDocument expected = IniDocument::load(SettingsStore::path());
    expected.eraseSection(QStringLiteral("User"));
    expected.eraseSection(QStringLiteral("Zapp"));
    PasswordCodec exporting;
    // The same export key a copy of the program derives from the password.
    exporting.setExportPassword(exportPassword);
    QStringList lines;
    for (const auto& [name, password] : sourceAccounts)
        lines.append(StoredList::join(name, *exporting.Encode2(password)));
    StoredList::write(expected, QStringLiteral("Myx"), lines);
    // Only holds if Encode2 gives the same output for the same input, and if the export writes the
    // file in IniDocument's own layout.
    QCOMPARE(fileBytes(target), expected.toBytes());
}

void SettingsTransferTest::sealedCopyHoldsThePlainCopy() {
    CoreFixture fixture;
    startWith(fixture, sourceAccounts, sourcePhoneBook, 1);
    // Captured by reference, so the two exports below each land at the path set just before them.
    QString target;
    fixture.core->transfer->setTargetChooser([&target](const QString&) { return target; });
    exporter(fixture).setPasswordBox(exportPassword);
    target = fixture.home.filePath(QStringLiteral("plain.htm"));
    QVERIFY(exporter(fixture).Button45Click());
    // At the cost the program writes.
    exporter(fixture).setSealedBox(true);
    target = fixture.home.filePath(QStringLiteral("sealed.htm"));
    // A second export from the same dialog, now with sealing on.
    QVERIFY(exporter(fixture).Button45Click());
    QVERIFY(fixture.prompt.errors.isEmpty());

    const QByteArray sealed = fileBytes(target);
    // The sealed file starts with its format line and the key derivation parameters at the
    // program's default cost.
    QVERIFY(sealed.startsWith("CORVEX-SEALED-SETTINGS 1\nargon2id13 3 268435456\n"));
    const SealedSettings::Opened opened = SealedSettings::open(sealed, exportPassword);
    QCOMPARE(opened.error, SealedSettings::Error::None);
    // Opening the sealed copy yields exactly the plain copy made just before.
    QCOMPARE(opened.contents, fileBytes(fixture.home.filePath(QStringLiteral("plain.htm"))));
    QCOMPARE(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void SettingsTransferTest::roundTripThroughTheServer_data() {
    // Covers each combination of download route and file form.
    QTest::addColumn<bool>("throughProxy");
    QTest::addColumn<bool>("sealed");
    QTest::newRow("direct") << false << false;
    QTest::newRow("through the proxy") << true << false;
    QTest::newRow("sealed, direct") << false << true;
    QTest::newRow("sealed, through the proxy") << true << true;
}

void SettingsTransferTest::roundTripThroughTheServer() {
    QFETCH(bool, throughProxy);
    QFETCH(bool, sealed);
    const QByteArray exported = exportedSettings(exportPassword, sealed);
    QVERIFY(!exported.isEmpty());
    // isSealed tells the two forms apart from the bytes alone.
    QCOMPARE(SealedSettings::isSealed(exported), sealed);
    // Sealed, the file tells nothing of what it holds.
    if (sealed)
        for (const QString& clear : {QStringLiteral("genpas"), QStringLiteral("Phonebook"),
                                     sourcePhoneBook[0], sourceAccounts[0].first})
            QVERIFY2(!exported.contains(clear.toUtf8()), qPrintable(clear));
    LocalHttpServer server;
    QVERIFY(server.start());
    // The server answers with the exported bytes as an HTML page.
    server.route(filePath,
                 [&exported](const HttpRequest&) { return HttpResponse::html(exported); });
    // Started in every row, so the direct rows can also check that it saw no request.
    RecordingHttpProxy proxy;
    QVERIFY(proxy.start());

    CoreFixture fixture;
    // The importing computer has its own account and phone book, which the import must replace in
    // memory.
    startWith(fixture, {{QStringLiteral("local"), QStringLiteral("localpass")}},
              {QStringLiteral("Vecin | 0233")}, 0);
    if (throughProxy) {
        // Proxy settings are read by the download, so setting them here routes it through the
        // proxy.
        fixture.options().setValue("proxyserver", QStringLiteral("127.0.0.1"));
        fixture.options().setValue("proxyport", QString::number(proxy.port()));
    }
    // Kept to check that importing writes nothing to the local settings file.
    const QByteArray localBefore = fileBytes(SettingsStore::path());
    QSignalSpy closed(&importer(fixture), &SettingsImport::closeRequested);
    importer(fixture).setUrlBox(server.url(filePath).toString());
    importer(fixture).setPasswordBox(exportPassword);
    pressOk(fixture);

    QCOMPARE(fixture.prompt.everything(), QStringList());
    QCOMPARE(closed.size(), 1);
    // The download is saved as received; a sealed file stays sealed on disk.
    QCOMPARE(fileBytes(SettingsImport::filePath()), exported);
    // Exactly one request, so the download does not retry or fetch twice.
    QCOMPARE(server.requestsFor(filePath).size(), 1);
    const HttpRequest request = server.requestsFor(filePath)[0];
    // The download sends these exact header values.
    QCOMPARE(request.header("accept"), QByteArray("text/html, */*"));
    QCOMPARE(request.header("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(proxy.requests().size(), throughProxy ? 1 : 0);
    // Through a proxy the request carries the full URL as its target.
    if (throughProxy) QCOMPARE(proxy.requests()[0].target, server.url(filePath).toEncoded());

    // The lists of the other computer, with passwords that work here.
    QStringList names;
    QStringList passwords;
    // Expected lists in the source computer's order.
    for (const auto& [name, password] : sourceAccounts) {
        names.append(name);
        passwords.append(password);
    }
    QCOMPARE(myxNames(fixture), names);
    // Passwords encoded with the source computer's key decode with this one's, as a send would use
    // them.
    QCOMPARE(myxPasswords(fixture), passwords);
    QCOMPARE(fixture.core->contacts->phoneBook().entries(), sourcePhoneBook);
    // Its settings.
    QCOMPARE(fixture.options().number("radiogroup1"), 1);
    QVERIFY(fixture.options().flag("checkbox17"));
    // Imported settings in force: the lists cannot change.
    QVERIFY(importer(fixture).importedSettingsInForce());
    QVERIFY(!importer(fixture).temporaryImportInForce());
    // Even with both boxes filled, adding and saving stay disabled while imported settings are in
    // force.
    myx(fixture).setUserNameBox(QStringLiteral("new"));
    myx(fixture).setPasswordBox(QStringLiteral("pw"));
    QVERIFY(!myx(fixture).addEnabled());
    QVERIFY(!myx(fixture).saveEnabled());
    QVERIFY(!fixture.core->contacts->phoneBook().listCommandsEnabled());
    QVERIFY(
        fixture.core->trace.lines().contains(QStringLiteral("all settings loaded succesfully")));
    // Nothing of it reached the local settings file yet.
    QCOMPARE(fileBytes(SettingsStore::path()), localBefore);
}

void SettingsTransferTest::wrongPasswordChangesNothing_data() {
    // Each wrong password is tried against both the plain and the sealed form.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sealed");
    for (const bool sealed : {false, true}) {
        const char* form = sealed ? "sealed, " : "plain, ";
        QTest::addRow("%sanother password", form) << "something else" << sealed;
        // Only the letter case differs from the export password.
        QTest::addRow("%sother letter case", form) << "tr4nsfer!" << sealed;
        // Same length, only the last character differs.
        QTest::addRow("%ssame length", form) << "Tr4nsfer?" << sealed;
        QTest::addRow("%sempty", form) << "" << sealed;
    }
}

// A wrong password leaves every list and option as it was and puts no import in force, temporary
// or lasting.
void SettingsTransferTest::wrongPasswordChangesNothing() {
    QFETCH(QString, typed);
    QFETCH(bool, sealed);
    const QByteArray exported = exportedSettings(exportPassword, sealed);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(filePath,
                 [&exported](const HttpRequest&) { return HttpResponse::html(exported); });

    CoreFixture fixture;
    startWith(fixture, {{QStringLiteral("local"), QStringLiteral("localpass")}},
              {QStringLiteral("Vecin | 0233")}, 0);
    QSignalSpy closed(&importer(fixture), &SettingsImport::closeRequested);
    importer(fixture).setUrlBox(server.url(filePath).toString());
    importer(fixture).setPasswordBox(typed);
    // Temporary is asked for, yet refused, so neither import flag may be set.
    importer(fixture).setTemporaryBox(true);
    pressOk(fixture);

    // The plain form shows the password message; the sealed form reports that the file could not
    // be opened.
    QCOMPARE(fixture.prompt.messages,
             QStringList{sealed
                             ? SealedSettings::errorText(SealedSettings::Error::NotOpened).english
                             : QStringLiteral("Supplied password is incorrect...")});
    // The dialog closes even after a refusal.
    QCOMPARE(closed.size(), 1);
    QVERIFY(!importer(fixture).importedSettingsInForce());
    QVERIFY(!importer(fixture).temporaryImportInForce());
    QCOMPARE(myxNames(fixture), QStringList{QStringLiteral("local")});
    QCOMPARE(myxPasswords(fixture), QStringList{QStringLiteral("localpass")});
    QCOMPARE(fixture.core->contacts->phoneBook().entries(),
             QStringList{QStringLiteral("Vecin | 0233")});
    QCOMPARE(fixture.options().number("radiogroup1"), 0);
    // The local list can still be saved, since no import is in force.
    QVERIFY(myx(fixture).saveEnabled());
}

void SettingsTransferTest::changedSealedFileChangesNothing_data() {
    // Each change is made to a sealed export at the least cost. The error column is what opening
    // it must report.
    QTest::addColumn<QString>("change");
    QTest::addColumn<SealedSettings::Error>("error");
    QTest::newRow("a ciphertext character") << "ciphertext" << SealedSettings::Error::NotOpened;
    // A different but accepted cost gives the same error as a wrong password.
    QTest::newRow("another cost") << "cost" << SealedSettings::Error::NotOpened;
    QTest::newRow("cut short") << "cut" << SealedSettings::Error::Malformed;
    QTest::newRow("a later version") << "version" << SealedSettings::Error::NewerVersion;
    QTest::newRow("a cost beyond what is read") << "costly" << SealedSettings::Error::TooCostly;
    QTest::newRow("one pass more than the program writes")
        << "a pass more" << SealedSettings::Error::TooCostly;
    // The same numbers written otherwise fail to open, so the header counts byte for byte, not by
    // its parsed values.
    QTest::newRow("the same cost written otherwise")
        << "leading zero" << SealedSettings::Error::NotOpened;
    QTest::newRow("a blank more in the header") << "blank" << SealedSettings::Error::NotOpened;
}

// Changes one part of a sealed file and checks that the import reports the expected error and
// changes nothing.
void SettingsTransferTest::changedSealedFileChangesNothing() {
    QFETCH(QString, change);
    QFETCH(SealedSettings::Error, error);
    QByteArray file = exportedSettings(exportPassword, true);
    // Finds the nonce line, which comes just before the ciphertext.
    const qsizetype ciphertext = file.indexOf("\nnonce ");
    QVERIFY(ciphertext > 0);
    // Start of the line after the nonce line. If the nonce line began at index 60 and ended with a
    // newline at 100, firstLine would be 101, and the character at 106 is the one changed.
    const qsizetype firstLine = file.indexOf('\n', ciphertext + 1) + 1;
    if (change == "ciphertext")
        file[firstLine + 5] = file[firstLine + 5] == 'A' ? 'B' : 'A';
    else if (change == "cost")
        file.replace("argon2id13 1 8192", "argon2id13 2 8192");
    else if (change == "cut")
        file.truncate(firstLine + 3);
    else if (change == "version")
        file.replace("CORVEX-SEALED-SETTINGS 1", "CORVEX-SEALED-SETTINGS 2");
    else if (change == "costly")
        file.replace("argon2id13 1 8192", "argon2id13 1 4294967296");
    else if (change == "a pass more")
        file.replace("argon2id13 1 8192", "argon2id13 4 268435456");
    else if (change == "leading zero")
        file.replace("argon2id13 1 8192", "argon2id13 01 8192");
    else if (change == "blank")
        file.replace("argon2id13 1 8192", "argon2id13 1 8192 ");

    CoreFixture fixture;
    startWith(fixture, {{QStringLiteral("local"), QStringLiteral("localpass")}},
              {QStringLiteral("Vecin | 0233")}, 0);
    // The URL box stays empty, so the import reads the file written here.
    writeFile(SettingsImport::filePath(), file);
    importer(fixture).setPasswordBox(exportPassword);
    pressOk(fixture);
    QCOMPARE(fixture.prompt.messages, QStringList{SealedSettings::errorText(error).english});
    QVERIFY(!importer(fixture).importedSettingsInForce());
    QCOMPARE(myxNames(fixture), QStringList{QStringLiteral("local")});
    QCOMPARE(fixture.core->contacts->phoneBook().entries(),
             QStringList{QStringLiteral("Vecin | 0233")});
    // The language is still the local one.
    QCOMPARE(fixture.options().number("radiogroup1"), 0);
}

void SettingsTransferTest::costlierFileThanTheProgramWritesIsRefusedAtOnce_data() {
    // Runs once for each language, to check that the refusal is shown in the language in force.
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Romanian") << 1;
}

// Refused before any key is derived: the refusal is said before "OK" returns, and nothing
// is left running.
void SettingsTransferTest::costlierFileThanTheProgramWritesIsRefusedAtOnce() {
    QFETCH(int, language);
    QByteArray file = exportedSettings(exportPassword, true);
    // The export was sealed at the least cost; this checks that the replacement below finds its
    // header.
    QVERIFY(file.contains("\nargon2id13 1 8192\n"));
    // Makes the stated cost larger than the program writes.
    file.replace("argon2id13 1 8192", "argon2id13 4 536870912");
    CoreFixture fixture;
    startWith(fixture, {}, {}, language);
    writeFile(SettingsImport::filePath(), file);
    QSignalSpy closed(&importer(fixture), &SettingsImport::closeRequested);
    QSignalSpy busy(&importer(fixture), &SettingsImport::busyChanged);
    importer(fixture).setPasswordBox(exportPassword);
    importer(fixture).OK();
    const TextPair refusal = SealedSettings::errorText(SealedSettings::Error::TooCostly);
    // Shown while OK runs, without pressOk or any event loop.
    QCOMPARE(fixture.prompt.messages, QStringList{refusal.in(Language(language))});
    QVERIFY(!fixture.prompt.messages[0].isEmpty());
    // The two texts differ, so the language rows check something.
    QVERIFY(refusal.english != refusal.romanian);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!importer(fixture).busy());
    // The busy state never changed, so no key derivation started.
    QCOMPARE(busy.size(), 0);
    QVERIFY(!importer(fixture).importedSettingsInForce());
}

// The key of a file sealed at the program's own cost is derived while the event loop runs:
// "OK" returns at once, saying it works; a timer fires meanwhile; a second "OK" starts
// nothing; the import completes on its own.
void SettingsTransferTest::sealedFileOpensAfterOkReturned() {
    // Sealed at the program's own cost, so the key derivation runs long enough to be seen.
    const QByteArray file = exportedSettings(exportPassword, true, SealedSettings::defaultCost);
    QVERIFY(file.contains("\nargon2id13 3 268435456\n"));

    CoreFixture fixture;
    startWith(fixture, {}, {}, 0);
    writeFile(SettingsImport::filePath(), file);
    QSignalSpy closed(&importer(fixture), &SettingsImport::closeRequested);
    QSignalSpy busy(&importer(fixture), &SettingsImport::busyChanged);
    importer(fixture).setPasswordBox(exportPassword);
    bool openingWhenTimerFired = false;
    // A zero-delay timer can only fire once the event loop runs. If it sees opening() true, OK
    // returned before the derivation finished.
    QTimer::singleShot(0, &importer(fixture),
                       [&] { openingWhenTimerFired = importer(fixture).opening(); });
    importer(fixture).OK();
    QVERIFY(importer(fixture).opening());
    // While the key is derived the dialog shows the wait caption.
    QCOMPARE(importer(fixture).caption(), SettingsImport::waitCaption());
    QCOMPARE(busy.size(), 1);
    QCOMPARE(busy[0][0].toBool(), true);
    QVERIFY(!importer(fixture).importedSettingsInForce());

    // A second press while opening must not start another derivation; the busy spy stays at one.
    importer(fixture).OK();
    QCOMPARE(busy.size(), 1);
    // Longer timeout than pressOk's, for the default cost.
    QVERIFY(runEventsUntil([&] { return closed.size() > 0; }, 30000));
    QVERIFY(openingWhenTimerFired);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy[1][0].toBool(), false);
    QVERIFY(fixture.prompt.everything().isEmpty());
    QVERIFY(importer(fixture).importedSettingsInForce());
    QCOMPARE(importer(fixture).caption(), SettingsImport::importCaption());
    // The second account's password has a non-ASCII character, and it survives sealing and
    // decoding.
    QCOMPARE(myxPasswords(fixture)[1], sourceAccounts[1].second);
    // Nothing more arrives from the second press.
    runEventsFor(100);
    QCOMPARE(closed.size(), 1);
    QVERIFY(fixture.prompt.everything().isEmpty());
}

// "Cancel" while the key is derived: the dialog closes, the result is dropped, and a new
// "OK" opens the file again, with the password typed then.
void SettingsTransferTest::cancelDuringTheOpeningImportsNothing() {
    const QByteArray file = exportedSettings(exportPassword, true);
    CoreFixture fixture;
    startWith(fixture, {}, {}, 0);
    writeFile(SettingsImport::filePath(), file);
    QSignalSpy closed(&importer(fixture), &SettingsImport::closeRequested);
    // The first opening is started with a wrong password. Its result, dropped on Cancel, would
    // otherwise be an error message.
    importer(fixture).setPasswordBox(QStringLiteral("wrong"));
    importer(fixture).OK();
    QVERIFY(importer(fixture).opening());
    // Cancel closes the dialog at once, without waiting for the derivation.
    importer(fixture).Cancel();
    QCOMPARE(closed.size(), 1);
    QVERIFY(!importer(fixture).busy());
    // The caption is back to the import caption, not the wait caption.
    QCOMPARE(importer(fixture).caption(), SettingsImport::importCaption());

    importer(fixture).setPasswordBox(exportPassword);
    importer(fixture).OK();
    // Waits for the second close, the one that follows the opening with the right password.
    QVERIFY(runEventsUntil([&] { return closed.size() > 1; }, 15000));
    // A little longer, so any late report from the dropped opening would be caught.
    runEventsFor(50);
    // The dropped opening, with the wrong password, said nothing.
    QVERIFY(fixture.prompt.everything().isEmpty());
    QCOMPARE(closed.size(), 2);
    QVERIFY(importer(fixture).importedSettingsInForce());
}

void SettingsTransferTest::fileUnlikeAnySettingsFileIsRefused_data() {
    // Each row is a file to import and the refusal it must cause.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("refusal"); // empty: imported
    const int most = ImportedFile::maxSections;
    // Text naming one section over the limit, the count every too-many row holds.
    const QString tooMany = ImportedFile::tooManySectionsText(most + 1).english;
    QTest::newRow("as many sections as a settings file may hold")
        << fileOfSections(most, false) << QString();
    QTest::newRow("one section more") << fileOfSections(most + 1, false) << tooMany;
    QTest::newRow("sealed, as many sections as may be") << fileOfSections(most, true) << QString();
    QTest::newRow("sealed, one section more") << fileOfSections(most + 1, true) << tooMany;
    // The too-many file again as UTF-16 code units after a byte order mark, so the section count
    // must hold whatever the encoding.
    QTest::newRow("sections in UTF-16") << [] {
        const QString text = QString::fromLatin1(fileOfSections(most + 1, false));
        QByteArray bytes = "\xFF\xFE";
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return bytes;
    }() << tooMany;
    QByteArray large = fileOfSections(2, false);
    // The size is taken before the append, so the file ends up at maxBytes plus the 12 bytes of
    // "[Padding]\n; ", just over the limit.
    large += "[Padding]\n; " + QByteArray(ImportedFile::maxBytes - large.size(), 'x');
    QTest::newRow("larger than a settings file") << large << ImportedFile::tooLargeText().english;
}

// No startWith here, so the language starts at 0 and only an accepted file makes it 1.
void SettingsTransferTest::fileUnlikeAnySettingsFileIsRefused() {
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    CoreFixture fixture;
    writeFile(SettingsImport::filePath(), file);
    importer(fixture).setPasswordBox(exportPassword);
    pressOk(fixture);
    // An empty refusal means the file is imported without any message.
    QCOMPARE(fixture.prompt.messages, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(importer(fixture).importedSettingsInForce(), refusal.isEmpty());
    QCOMPARE(fixture.options().number("radiogroup1"), refusal.isEmpty() ? 1 : 0);
}

// 16 MB of empty sections, a million of them, as a server may send: refused unparsed.
void SettingsTransferTest::downloadOfMillionsOfSectionsIsRefused() {
    QByteArray file = "[Export]\ngenpas=" + PasswordCodec().Encode3(exportPassword)->toLatin1() +
                      "\n[Options]\nradiogroup1=1\n";
    const QByteArray empty = "[section]\n";
    // As many 10-byte empty sections as fit within maxBytes, so the file is refused for its
    // section count and not its size.
    const qsizetype sections = (ImportedFile::maxBytes - file.size()) / empty.size();
    file += empty.repeated(sections);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(filePath, [&file](const HttpRequest&) { return HttpResponse::html(file); });

    CoreFixture fixture;
    importer(fixture).setUrlBox(server.url(filePath).toString());
    importer(fixture).setPasswordBox(exportPassword);
    pressOk(fixture);
    QCOMPARE(fixture.prompt.messages,
             QStringList{ImportedFile::tooManySectionsText(sections + 2).english});
    QVERIFY(!importer(fixture).importedSettingsInForce());
    QCOMPARE(fixture.options().number("radiogroup1"), 0);
}

void SettingsTransferTest::failedDownloadKeepsTheLocalCopy_data() {
    // "%1" is replaced by the server's base URL. The rows fail through a missing page, a closed
    // port, another scheme and a missing host.
    QTest::addColumn<QString>("address"); // "%1" is the server's base address
    QTest::newRow("not found") << "%1/settings/missing.htm";
    QTest::newRow("nobody listening") << "http://127.0.0.1:1/corvex.htm";
    QTest::newRow("not a web address") << "ftp://127.0.0.1/corvex.htm";
    QTest::newRow("no host") << "http:///corvex.htm";
}

// A download that fails must keep the file already at SettingsImport::filePath() and leave the
// dialog open.
void SettingsTransferTest::failedDownloadKeepsTheLocalCopy() {
    QFETCH(QString, address);
    LocalHttpServer server;
    QVERIFY(server.start());
    CoreFixture fixture;
    startWith(fixture, {{QStringLiteral("local"), QStringLiteral("localpass")}}, {}, 0);
    // A file not written by this download. It must survive every failed download unchanged.
    const QByteArray handMade = "[Export]\ngenpas=whatever\n";
    writeFile(SettingsImport::filePath(), handMade);
    QSignalSpy closed(&importer(fixture), &SettingsImport::closeRequested);
    importer(fixture).setUrlBox(
        QString(address).replace(QStringLiteral("%1"), server.baseUrl().toString()));
    importer(fixture).setPasswordBox(exportPassword);
    pressOk(fixture);

    // All four failures give the same message.
    QCOMPARE(fixture.prompt.messages, QStringList{QStringLiteral("Incorrect URL...")});
    QCOMPARE(closed.size(), 0);
    // The dialog stays open with its normal caption.
    QCOMPARE(importer(fixture).caption(), QStringLiteral("Import"));
    QCOMPARE(fileBytes(SettingsImport::filePath()), handMade);
    QVERIFY(!importer(fixture).importedSettingsInForce());
    QCOMPARE(myxNames(fixture), QStringList{QStringLiteral("local")});
    // Nothing else was left behind in the program folder.
    QCOMPARE(QDir(ProgramFolder::path()).entryList(QDir::Files | QDir::Hidden).filter("corvex"),
             (QStringList{QStringLiteral("corvex.htm"), QStringLiteral("corvex.ini")}));
}

// The proxy port is validated before any request is made.
void SettingsTransferTest::proxyPortThatIsNoNumberStopsBeforeTheDownload() {
    LocalHttpServer server;
    QVERIFY(server.start());
    CoreFixture fixture;
    fixture.options().setValue("proxyserver", QStringLiteral("127.0.0.1"));
    // Not a number, so reading it as a port fails.
    fixture.options().setValue("proxyport", QStringLiteral("80a"));
    QSignalSpy closed(&importer(fixture), &SettingsImport::closeRequested);
    importer(fixture).setUrlBox(server.url(filePath).toString());
    importer(fixture).setPasswordBox(exportPassword);
    // Called directly, not through pressOk: the error is already shown when OK returns, and the
    // dialog must stay open.
    importer(fixture).OK();
    QCOMPARE(fixture.prompt.errors.size(), 1);
    QVERIFY2(fixture.prompt.errors[0].contains(QStringLiteral("not a number")),
             qPrintable(fixture.prompt.errors[0]));
    QVERIFY(!importer(fixture).downloading());
    // Gives any request that had started time to reach the server.
    runEventsFor(50);
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(closed.size(), 0);
}

// No URL is set, so the import reads the placed file.
void SettingsTransferTest::emptyUrlTakesTheFilePlacedByHand() {
    const QByteArray exported = exportedSettings();
    CoreFixture fixture;
    startWith(fixture, {}, {}, 0);
    writeFile(SettingsImport::filePath(), exported);
    importer(fixture).setPasswordBox(exportPassword);
    pressOk(fixture);
    QVERIFY(fixture.prompt.everything().isEmpty());
    QVERIFY(importer(fixture).importedSettingsInForce());
    QCOMPARE(myxPasswords(fixture).size(), sourceAccounts.size());
    QCOMPARE(myxPasswords(fixture)[1], sourceAccounts[1].second);
}

void SettingsTransferTest::importedSettingsAndTheirDefaults_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // A null string here means the key is missing from the file.
    QTest::addColumn<QString>("inFile"); // stored value; null = key missing from the file
    QTest::addColumn<QVariant>("local");
    QTest::addColumn<QVariant>("after");
    // A null string, for the rows whose key the file lacks.
    const QString none;
    QTest::newRow("check box") << "Options"
                               << "checkbox26"
                               << "1" << QVariant(false) << QVariant(true);
    QTest::newRow("missing check box takes its default")
        << "Options"
        << "checkbox13" << none << QVariant(false) << QVariant(true);
    QTest::newRow("language") << "Options"
                              << "radiogroup1"
                              << "0x1" << QVariant(0) << QVariant(1);
    QTest::newRow("page") << "Options"
                          << "pagecontrol1"
                          << "4" << QVariant(0) << QVariant(4);
    QTest::newRow("town") << "Options"
                          << "town"
                          << "7" << QVariant(0) << QVariant(7);
    QTest::newRow("proxy host") << "Network"
                                << "proxyserver"
                                << "proxy.example" << QVariant("") << QVariant("proxy.example");
    QTest::newRow("proxy password, encoded")
        << "Network"
        << "proxypassword" << *PasswordCodec().Encode3(QStringLiteral("geheim")) << QVariant("x")
        << QVariant("geheim");
    QTest::newRow("proxy password, plain") << "Network"
                                           << "proxypassword"
                                           << "plain" << QVariant("x") << QVariant("plain");
    QTest::newRow("engine") << "Network"
                            << "standardmode"
                            << "1" << QVariant(false) << QVariant(true);
    // The rows named "stays" keep the local value whatever the file says.
    QTest::newRow("recipient stays") << "Options"
                                     << "edit3"
                                     << "0700" << QVariant("0799") << QVariant("0799");
    QTest::newRow("device target stays")
        << "Options"
        << "activesyncloc"
        << "COM1" << QVariant("/dev/ttyUSB0") << QVariant("/dev/ttyUSB0");
    QTest::newRow("operator stays") << "Options"
                                    << "myzorzapp"
                                    << "0" << QVariant(true) << QVariant(true);
    QTest::newRow("TV channel stays") << "TV"
                                      << "combobox1"
                                      << "3" << QVariant(1) << QVariant(1);
    QTest::newRow("key choice stays") << "Options"
                                      << "enhsec"
                                      << "0" << QVariant(true) << QVariant(true);
    QTest::newRow("portal address stays")
        << "Network"
        << "zappsite"
        << "http://elsewhere.example" << QVariant("http://www.zapp.ro")
        << QVariant("http://www.zapp.ro");
}

void SettingsTransferTest::importedSettingsAndTheirDefaults() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, inFile);
    QFETCH(QVariant, local);
    QFETCH(QVariant, after);
    // The key must be one the options know.
    const std::optional<OptionKey> option = OptionKey::find(key);
    QVERIFY(option);
    CoreFixture fixture;
    // The local value the import may replace.
    fixture.options().setValue(*option, local);
    placeImportFile(
        fixture,
        [&](IniDocument& file) {
            // Writes the key only when the row gives a value.
            if (!inFile.isNull()) file.writeString(section, key, inFile);
        },
        exportPassword);
    // Imports directly through ImportOut, without the dialog or any event loop.
    QVERIFY(importer(fixture).ImportOut(exportPassword, false));
    QCOMPARE(fixture.options().value(*option), after);
    // The engine choice follows the imported standard-engine switch.
    QCOMPARE(fixture.options().flag("swiftlane"), !fixture.options().flag("standardmode"));
}

void SettingsTransferTest::fileWithoutPasswordIsRefused_data() {
    // A null string means no genpas key at all.
    QTest::addColumn<QString>("stored"); // null: no "genpas" at all
    QTest::addColumn<QString>("typed");
    QTest::newRow("no genpas, nothing typed") << QString() << "";
    QTest::newRow("no genpas, something typed") << QString() << "x";
    QTest::newRow("empty genpas, nothing typed") << ""
                                                 << "";
    // "123" as the stored genpas, with nothing typed.
    QTest::newRow("genpas of nothing, nothing typed") << "123"
                                                      << "";
}

// Placed with a null password, so only the fill decides whether genpas exists.
void SettingsTransferTest::fileWithoutPasswordIsRefused() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    CoreFixture fixture;
    placeImportFile(
        fixture,
        [&stored](IniDocument& file) {
            if (!stored.isNull()) file.writeString("Export", "genpas", stored);
            file.writeInt("Options", "radiogroup1", 1);
        },
        QString());
    // Refused in every row, with the password message.
    QVERIFY(!importer(fixture).ImportOut(typed, false));
    QCOMPARE(fixture.prompt.messages,
             QStringList{QStringLiteral("Supplied password is incorrect...")});
    QVERIFY(!importer(fixture).importedSettingsInForce());
    // The language in the file was not taken.
    QCOMPARE(fixture.options().number("radiogroup1"), 0);
}

void SettingsTransferTest::secondImportTakesTheNewPassword() {
    CoreFixture fixture;
    // Builds an import file whose MyX entry is encoded under the given password, then imports it
    // with that password.
    const auto importWith = [&fixture](const QString& password, const QString& account) {
        placeImportFile(
            fixture,
            [&](IniDocument& file) {
                PasswordCodec exporting;
                exporting.setExportPassword(password);
                StoredList::write(file, "Myx",
                                  {StoredList::join(account, *exporting.Encode2(account + "-pw"))});
            },
            password);
        return importer(fixture).ImportOut(password, false);
    };
    // The first import, with a short password.
    QVERIFY(importWith(QStringLiteral("short"), QStringLiteral("first")));
    QCOMPARE(myxPasswords(fixture), QStringList{QStringLiteral("first-pw")});
    // A second import with a longer password must decode its own entry, so no key from the first
    // import may be used again.
    QVERIFY(importWith(QStringLiteral("a longer password"), QStringLiteral("second")));
    QCOMPARE(myxPasswords(fixture), QStringList{QStringLiteral("second-pw")});
}

void SettingsTransferTest::plainHttpIsWarnedAbout_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("warned");
    QTest::newRow("http") << "http://example.org/corvex.htm" << true;
    // An address with no scheme is warned about just as http is.
    QTest::newRow("bare host") << "example.org/corvex.htm" << true;
    QTest::newRow("HTTP in capitals") << "HTTP://example.org/corvex.htm" << true;
    QTest::newRow("https") << "https://example.org/corvex.htm" << false;
    // An address of only spaces gets no warning.
    QTest::newRow("none") << "  " << false;
}

void SettingsTransferTest::plainHttpIsWarnedAbout() {
    QFETCH(QString, address);
    QFETCH(bool, warned);
    const TextPair warning = SettingsImport::urlWarning(address);
    // Both languages get a warning, or neither does.
    QCOMPARE(!warning.english.isEmpty(), warned);
    QCOMPARE(!warning.romanian.isEmpty(), warned);
    if (warned) QVERIFY(warning.english.contains(QStringLiteral("anyone on the way")));
}

// A temporary import must leave the local settings file as it was, even through a refused export
// and the exit.
void SettingsTransferTest::temporaryImportWritesNothingAtExit() {
    const QByteArray exported = exportedSettings();
    CoreFixture fixture;
    startWith(fixture, {{QStringLiteral("local"), QStringLiteral("localpass")}},
              {QStringLiteral("Vecin | 0233")}, 0);
    const QByteArray before = fileBytes(SettingsStore::path());
    writeFile(SettingsImport::filePath(), exported);
    importer(fixture).setPasswordBox(exportPassword);
    importer(fixture).setTemporaryBox(true);
    pressOk(fixture);
    // Set after the import, so the exit would normally save the current account.
    fixture.options().setValue("saveuserandpass", true);
    QVERIFY(importer(fixture).temporaryImportInForce());
    // Makes an imported account the current one.
    myx(fixture).Select(0);
    // The export, which would write corvex.ini first, waits for a lasting import.
    const QString target = fixture.home.filePath(QStringLiteral("again.htm"));
    fixture.core->transfer->setTargetChooser([&target](const QString&) { return target; });
    exporter(fixture).setPasswordBox(QStringLiteral("other"));
    QVERIFY(!exporter(fixture).Button45Click());
    // In the imported language.
    QCOMPARE(fixture.prompt.messages, QStringList{SettingsExport::temporaryImportText().romanian});
    QVERIFY(!QFile::exists(target));
    // The shell's close returns true, so the program may exit.
    QVERIFY(fixture.core->shell->FormClose());
    // Nothing of the temporary import or the change above reached the file.
    QCOMPARE(fileBytes(SettingsStore::path()), before);
}

// "Restart now? Yes" after a verified download: the exit writes nothing to corvex.ini, and
// the update script puts the new program in place all the same.
void SettingsTransferTest::temporaryImportStillStartsAWaitingUpdate() {
    const QByteArray exported = exportedSettings();
    CoreFixture fixture;
    startWith(fixture, {{QStringLiteral("local"), QStringLiteral("localpass")}},
              {QStringLiteral("Vecin | 0233")}, 0);
    const QByteArray before = fileBytes(SettingsStore::path());
    writeFile(SettingsImport::filePath(), exported);
    importer(fixture).setPasswordBox(exportPassword);
    importer(fixture).setTemporaryBox(true);
    pressOk(fixture);
    QVERIFY(importer(fixture).temporaryImportInForce());

    // The program the script replaces, and its process, which has already ended.
    const QString program = fixture.home.filePath(QStringLiteral("corvex"));
    const QString starts = fixture.home.filePath(QStringLiteral("starts.txt"));
    writeFile(program, "#!/bin/sh\necho old >> '" + starts.toUtf8() + "'\n");
    // Only the owner may run it, which is enough for the script.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Its process id stands for the running program, which has already exited by the time the
    // update runs.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    const qint64 endedProcess = ended.processId();
    QVERIFY(ended.waitForFinished());
    SelfUpdate& update = fixture.core->online->update();
    // The update is told which file to replace and which process to wait for.
    update.setRunningProgram([program] { return program; },
                             [endedProcess] { return endedProcess; });

    UpdateSite site;
    QVERIFY(site.ready());
    // The update checks this local site instead of the real one.
    site.pointAt(fixture.options());
    fixture.options().setValue("checkbox15", true);
    fixture.options().setValue("checkbox12", false);
    const QByteArray newProgram = "#!/bin/sh\necho new >> '" + starts.toUtf8() + "'\n";
    // An update page offering a newer version.
    site.publish(UpdateSite::updatePagePath, "4.48\r\nnew# ");
    const QUrl file =
        site.publishProgram(QStringLiteral("corvex"), newProgram, UpdateSite::Signature::Good);
    // The mirror list gives the program's URL.
    site.publish(UpdateSite::mirrorListPath, file.toEncoded() + "\r\n");
    // Records whether the shell closed its window.
    FakeShellWindow window(*fixture.core->shell);
    QSignalSpy exiting(fixture.core->shell.get(), &ProgramShell::exiting);
    // The one queued answer says yes to "Restart now?".
    fixture.prompt.answers = {true}; // restart now
    update.Button24Click();
    // Waits for the shell's exit signal.
    QVERIFY(runEventsUntil([&] { return exiting.size() > 0; }, 15000));
    // In the imported language.
    QCOMPARE(fixture.prompt.questions,
             QStringList{"Noua versiune de Corvex este gata pentru folosire. Restartez programul "
                         "acum?"});
    QVERIFY(window.closed);

    // Waits until some program has run and written to starts.txt.
    QVERIFY(runEventsUntil([&] { return !fileBytes(starts).isEmpty(); }, 20000));
    // A little longer, so a later start of the old program would show too.
    runEventsFor(100);
    // Only the new program ran.
    QCOMPARE(fileBytes(starts), QByteArray("new\n"));
    // The script put the new program in place.
    QCOMPARE(fileBytes(program), newProgram);
    // The exit wrote nothing to the local settings file.
    QCOMPARE(fileBytes(SettingsStore::path()), before);
}

// A lasting import: the exit saves the imported options, but the MyX and phone book lists, and the
// User section, stay local.
void SettingsTransferTest::lastingImportWritesTheSettingsButNotTheLists() {
    const QByteArray exported = exportedSettings();
    CoreFixture fixture;
    startWith(fixture, {{QStringLiteral("local"), QStringLiteral("localpass")}},
              {QStringLiteral("Vecin | 0233")}, 0);
    // Kept as a document, so sections can be compared key by key.
    const IniDocument before = IniDocument::load(SettingsStore::path());
    writeFile(SettingsImport::filePath(), exported);
    importer(fixture).setPasswordBox(exportPassword);
    pressOk(fixture);
    QVERIFY(importer(fixture).importedSettingsInForce());
    // Even with the current account saved with the settings, the User section stays.
    fixture.options().setValue("saveuserandpass", true);
    // An imported account becomes the current one for this run only.
    myx(fixture).Select(1);
    // The current user follows the selection.
    QCOMPARE(fixture.core->accounts.myxUser(), sourceAccounts[1].first);
    // The exit writes the settings.
    QVERIFY(fixture.core->shell->FormClose());

    const IniDocument after = IniDocument::load(SettingsStore::path());
    // The imported language and option reached the file.
    QCOMPARE(after.readInt("Options", "radiogroup1", 0), 1);
    QVERIFY(after.readBool("Options", "checkbox17", false));
    // The lists and the User section are as they were before the import.
    for (const QString& section :
         {QStringLiteral("Myx"), QStringLiteral("Phonebook"), QStringLiteral("User")}) {
        QCOMPARE(after.keys(section), before.keys(section));
        for (const QString& key : before.keys(section))
            QCOMPARE(after.readString(section, key), before.readString(section, key));
    }

    // The next start: the imported settings, the local lists with their own passwords.
    fixture.core.reset();
    // A new core, built with the same prompt and clock.
    fixture.core = std::make_unique<CorvexCore>(fixture.prompt, fixture.clock, QStringList());
    // The start: the file now holds the imported options and the local lists.
    fixture.core->readSettings();
    QCOMPARE(fixture.options().number("radiogroup1"), 1);
    // Decodes with the local key, the password of the account this computer had.
    QCOMPARE(myxPasswords(fixture), QStringList{QStringLiteral("localpass")});
    // After a restart no import is in force, so the lists can change again.
    QVERIFY(!importer(fixture).importedSettingsInForce());
}

// QTEST_MAIN makes the application object and runs the slots. The moc output is included because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(SettingsTransferTest)
#include "tst_settingstransfer.moc"
