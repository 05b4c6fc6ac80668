// The sealed form of an exported settings file: what the envelope looks like, that it opens
// with its password only, and that any change to it leaves it shut. The key is derived at the
// least cost Argon2id allows, except where the written cost itself is checked.
#include "transfer/SealedSettings.h"

#include <QtTest>

using SealedSettings::Error;
// Registers Error with the meta-type system so it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(SealedSettings::Error)

namespace {

// Mixed case, a digit and punctuation let the wrong-password rows differ from it in letter case
// only or in its last character only.
const QString password = QStringLiteral("Tr4nsfer!");
// 63 bytes, which seal to 79 with a 16-byte tag; base64 writes 79 bytes as 108 characters, so two
// ciphertext lines of 76 and 32.
const QByteArray settings = "[Export]\ngenpas=1-4\n[Phonebook]\ntelefoane=0\n1=Ion | 0722111111\n";

// The least cost keeps each key derivation cheap; it is written as 1 pass and 8192 bytes of
// memory.
QByteArray sealed(const QByteArray& contents = settings, const QString& with = password) {
    return SealedSettings::seal(contents, with, SealedSettings::leastCost);
}

// A text ending in a newline splits with an empty last entry; dropping it makes the list match the
// envelope's lines, so joined gives the envelope back.
QByteArrayList linesOf(const QByteArray& envelope) {
    QByteArrayList lines = envelope.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray joined(const QByteArrayList& lines) {
    return lines.join('\n') + '\n';
}

// One base64 character of `line` at `index` replaced by another, so the line stays base64.
void replaceCharacter(QByteArray& line, qsizetype index) {
    // A character other than A or B becomes A; both are base64 letters, so the line still decodes
    // and only the decoded bytes change.
    line[index] = line[index] == 'A' ? 'B' : 'A';
}

} // namespace

// Each slot with a _data twin runs once per row of its table.
class SealedSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithItsPassword_data();
    void opensWithItsPassword();
    void envelopeLayout();
    void envelopeAsDescribedOpens();
    void writtenCostIsModerate();
    void everySealIsNew();
    void wrongPasswordOpensNothing_data();
    void wrongPasswordOpensNothing();
    void changedEnvelopeOpensNothing_data();
    void changedEnvelopeOpensNothing();
    void costBeyondTheReadersBoundIsRefused();
    void costBeyondWhatTheProgramWritesIsRefusedUnread_data();
    void costBeyondWhatTheProgramWritesIsRefusedUnread();
    void headerBytesAreBoundAsTheyStand();
    void plainFileIsNotSealed_data();
    void plainFileIsNotSealed();
};

void SealedSettingsTest::opensWithItsPassword_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("secret");
    QTest::newRow("settings") << settings << password;
    QTest::newRow("nothing") << QByteArray() << password;
    // All 256 byte values, NUL and the high half included.
    QTest::newRow("every byte value") << [] {
        QByteArray all;
        for (int value = 0; value < 256; ++value)
            all.append(char(value));
        return all;
    }() << password;
    // 300000 bytes plus the tag make 300016, which base64 writes as 400024 characters: 5263 full
    // lines and one of 36.
    QTest::newRow("large") << QByteArray(300000, 'x') << password;
    // A non-ASCII password must turn into the same bytes when sealing and when opening.
    QTest::newRow("diacritics in the password") << settings << QStringLiteral("ţară şi mări");
}

void SealedSettingsTest::opensWithItsPassword() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, secret);
    const QByteArray envelope = sealed(contents, secret);
    QVERIFY(SealedSettings::isSealed(envelope));
    const SealedSettings::Opened opened = SealedSettings::open(envelope, secret);
    QCOMPARE(opened.error, Error::None);
    QCOMPARE(opened.contents, contents);
}

