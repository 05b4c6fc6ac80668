/*
 * Tests a codec that writes a password as decimal numbers, one per code of the text plus a key,
 * followed by a dash and each number's digit count plus a length offset. The key comes from the
 * sum of a drive serial's characters, from a fixed addend, or from an export password's length
 * plus an addend, depending on the routine and on enhanced security. The tests pair each Encode
 * routine with the Decode that reads it and show that malformed values come back empty or
 * unchanged. They also show that underscore forms and plain values found in settings are turned
 * into the form the program holds. initTestCase must run first, because most tests point the codec
 * at the empty file it creates.
 */
#include "contacts/widgets/SecurityInfoDialog.h"
#include "settings/IniDocument.h"
#include "settings/PasswordCodec.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using StoredField = PasswordCodec::StoredField;
// Registers StoredField with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(PasswordCodec::StoredField)

namespace {

// The older form, built here as the Windows program wrote it (one byte per character).
QString olderUnderscoreForm(const QByteArray& codes, int offset) {
    QString value;
    // Each byte plus offset, taken modulo 256, is written as three zero-padded digits followed by
    // "_". With offset 133, 'z' (122) gives "255_" and '~' (126) gives 259 % 256 = 3, written
    // "003_".
    for (char code : codes)
        value += QStringLiteral("%1_").arg((static_cast<unsigned char>(code) + offset) % 256, 3, 10,
                                           QLatin1Char('0'));
    return value;
}

QString asciiText(int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u' ' + i % 95); // every printable ASCII character
    return text;
}

// For this path GetHardDiskSerial returns "00000000", so the drive key is 8 * '0' = 384.
const QString kMissingProgram = QStringLiteral("/nonexistent/corvex/corvex");

} // namespace

class TestPasswordCodec : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void encodedForm_data();
    void encodedForm();
    void roundTrip_data();
    void roundTrip();
    void malformedValues_data();
    void malformedValues();
    void encodedShape_data();
    void encodedShape();
    void textBeyondTheLimitIsRefused_data();
    void textBeyondTheLimitIsRefused();
    void keyTooLargeIsRefused();
    void driveKey();
    void anotherDriveGivesOtherCharacters();
    void exportKeyDependsOnLengthOnly();
    void underscoreForm_data();
    void underscoreForm();
    void storedFields_data();
    void storedFields();
    void olderFormsAreReadIntoTheHeldForm_data();
    void olderFormsAreReadIntoTheHeldForm();
    void keysAreSettings_data();
    void keysAreSettings();
    void securityInfoDialog();

private:
    // Holds the file named by m_program and is removed together with the test object.
    QTemporaryDir m_dir;
    QString m_program;
};

void TestPasswordCodec::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath("corvex");
    QFile program(m_program);
    // Opening for writing creates an empty file, which the QFile closes when it leaves scope.
    // Later tests then have an existing path whose drive serial can be read.
    QVERIFY(program.open(QIODevice::WriteOnly));
}

void TestPasswordCodec::encodedForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("key");
    QTest::addColumn<int>("lengthOffset");
    QTest::addColumn<QString>("encoded");
    // 'A' (65) + 1000 = 1065 and 'B' + 1000 = 1066 are both four digits, so each length is 4 + 3 =
    // 7, giving "77" after the dash.
    QTest::newRow("fixed-size numbers") << "AB" << qint64(1000) << 3 << "10651066-77";
    // 'A' + 900 = 965 has three digits and the other numbers have four, so with offset 0 the
    // lengths read "344".
    QTest::newRow("numbers of two sizes") << "A\xC3\xBF" << qint64(900) << 0 << "96510951091-344";
    // 384 is the key that eight '0' characters give, 8 * 48.
    QTest::newRow("key of eight zeros") << "a" << qint64(384) << 3 << "481-6";
    // '0' is 48; with key 0 that is two digits, and length 2 + 0 = 2. An empty text encodes to an
    // empty string whatever the key.
    QTest::newRow("offset zero") << "0" << qint64(0) << 0 << "48-2";
    QTest::newRow("empty") << "" << qint64(4817) << 3 << "";
}

void TestPasswordCodec::encodedForm() {
    QFETCH(QString, text);
    QFETCH(qint64, key);
    QFETCH(int, lengthOffset);
    QFETCH(QString, encoded);
    // Starts as something other than None, so the check below proves the routine wrote the error.
    PasswordCodec::Error error = PasswordCodec::Error::BadKey;
    QCOMPARE(PasswordCodec::encodeWithKey(text, key, lengthOffset, &error), encoded);
    QCOMPARE(error, PasswordCodec::Error::None);
    QCOMPARE(PasswordCodec::decodeWithKey(encoded, key, lengthOffset), text);
}

void TestPasswordCodec::roundTrip_data() {
    QTest::addColumn<QString>("routines");
    QTest::addColumn<bool>("enhanced");
    QTest::addColumn<QString>("text");
    const QList<std::pair<const char*, QString>> texts = {
        {"one character", "x"},
        {"password", "Parola-123_ok!"},
        {"every ASCII character", asciiText(95)},
        {"256 characters", asciiText(256)},
        {"diacritics", QString::fromUtf8("ŞşŢţĂăÎîÂâ")},
        {"outside Windows-1250", QString::fromUtf8("пароль €")},
        {"line break and tab", "a\r\nb\tc"},
    };
    // Each text goes through four pairings. Encode/Decode runs with enhanced security on (drive
    // key) and off (fixed key), Encode3 is read by Decode2, and Encode2 is read by Decode in a
    // codec given an import password.
    for (const auto& [name, text] : texts) {
        QTest::addRow("Encode/Decode, drive key: %s", name) << "Encode" << true << text;
        QTest::addRow("Encode/Decode, fixed key: %s", name) << "Encode" << false << text;
        QTest::addRow("Encode3/Decode2: %s", name) << "Encode3" << true << text;
        QTest::addRow("Encode2/Decode after import: %s", name) << "Encode2" << true << text;
    }
}

void TestPasswordCodec::roundTrip() {
    QFETCH(QString, routines);
    QFETCH(bool, enhanced);
    QFETCH(QString, text);
    PasswordCodec codec;
    codec.setExecutablePath(m_program);
    codec.setEnhancedSecurity(enhanced);
    codec.setExportPassword("export password");

    PasswordCodec::Error error = PasswordCodec::Error::BadKey;
    const std::optional<QString> encoded = routines == "Encode"    ? codec.Encode(text, &error)
                                           : routines == "Encode2" ? codec.Encode2(text, &error)
                                                                   : codec.Encode3(text, &error);
    QVERIFY(encoded);
    QCOMPARE(error, PasswordCodec::Error::None);
    // Every routine's output must pass the shape check, which is what tells an encoded value apart
    // from a plain password.
    QVERIFY(codec.isEncodedShape(*encoded));

    if (routines == "Encode") {
        QCOMPARE(codec.Decode(*encoded), text);
    } else if (routines == "Encode3") {
        QCOMPARE(codec.Decode2(*encoded), text);
    } else {
        // Imported settings: Decode takes the key from the typed import password.
        PasswordCodec importing;
        importing.setExecutablePath(m_program);
        // "export password" and "same length pwd" are both 15 characters long.
        // exportKeyDependsOnLengthOnly shows the key depends only on that length, so the import
        // side arrives at the export key.
        importing.setImportPassword("same length pwd"); // as long as "export password"
        QVERIFY(importing.importedSettingsInForce());
        QCOMPARE(importing.Decode(*encoded), text);
    }
}