void SealedSettingsTest::envelopeLayout() {
    // Starts at an error other than None, so the check proves that seal wrote it.
    Error error = Error::NoMemory;
    const QByteArray envelope =
        SealedSettings::seal(settings, password, SealedSettings::leastCost, &error);
    QCOMPARE(error, Error::None);
    QVERIFY(envelope.endsWith('\n'));
    QVERIFY(!envelope.contains('\r'));
    const QByteArrayList lines = linesOf(envelope);
    // Four header lines and at least one ciphertext line.
    QVERIFY(lines.size() >= 5);
    QCOMPARE(lines[0], QByteArray("CORVEX-SEALED-SETTINGS 1"));
    // Passes, then memory in bytes: the least cost is one pass and 8192 bytes.
    QCOMPARE(lines[1], QByteArray("argon2id13 1 8192"));
    QVERIFY(lines[2].startsWith("salt "));
    // 16 bytes are 24 base64 characters ending in two padding signs, the two that the salt
    // unpadded row removes.
    QCOMPARE(QByteArray::fromBase64(lines[2].mid(5)).size(), 16);
    QVERIFY(lines[3].startsWith("nonce "));
    // 24 bytes are exactly 32 base64 characters, with no padding.
    QCOMPARE(QByteArray::fromBase64(lines[3].mid(6)).size(), 24);
    QByteArray ciphertext;
    for (qsizetype n = 4; n < lines.size(); ++n) {
        QVERIFY(lines[n].size() <= 76);
        // Every ciphertext line but the last is exactly 76 characters.
        if (n + 1 < lines.size()) QCOMPARE(lines[n].size(), 76);
        ciphertext += lines[n];
    }
    // The settings and their tag, and nothing of the settings in the clear.
    QCOMPARE(QByteArray::fromBase64(ciphertext).size(), settings.size() + 16);
    // Each word of the plain settings is checked on its own and named in the failure message.
    for (const char* clear : {"Export", "genpas", "Phonebook", "0722111111"})
        QVERIFY2(!envelope.contains(clear), clear);
}

// Written by another program from the envelope's description alone (libsodium in C).
void SealedSettingsTest::envelopeAsDescribedOpens() {
    // A fixed vector: a change to how the header is read, how the key is derived or how the layout
    // is parsed makes this fail, which a round trip through seal would not catch.
    const QByteArray envelope = "CORVEX-SEALED-SETTINGS 1\n"
                                "argon2id13 1 8192\n"
                                "salt GXdx9rRfrVK5X8dFOuOYkw==\n"
                                "nonce hdPU4TznrjfKLRggotIk2HsCT9GJGoPL\n"
                                "SMx4fSHO7vKW+PU6bSHwEQJb6Wo0E/QLJQ3NVv8rEJgyxGOKFjqRyA==\n";
    const SealedSettings::Opened opened = SealedSettings::open(envelope, QStringLiteral("parola"));
    QCOMPARE(opened.error, Error::None);
    QCOMPARE(opened.contents, QByteArray("[Options]\nradiogroup1=1\n"));
}

void SealedSettingsTest::writtenCostIsModerate() {
    // No cost passed, so the default: 3 passes and 268435456 bytes, which is 256 MiB.
    const QByteArray envelope = SealedSettings::seal(settings, password);
    QCOMPARE(linesOf(envelope).value(1), QByteArray("argon2id13 3 268435456"));
    QCOMPARE(SealedSettings::open(envelope, password).contents, settings);
}

void SealedSettingsTest::everySealIsNew() {
    const QByteArrayList first = linesOf(sealed());
    const QByteArrayList second = linesOf(sealed());
    // A fresh salt and nonce per seal, so the same settings and password give a different
    // ciphertext.
    QVERIFY(first[2] != second[2]); // salt
    QVERIFY(first[3] != second[3]); // nonce
    QVERIFY(first.mid(4) != second.mid(4));
}

void SealedSettingsTest::wrongPasswordOpensNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("another password") << "something else";
    QTest::newRow("other letter case") << "tr4nsfer!";
    // Differs only in the last character.
    QTest::newRow("same length") << "Tr4nsfer?";
    QTest::newRow("empty") << "";
}

void SealedSettingsTest::wrongPasswordOpensNothing() {
    QFETCH(QString, typed);
    const SealedSettings::Opened opened = SealedSettings::open(sealed(), typed);
    // A wrong password gives the same error as a changed envelope, and no contents at all.
    QCOMPARE(opened.error, Error::NotOpened);
    QVERIFY(opened.contents.isEmpty());
}

void SealedSettingsTest::changedEnvelopeOpensNothing_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<Error>("error");
    // Rows whose values still parse but no longer match the tag give NotOpened; those that cannot
    // be parsed give Malformed.
    QTest::newRow("a ciphertext character") << "ciphertext" << Error::NotOpened;
    QTest::newRow("the last line dropped") << "drop last" << Error::NotOpened;
    QTest::newRow("a line added") << "add line" << Error::NotOpened;
    QTest::newRow("another salt") << "salt" << Error::NotOpened;
    QTest::newRow("another nonce") << "nonce" << Error::NotOpened;
    // Two passes is a valid cost, just not the one the key was derived with.
    QTest::newRow("another cost") << "cost" << Error::NotOpened;
    // 15 bytes instead of 16: refused as Malformed, not tried.
    QTest::newRow("a salt too short") << "short salt" << Error::Malformed;
    QTest::newRow("no nonce line") << "no nonce" << Error::Malformed;
    QTest::newRow("ciphertext not base64") << "not base64" << Error::Malformed;
    // The header kept and the ciphertext replaced by 15 bytes, one short of the 16-byte tag.
    QTest::newRow("ciphertext shorter than its tag") << "only a tag" << Error::Malformed;
    QTest::newRow("another hash") << "argon2i13" << Error::Malformed;
    QTest::newRow("a cost below the least") << "cost 0" << Error::Malformed;
    QTest::newRow("a later version") << "version 2" << Error::NewerVersion;
    // 5 passes, and in the next row 1073741824 bytes, lie beyond the reader's default bound of 3
    // passes and 256 MiB.
    QTest::newRow("a cost beyond what is read") << "cost 5" << Error::TooCostly;
    QTest::newRow("memory beyond what is read") << "memory" << Error::TooCostly;
    // The ciphertext moved through systems that change line ends and pad lines: still the
    // same ciphertext.
    QTest::newRow("CR LF line ends, padded ciphertext lines") << "crlf" << Error::None;
    // Other bytes that read as the same values: the header is bound as it stands, not as its
    // values would be written again.
    QTest::newRow("CR LF line ends, padded header lines") << "crlf header" << Error::NotOpened;
    // From here each row spells the same values with other bytes; since the tag binds the header
    // bytes, each gives NotOpened rather than Malformed.
    QTest::newRow("version 01") << "version 01" << Error::NotOpened;
    QTest::newRow("passes 01") << "passes 01" << Error::NotOpened;
    QTest::newRow("memory with a leading zero") << "memory 0" << Error::NotOpened;
    QTest::newRow("two blanks between values") << "two blanks" << Error::NotOpened;
    QTest::newRow("a tab between values") << "tab" << Error::NotOpened;
    QTest::newRow("a blank before the hash's name") << "leading blank" << Error::NotOpened;
    QTest::newRow("a blank after the salt") << "trailing blank" << Error::NotOpened;
    QTest::newRow("two blanks before the salt") << "salt blanks" << Error::NotOpened;
    QTest::newRow("the salt without its padding") << "salt unpadded" << Error::NotOpened;
    QTest::newRow("the nonce line ended by CR LF") << "nonce cr" << Error::NotOpened;
}