void TestPasswordCodec::malformedValues_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Key 384, length offset 3: "a" is "481-6".
    QTest::newRow("empty") << ""
                           << "";
    // A value with no dash decodes to empty text, as do "secret" and "481-". The malformations
    // after a dash in the rows below come back unchanged.
    QTest::newRow("no dash gives empty text") << "481"
                                              << "";
    QTest::newRow("plain password gives empty text") << "secret"
                                                     << "";
    QTest::newRow("non-digit after the dash") << "481-x"
                                              << "481-x";
    // 3 - 3 = 0 digits per piece is below one, so the value is returned as it is.
    QTest::newRow("count below one") << "481-3"
                                     << "481-3";
    QTest::newRow("empty number part") << "-6"
                                       << "-6";
    QTest::newRow("piece not a number") << "48a-6"
                                        << "48a-6";
    // "66" asks for two three-digit pieces, but only three digits stand before the dash.
    QTest::newRow("pieces run out") << "481-66"
                                    << "481-66";
    QTest::newRow("second dash in the length part") << "481-6-"
                                                    << "481-6-";
    QTest::newRow("signed piece") << "+48-5"
                                  << "+48-5";
    QTest::newRow("empty length part") << "481-"
                                       << "";
    // 6 - 3 = 3 says one three-digit piece, so "481" is read and gives 'a'; the digits after it
    // are ignored.
    QTest::newRow("left-over digits ignored") << "4819999-6"
                                              << "a";
    // 225 - 384 = -159, and adding 256 gives 97, 'a'. The difference wraps modulo 256.
    QTest::newRow("number below the key wraps") << "225-6"
                                                << "a";
}

void TestPasswordCodec::malformedValues() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    PasswordCodec codec;
    codec.setExecutablePath(kMissingProgram); // drive key 384
    QCOMPARE(codec.driveKey(), 384);
    // Decode on a codec with the drive key and the static decodeWithKey must agree on every row.
    QCOMPARE(codec.Decode(value), expected);
    QCOMPARE(PasswordCodec::decodeWithKey(value, 384, 3), expected);
}

void TestPasswordCodec::encodedShape_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("shaped");
    QTest::newRow("one character") << "481-6" << true;
    // 481 has three digits and 10000 has five, so the lengths are 3 + 3 = 6 and 5 + 3 = 8.
    QTest::newRow("two characters") << "48110000-68" << true;
    // 6 - 3 = 3 digits are claimed, but four stand before the dash.
    QTest::newRow("counts short of the digits") << "4811-6" << false;
    QTest::newRow("counts beyond the digits") << "481-66" << false;
    // "33" claims pieces of 3 - 3 = 0 digits, which no encoded value has.
    QTest::newRow("length digit at the offset") << "481-33" << false;
    QTest::newRow("no dash") << "481" << false;
    QTest::newRow("nothing before the dash") << "-6" << false;
    QTest::newRow("nothing after the dash") << "481-" << false;
    QTest::newRow("two dashes") << "481-6-6" << false;
    QTest::newRow("letter") << "48a-6" << false;
    QTest::newRow("plain password") << "parola" << false;
    // 5 - 3 = 2 digits are claimed against four present, so these digits are not taken as an
    // encoded value.
    QTest::newRow("plain digits with a dash") << "1234-5" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPasswordCodec::encodedShape() {
    QFETCH(QString, value);
    QFETCH(bool, shaped);
    QCOMPARE(PasswordCodec::isEncodedShape(value, 3), shaped);
    // A default-built codec must agree with the static check at offset 3, so its default length
    // offset is 3.
    QCOMPARE(PasswordCodec().isEncodedShape(value), shaped);
}

void TestPasswordCodec::textBeyondTheLimitIsRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("256 characters") << asciiText(256) << true;
    QTest::newRow("257 characters") << asciiText(257) << false;
    QTest::newRow("2000 characters") << asciiText(2000) << false;
    // Each ş counts twice toward the limit: 128 of them are accepted like 256 ASCII characters,
    // while 129 are refused.
    QTest::newRow("128 two-byte letters") << QString(128, u'ş') << true;
    QTest::newRow("129 two-byte letters") << QString(129, u'ş') << false;
}

void TestPasswordCodec::textBeyondTheLimitIsRefused() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    PasswordCodec codec;
    codec.setExecutablePath(m_program);
    const PasswordCodec::Error expected =
        accepted ? PasswordCodec::Error::None : PasswordCodec::Error::TooLong;
    using Routine =
        std::optional<QString> (PasswordCodec::*)(const QString&, PasswordCodec::Error*) const;
    // All three encoders share the limit. Each must return no value, and report TooLong, exactly
    // when the text is refused.
    for (Routine routine :
         {&PasswordCodec::Encode, &PasswordCodec::Encode2, &PasswordCodec::Encode3}) {
        PasswordCodec::Error error = PasswordCodec::Error::BadKey;
        QCOMPARE((codec.*routine)(text, &error).has_value(), accepted);
        QCOMPARE(error, expected);
    }
    // The TooLong message names the limit in both languages.
    const TextPair message = PasswordCodec::errorText(PasswordCodec::Error::TooLong);
    QVERIFY(message.english.contains("256") && message.romanian.contains("256"));

    // What the encoder accepts survives the settings file, whose values stop at 2047.
    if (accepted) {
        IniDocument settings;
        settings.writeString("User", "s32", *codec.Encode(text));
        QCOMPARE(codec.Decode(settings.readString("User", "s32")), text);
    }
}

void TestPasswordCodec::keyTooLargeIsRefused() {
    PasswordCodec::Error error = PasswordCodec::Error::None;
    // Key 999999 is refused with BadKey and no value.
    QCOMPARE(PasswordCodec::encodeWithKey("a", 999999, 4, &error), std::nullopt);
    QCOMPARE(error, PasswordCodec::Error::BadKey);
    QVERIFY(!PasswordCodec::errorText(error).english.isEmpty());
    // 'a' (97) + 99999 = 100096 has six digits, and the length is 6 + 3 = 9, so key 99999 still
    // encodes.
    QCOMPARE(PasswordCodec::encodeWithKey("a", 99999, 3, &error), QString("100096-9"));
    QCOMPARE(error, PasswordCodec::Error::None);
}

void TestPasswordCodec::driveKey() {
    // A missing path and an empty path both give a serial of eight '0' characters.
    QCOMPARE(PasswordCodec::GetHardDiskSerial(kMissingProgram), "00000000");
    QCOMPARE(PasswordCodec::GetHardDiskSerial(QString()), "00000000");

    const QString serial = PasswordCodec::GetHardDiskSerial(m_program);
    // An existing file gives eight uppercase hexadecimal digits. Its directory gives the same
    // serial because it lies on the same file system.
    QVERIFY2(QRegularExpression("^[0-9A-F]{8}$").match(serial).hasMatch(), qPrintable(serial));
    QCOMPARE(PasswordCodec::GetHardDiskSerial(m_dir.path()), serial); // same file system

    PasswordCodec codec;
    codec.setExecutablePath(m_program);
    qint64 sum = 0;
    for (QChar c : serial)
        sum += c.unicode();
    // The drive key is the sum of the serial's character codes; for "00000000" that is 8 * 48 =
    // 384.
    QCOMPARE(codec.driveKey(), sum);
    codec.setExecutablePath(kMissingProgram);
    QCOMPARE(codec.driveKey(), 8 * '0');

    // Without enhanced security the drive does not matter.
    codec.setEnhancedSecurity(false);
    const QString encoded = *codec.Encode("secret");
    codec.setExecutablePath(m_program);
    // The text is encoded under the missing path and decoded under the real file, yet comes back
    // unchanged. It also equals Encode3's output, so with enhanced security off, Encode uses the
    // same key as Encode3.
    QCOMPARE(codec.Decode(encoded), "secret");
    QCOMPARE(encoded, *codec.Encode3("secret"));
}