void SealedSettingsTest::changedEnvelopeOpensNothing() {
    QFETCH(QString, change);
    QFETCH(Error, error);
    QByteArrayList lines = linesOf(sealed());
    // The drop last row must leave a ciphertext line behind; the 79 sealed bytes give two lines.
    QVERIFY(lines.size() >= 6); // two lines of ciphertext at least
    // 16 bytes like the real salt, so it parses and only the tag check fails.
    const QByteArray otherSalt = "salt " + QByteArray(16, 'S').toBase64();
    // Each change string picks one edit: crlf appends a blank and CR to every ciphertext line,
    // crlf header does the same to each of the four header lines.
    if (change == "ciphertext")
        replaceCharacter(lines[4], 10);
    else if (change == "drop last")
        lines.removeLast();
    else if (change == "add line")
        lines.insert(4, "AAAA");
    else if (change == "salt")
        lines[2] = otherSalt;
    else if (change == "nonce")
        lines[3] = "nonce " + QByteArray(24, 'N').toBase64();
    else if (change == "cost")
        lines[1] = "argon2id13 2 8192";
    else if (change == "short salt")
        lines[2] = "salt " + QByteArray(15, 'S').toBase64();
    else if (change == "no nonce")
        lines.removeAt(3);
    else if (change == "not base64")
        lines[4][3] = '*';
    else if (change == "only a tag")
        lines = lines.mid(0, 4) << QByteArray(15, 'T').toBase64();
    else if (change == "argon2i13")
        lines[1] = "argon2i13 1 8192";
    else if (change == "cost 0")
        lines[1] = "argon2id13 0 8192";
    else if (change == "version 2")
        lines[0] = "CORVEX-SEALED-SETTINGS 2";
    else if (change == "cost 5")
        lines[1] = "argon2id13 5 8192";
    else if (change == "memory")
        lines[1] = "argon2id13 1 " + QByteArray::number(1024ull * 1024 * 1024);
    else if (change == "crlf")
        for (qsizetype n = 4; n < lines.size(); ++n)
            lines[n] += " \r";
    else if (change == "crlf header")
        for (qsizetype n = 0; n < 4; ++n)
            lines[n] += " \r";
    else if (change == "version 01")
        lines[0] = "CORVEX-SEALED-SETTINGS 01";
    else if (change == "passes 01")
        lines[1] = "argon2id13 01 8192";
    else if (change == "memory 0")
        lines[1] = "argon2id13 1 08192";
    else if (change == "two blanks")
        lines[1] = "argon2id13  1 8192";
    else if (change == "tab")
        lines[1] = "argon2id13\t1 8192";
    else if (change == "leading blank")
        lines[1] = " argon2id13 1 8192";
    else if (change == "trailing blank")
        lines[2] += ' ';
    else if (change == "salt blanks")
        lines[2].insert(4, ' ');
    else if (change == "salt unpadded")
        lines[2].chop(2);
    else if (change == "nonce cr")
        lines[3] += '\r';
    // joined restores the final newline that linesOf removed.
    const SealedSettings::Opened opened = SealedSettings::open(joined(lines), password);
    QCOMPARE(opened.error, error);
    // Contents come back exactly when there is no error.
    QCOMPARE(opened.contents.isEmpty(), error != Error::None);
    if (error == Error::None) QCOMPARE(opened.contents, settings);
    // Every error in the table has English text and a Romanian text that differs from it.
    QVERIFY(!SealedSettings::errorText(error).english.isEmpty() || error == Error::None);
    QVERIFY(SealedSettings::errorText(error).romanian != SealedSettings::errorText(error).english ||
            error == Error::None);
}

void SealedSettingsTest::costBeyondTheReadersBoundIsRefused() {
    // Sealed at 2 passes and 16384 bytes, then read under three bounds.
    const QByteArray envelope = SealedSettings::seal(settings, password, {2, 16384});
    // A bound lower in passes alone, or in memory alone, refuses; the equal bound opens.
    QCOMPARE(SealedSettings::open(envelope, password, {1, 16384}).error, Error::TooCostly);
    QCOMPARE(SealedSettings::open(envelope, password, {2, 8192}).error, Error::TooCostly);
    QCOMPARE(SealedSettings::open(envelope, password, {2, 16384}).contents, settings);
}