void TestPasswordCodec::anotherDriveGivesOtherCharacters() {
    // Serials "00000000" and "00000001": keys 384 and 385.
    const QString encoded = *PasswordCodec::encodeWithKey("secret", 384, 3);
    const QString elsewhere = PasswordCodec::decodeWithKey(encoded, 385, 3);
    QCOMPARE(elsewhere.size(), 6);
    QVERIFY(elsewhere != "secret");
    // A key one higher lowers each character by one: s→r, e→d, c→b, r→q, e→d, t→s.
    QCOMPARE(elsewhere, "rdbqds");
}

void TestPasswordCodec::exportKeyDependsOnLengthOnly() {
    PasswordCodec first;
    PasswordCodec second;
    first.setExportPassword("abcdef");
    second.setExportPassword("zzzzzz");
    // For a six-character export password the key is 6 plus exportAddend. Different letters of the
    // same length give the same Encode2 output, while one more character changes it.
    QCOMPARE(first.exportKey(6), 6 + PasswordCodecKeys().exportAddend);
    QCOMPARE(*first.Encode2("password"), *second.Encode2("password"));
    second.setExportPassword("zzzzzzz");
    QVERIFY(*first.Encode2("password") != *second.Encode2("password"));
}

void TestPasswordCodec::underscoreForm_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("isForm");
    QTest::addColumn<QString>("plain");
    QTest::newRow("user offset") << olderUnderscoreForm("Pa$$w0rd", 71) << 71 << true << "Pa$$w0rd";
    QTest::newRow("list offset wraps past 255")
        << olderUnderscoreForm("z~", 133) << 133 << true << "z~";
    QTest::newRow("Windows-1250 letters")
        << olderUnderscoreForm("Bra\xBAov", 71) << 71 << true << QString::fromUtf8("Braşov");
    // With offset 0, "065" and "066" are 'A' and 'B'.
    QTest::newRow("by hand") << "065_066_" << 0 << true << "AB";
    // These rows are rejected: two-digit groups, a missing final "_", letters and the dash form. A
    // value counts as the underscore form only when it consists of three-digit groups, each ended
    // by "_".
    QTest::newRow("plain password with underscore") << "my_pass" << 0 << false << "";
    QTest::newRow("two digits") << "65_" << 0 << false << "";
    QTest::newRow("no final underscore") << "065_066" << 0 << false << "";
    QTest::newRow("letters") << "abc_" << 0 << false << "";
    QTest::newRow("encoded form") << "481-6" << 0 << false << "";
}

void TestPasswordCodec::underscoreForm() {
    QFETCH(QString, value);
    QFETCH(int, offset);
    QFETCH(bool, isForm);
    QFETCH(QString, plain);
    QCOMPARE(PasswordCodec::isUnderscoreForm(value), isForm);
    const std::optional<QString> decoded = PasswordCodec::decodeUnderscore(value, offset);
    // A value has a decoding exactly when isUnderscoreForm recognises it.
    QCOMPARE(decoded.has_value(), isForm);
    if (isForm) QCOMPARE(*decoded, plain);
}

void TestPasswordCodec::storedFields_data() {
    QTest::addColumn<StoredField>("field");
    QTest::addColumn<bool>("heldEncoded");
    QTest::addColumn<QString>("routine"); // the routine whose form is on disk
    // MyX fields are held Encode'd in memory and the others plain. List entries and user fields
    // are written as Encode output, proxy and export passwords as Encode3, and the exported MyX
    // entry as Encode2.
    QTest::newRow("Myx list entry") << StoredField::MyxListEntry << true << "Encode";
    QTest::newRow("Zapp list entry") << StoredField::ZappListEntry << false << "Encode";
    QTest::newRow("User s31") << StoredField::UserMyx << true << "Encode";
    QTest::newRow("User s32") << StoredField::UserZapp << false << "Encode";
    QTest::newRow("Network proxypassword") << StoredField::ProxyPassword << false << "Encode3";
    QTest::newRow("Export genpas") << StoredField::ExportPassword << false << "Encode3";
    QTest::newRow("exported Myx entry") << StoredField::ExportedMyxEntry << true << "Encode2";
}

void TestPasswordCodec::storedFields() {
    QFETCH(StoredField, field);
    QFETCH(bool, heldEncoded);
    QFETCH(QString, routine);
    PasswordCodec codec;
    codec.setExecutablePath(m_program);
    codec.setExportPassword("export");
    const QString password = QString::fromUtf8("Parolă_1");
    const QString held = heldEncoded ? *codec.Encode(password) : password;

    const std::optional<QString> stored = codec.toStored(field, held);
    QVERIFY(stored);
    const QString expected = routine == "Encode"    ? *codec.Encode(password)
                             : routine == "Encode2" ? *codec.Encode2(password)
                                                    : *codec.Encode3(password);
    // toStored must turn the held form into exactly what the named routine produces for the
    // password.
    QCOMPARE(*stored, expected);

    // Encode2 output is read back only with an import password as long as the export password.
    if (field == StoredField::ExportedMyxEntry)
        codec.setImportPassword("import"); // as long as the export password
    const QString readBack = codec.fromStored(field, *stored);
    // fromStored returns the export password as plain text. Every other field goes through
    // plainText, which also reads fields that are held encoded.
    if (field == StoredField::ExportPassword)
        QCOMPARE(readBack, password);
    else
        QCOMPARE(codec.plainText(field, readBack), password);
}

void TestPasswordCodec::olderFormsAreReadIntoTheHeldForm_data() {
    QTest::addColumn<StoredField>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    const PasswordCodecKeys keys;
    const QString plain = "old pass";
    // toLatin1 gives one byte per character, matching what olderUnderscoreForm builds. User fields
    // and list entries use different offsets.
    const QString userForm = olderUnderscoreForm(plain.toLatin1(), keys.userUnderscoreOffset);
    const QString listForm = olderUnderscoreForm(plain.toLatin1(), keys.listUnderscoreOffset);
    QTest::newRow("s31 underscore") << StoredField::UserMyx << userForm << plain;
    QTest::newRow("s32 underscore") << StoredField::UserZapp << userForm << plain;
    QTest::newRow("Myx entry underscore") << StoredField::MyxListEntry << listForm << plain;
    QTest::newRow("Zapp entry underscore") << StoredField::ZappListEntry << listForm << plain;
    QTest::newRow("s32 plain") << StoredField::UserZapp << "plain"
                               << "plain";
    QTest::newRow("s32 plain with underscore") << StoredField::UserZapp << "my_pw"
                                               << "my_pw";
    // "1234-5" fails the shape check, so it is kept as a plain password.
    QTest::newRow("s32 digits without a matching length part") << StoredField::UserZapp << "1234-5"
                                                               << "1234-5";
    QTest::newRow("Zapp entry plain") << StoredField::ZappListEntry << "plain"
                                      << "plain";
    QTest::newRow("proxy plain") << StoredField::ProxyPassword << "proxy-pw"
                                 << "proxy-pw";
}

void TestPasswordCodec::olderFormsAreReadIntoTheHeldForm() {
    QFETCH(StoredField, field);
    QFETCH(QString, stored);
    QFETCH(QString, password);
    PasswordCodec codec;
    codec.setExecutablePath(m_program);
    const QString held = codec.fromStored(field, stored);
    QCOMPARE(codec.plainText(field, held), password);
    // MyX passwords are held encoded, so that every later Decode reads them.
    const bool heldEncoded = field == StoredField::UserMyx || field == StoredField::MyxListEntry;
    // held equals Encode's output exactly for the MyX fields; for the other fields it is the plain
    // password.
    QCOMPARE(held == *codec.Encode(password), heldEncoded);
    // Stored again, a password takes the current form.
    QCOMPARE(codec.fromStored(field, *codec.toStored(field, held)), held);
}