void SealedSettingsTest::costBeyondWhatTheProgramWritesIsRefusedUnread_data() {
    QTest::addColumn<QByteArray>("cost");
    QTest::addColumn<Error>("error");
    // 256 MiB, 268435456 bytes.
    const QByteArray megabytes256 = QByteArray::number(256ull * 1024 * 1024);
    QTest::newRow("the program's own cost") << "3 " + megabytes256 << Error::None;
    QTest::newRow("one pass more") << "4 " + megabytes256 << Error::TooCostly;
    QTest::newRow("a megabyte more")
        << "3 " + QByteArray::number(257ull * 1024 * 1024) << Error::TooCostly;
    // Both dimensions past the bound at once.
    QTest::newRow("4 passes, 512 MB")
        << "4 " + QByteArray::number(512ull * 1024 * 1024) << Error::TooCostly;
    QTest::newRow("the least cost") << QByteArray("1 8192") << Error::None;
}

// Read without deriving a key: the refusal costs nothing, whatever the file asks for.
void SealedSettingsTest::costBeyondWhatTheProgramWritesIsRefusedUnread() {
    QFETCH(QByteArray, cost);
    QFETCH(Error, error);
    // The reader's bound equals what the program writes, so these rows sit just at and just past
    // the default cost.
    QCOMPARE(SealedSettings::mostCostRead, SealedSettings::defaultCost);
    QByteArrayList lines = linesOf(sealed());
    lines[1] = "argon2id13 " + cost;
    SealedSettings::Envelope envelope;
    // read only parses the envelope, so even the 4-pass, 512 MiB row returns at once without
    // deriving a key.
    QCOMPARE(SealedSettings::read(joined(lines), envelope), error);
    // The refusal text is checked in both languages for its key phrase.
    const TextPair refusal = SealedSettings::errorText(Error::TooCostly);
    QVERIFY(refusal.english.contains(QStringLiteral("more memory or time")));
    QVERIFY(refusal.romanian.contains(QStringLiteral("mai multa memorie sau timp")));
}

// What the tag binds is the header as it stands in the file; the program's own files are
// written so that this is the header it describes, and so still open.
void SealedSettingsTest::headerBytesAreBoundAsTheyStand() {
    const QByteArray envelope = sealed();
    SealedSettings::Envelope read;
    QCOMPARE(SealedSettings::read(envelope, read), Error::None);
    // The header is the first four lines, each ended by its LF, byte for byte.
    QCOMPARE(read.header, linesOf(envelope).mid(0, 4).join('\n') + '\n');
    QCOMPARE(SealedSettings::open(read, password).contents, settings);
    // The same file with its header ended by CR LF: the values read alike, the bytes differ.
    QByteArray crlf = envelope;
    // Only the header's LFs become CR LF; the ciphertext lines stay as they were.
    crlf.replace(read.header, QByteArray(read.header).replace("\n", "\r\n"));
    SealedSettings::Envelope readCrlf;
    QCOMPARE(SealedSettings::read(crlf, readCrlf), Error::None);
    QCOMPARE(readCrlf.cost, read.cost);
    QCOMPARE(readCrlf.salt, read.salt);
    QCOMPARE(readCrlf.nonce, read.nonce);
    QCOMPARE(readCrlf.ciphertext, read.ciphertext);
    // Same values, different header bytes: the tag check fails.
    QCOMPARE(SealedSettings::open(readCrlf, password).error, Error::NotOpened);
}

void SealedSettingsTest::plainFileIsNotSealed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("settings") << settings;
    QTest::newRow("nothing") << QByteArray();
    // The magic counts only on the first line.
    QTest::newRow("the magic in a later line")
        << QByteArray("[Options]\nCORVEX-SEALED-SETTINGS 1\n");
    // A longer word that starts with the magic is not the magic.
    QTest::newRow("the magic as a longer word") << QByteArray("CORVEX-SEALED-SETTINGSX 1\n");
}

void SealedSettingsTest::plainFileIsNotSealed() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!SealedSettings::isSealed(bytes));
    // open reports NotSealed for these, not Malformed.
    QCOMPARE(SealedSettings::open(bytes, password).error, Error::NotSealed);
}

// Runs under a QCoreApplication; no widgets are needed.
QTEST_GUILESS_MAIN(SealedSettingsTest)
#include "tst_sealedsettings.moc"