void TestPasswordCodec::keysAreSettings_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<int>("exportAddend");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("list");
    const PasswordCodecKeys d;
    // Without a security section, every key keeps its PasswordCodecKeys default.
    QTest::newRow("missing section")
        << QByteArray() << d.fixedAddend << d.exportAddend << d.lengthOffset
        << d.userUnderscoreOffset << d.listUnderscoreOffset;
    // Section and key names match regardless of case, and "0x10" reads as 16. Zero and 255 are
    // accepted at the ends of their ranges.
    QTest::newRow("all set") << QByteArray("[security]\nFixedAddend=1234\nexportaddend=0x10\n"
                                           "lengthoffset=0\nuseroffset=255\nlistoffset=0\n")
                             << 1234 << 16 << 0 << 255 << 0;
    // Each value here is out of range (10000, -1, 5, 256) or not a number. Each falls back to its
    // own default.
    QTest::newRow("out of range or not numbers")
        << QByteArray("[Security]\nfixedaddend=10000\nexportaddend=-1\nlengthoffset=5\n"
                      "useroffset=256\nlistoffset=abc\n")
        << d.fixedAddend << d.exportAddend << d.lengthOffset << d.userUnderscoreOffset
        << d.listUnderscoreOffset;
}

void TestPasswordCodec::keysAreSettings() {
    QFETCH(QByteArray, section);
    QFETCH(int, fixed);
    QFETCH(int, exportAddend);
    QFETCH(int, offset);
    QFETCH(int, user);
    QFETCH(int, list);
    const PasswordCodecKeys keys =
        PasswordCodecKeys::fromSettings(IniDocument::fromBytes("[Options]\nenhsec=1\n" + section));
    QCOMPARE(keys.fixedAddend, fixed);
    QCOMPARE(keys.exportAddend, exportAddend);
    QCOMPARE(keys.lengthOffset, offset);
    QCOMPARE(keys.userUnderscoreOffset, user);
    QCOMPARE(keys.listUnderscoreOffset, list);

    IniDocument written;
    keys.writeTo(written);
    // Written out and read back, the keys must compare equal.
    QCOMPARE(PasswordCodecKeys::fromSettings(written), keys);

    // The keys in force are the ones used.
    PasswordCodec codec(keys);
    codec.setEnhancedSecurity(false);
    const QString encoded = *codec.Encode("z");
    // With enhanced security off, Encode adds the fixed addend. For "all set", 'z' (122) + 1234 =
    // 1356 has four digits, and offset 0 makes it "1356-4".
    QCOMPARE(encoded, QString::number('z' + fixed) + u'-' +
                          QString::number(QString::number('z' + fixed).size() + offset));
    QCOMPARE(codec.Decode2(encoded), "z");
}

void TestPasswordCodec::securityInfoDialog() {
    SecurityInfoDialog dialog;
    QCOMPARE(dialog.objectName(), "TForm27");
    QCOMPARE(dialog.windowTitle(), "Security Info");
    QVERIFY(dialog.isModal());

    auto* text = dialog.findChild<QPlainTextEdit*>();
    QVERIFY(text);
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->toPlainText(), PasswordCodec::securityInfoText());
    const QStringList lines = text->toPlainText().split(u'\n');
    // The text has 19 lines, with blanks at indexes 9 and 16 and the warning at 17.
    QCOMPARE(lines.size(), 19);
    QCOMPARE(lines.first(),
             "Enhanced Security Checked - This means that your passwords are protected");
    QCOMPARE(lines.at(9), QString());
    QCOMPARE(lines.at(16), QString());
    QCOMPARE(lines.at(17), "!!!WARNING!!! ");
    QCOMPARE(lines.last(), "You will have to re-enter the passwords if you toggle this option.");

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Once shown, the dialog puts focus on the read-only text.
    QCOMPARE(dialog.focusWidget(), text);

    auto* ok = dialog.findChild<QPushButton*>();
    QVERIFY(ok);
    QCOMPARE(ok->text(), "OK");
    // Clicking OK hides the dialog with the Accepted result.
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestPasswordCodec)
#include "tst_passwordcodec.moc"
