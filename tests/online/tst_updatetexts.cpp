/*
 * Checks the text formats of an update: UpdateTexts reads the update page into a version and a
 * list of changes, splits the mirror list into at most maxMirrors entries and tells which entries
 * are web addresses, while UpdateManifest reads a manifest and compares versions. Each pair of
 * _data and test methods feeds rows of input and expected output to one function, with no network
 * or files. 4.47 serves as our version throughout: isNewVersion counts any other text as new,
 * while isNewer asks for a later number.
 */
#include "online/UpdateManifest.h"
#include "online/UpdateTexts.h"

#include <QtTest>

// The update page, the mirror list and a release's manifest as the maker's site writes them.
class UpdateTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notice_data();
    void notice();
    void versionsOtherThanOursAreNew_data();
    void versionsOtherThanOursAreNew();
    void mirrorEntries_data();
    void mirrorEntries();
    void atMostAHundredMirrors();
    void onlyWebAddressesAreMirrors_data();
    void onlyWebAddressesAreMirrors();
    void manifest_data();
    void manifest();
    void onlyALaterVersionIsNewer_data();
    void onlyALaterVersionIsNewer();
};

void UpdateTextsTest::notice_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("changes");
    // In every row that is read, the two characters after the version are dropped, whether they
    // are CR LF, two spaces or "xx"; each entry runs up to a '#', and text after the last '#' is
    // no entry.
    QTest::newRow("two entries, a tail without '#' is no entry")
        << "4.48\r\nfix one# fix two# not shown" << true << "4.48"
        << QStringList{"- fix one", "- fix two"};
    // The text before the first '#' gives "- first" and "line two" with the empty line dropped;
    // the '\n' after '#' is skipped, "second" is the next entry and the "." after it has no '#'.
    QTest::newRow("an entry over several lines, empty lines dropped")
        << "4.49  first\r\nline two\r\n\r\n#\nsecond#." << true << "4.49"
        << QStringList{"- first", "line two", "- second"};
    QTest::newRow("the character after '#' is skipped whatever it is")
        << "4.50xxa#Zb#" << true << "4.50" << QStringList{"- a", "- b"};
    QTest::newRow("version only") << "4.47" << true << "4.47" << QStringList{};
    // An empty page and a page that starts with a space give no notice at all.
    QTest::newRow("empty page") << "" << false << "" << QStringList{};
    QTest::newRow("page beginning with a space") << " 4.48  a#" << false << "" << QStringList{};
}

void UpdateTextsTest::notice() {
    QFETCH(QString, page);
    QFETCH(bool, read);
    QFETCH(QString, version);
    QFETCH(QStringList, changes);
    // A row with read false expects nullopt, and then version and changes are not looked at.
    const std::optional<UpdateTexts::Notice> notice = UpdateTexts::readNotice(page);
    QCOMPARE(notice.has_value(), read);
    if (!read) return;
    QCOMPARE(notice->version, version);
    QCOMPARE(notice->changes, changes);
}

void UpdateTextsTest::versionsOtherThanOursAreNew_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("isNew");
    QTest::newRow("ours") << "4.47" << false;
    QTest::newRow("newer") << "4.48" << true;
    // Only a difference from our version counts here, so an older number or a word is new;
    // onlyALaterVersionIsNewer below covers the numeric comparison.
    QTest::newRow("older counts too") << "4.46" << true;
    QTest::newRow("any other text") << "beta" << true;
}

void UpdateTextsTest::versionsOtherThanOursAreNew() {
    QFETCH(QString, version);
    QFETCH(bool, isNew);
    QCOMPARE(UpdateTexts::isNewVersion(version), isNew);
}

void UpdateTextsTest::mirrorEntries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    // Only CR LF ends an entry; text after the last CR LF is dropped.
    QTest::newRow("last line without its line end is no entry")
        << "u1\r\nu2\r\nu3" << QStringList{"u1", "u2"};
    QTest::newRow("every line ended") << "u1\r\nu2\r\n" << QStringList{"u1", "u2"};
    // A bare LF stays inside its entry, so "u1\nu2" is one entry.
    QTest::newRow("a bare LF ends no line") << "u1\nu2\r\n" << QStringList{"u1\nu2"};
    QTest::newRow("one line, not ended") << "u1" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void UpdateTextsTest::mirrorEntries() {
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QCOMPARE(UpdateTexts::mirrorEntries(text), entries);
}

void UpdateTextsTest::atMostAHundredMirrors() {
    QString text;
    // 130 ended lines, 30 more than the limit.
    for (int i = 1; i <= 130; ++i)
        text += QStringLiteral("http://m%1.example/corvex\r\n").arg(i);
    const QStringList entries = UpdateTexts::mirrorEntries(text);
    // Lines past the limit are dropped from the end, and the first hundred keep their order.
    QCOMPARE(entries.size(), UpdateTexts::maxMirrors);
    QCOMPARE(entries.first(), QStringLiteral("http://m1.example/corvex"));
    QCOMPARE(entries.last(), QStringLiteral("http://m100.example/corvex"));
}

void UpdateTextsTest::onlyWebAddressesAreMirrors_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("usable");
    QTest::newRow("http") << "http://mirror.example/corvex" << true;
    QTest::newRow("https with port") << "https://127.0.0.1:8443/x/corvex" << true;
    QTest::newRow("upper-case scheme") << "HTTP://mirror.example/corvex" << true;
    // Only http and https, in any case and with a host, are usable; other schemes, bare paths, an
    // empty host and the empty text are not.
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://mirror.example/corvex" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("a program path") << "/usr/bin/xterm" << false;
    QTest::newRow("no host") << "http:///corvex" << false;
    QTest::newRow("empty") << "" << false;
}

void UpdateTextsTest::onlyWebAddressesAreMirrors() {
    QFETCH(QString, entry);
    QFETCH(bool, usable);
    QCOMPARE(UpdateTexts::isUsableMirror(entry), usable);
}

void UpdateTextsTest::manifest_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error"); // empty: it reads
    // 64 'a' digits read as 32 bytes of 0xaa, the value manifest() expects.
    const QByteArray hash(64, 'a');
    const QByteArray good = "program: corvex\nfile: corvex-4.48\nplatform: x86_64\nversion: "
                            "4.48\nsize: 5242880\nsha256: " +
                            hash + '\n';
    QTest::newRow("as the tool writes it") << good << QString();
    // Fields may come in any order, and a field the reader does not know is skipped.
    QTest::newRow("another order, a later tool's field read past")
        << "sha256: " + hash +
               "\nsigned-on: 2026-12-16\nsize: 5242880\nplatform: x86_64\nversion: 4.48\nfile: "
               "corvex-4.48\nprogram: corvex\n"
        << QString();
    // Older manifests named neither: such a one says nothing of the file it was made for.
    QTest::newRow("no file") << QByteArray(good).replace("file: corvex-4.48\n", "")
                             << "it names no file";
    QTest::newRow("no platform") << QByteArray(good).replace("platform: x86_64\n", "")
                                 << "it names no platform";
    // Every line must end in LF, the last one included.
    QTest::newRow("no line end at the end") << good.chopped(1) << "its last line has no end";
    // CR LF line ends are refused with the line-form error, as an empty line is.
    QTest::newRow("CR LF line ends")
        << QByteArray(good).replace("\n", "\r\n") << "a line is not \"name: value\"";
    QTest::newRow("an empty line") << good + '\n' << "a line is not \"name: value\"";
    // A repeated field is refused even when its first value is good.
    QTest::newRow("a field twice") << good + "version: 4.99\n"
                                   << "\"version\" is given twice";
    QTest::newRow("no size") << QByteArray(good).replace("size: 5242880\n", "")
                             << "it names no size";
    QTest::newRow("a size with a sign")
        << QByteArray(good).replace("5242880", "-1") << "its size is not well formed";
    // Nineteen nines are more than the largest qint64, 9223372036854775807, so the size is
    // refused.
    QTest::newRow("a size too large for a number")
        << QByteArray(good).replace("5242880", QByteArray(19, '9'))
        << "its size is not well formed";
    QTest::newRow("a version with a word")
        << QByteArray(good).replace("4.48", "4.48-beta") << "its version is not well formed";
    // The hash must be exactly 64 lower-case hex digits.
    QTest::newRow("upper-case hash")
        << QByteArray(good).replace(hash, QByteArray(64, 'A')) << "its sha256 is not well formed";
    QTest::newRow("a short hash") << QByteArray(good).replace(hash, QByteArray(62, 'a'))
                                  << "its sha256 is not well formed";
    // Empty text reports the line-end error, not a missing field.
    QTest::newRow("empty") << QByteArray() << "its last line has no end";
    // The note is a field the reader skips, so only the total of more than 70000 bytes, over the
    // 65536 limit, makes this row fail.
    QTest::newRow("larger than a manifest can be")
        << good + "note: " + QByteArray(70000, 'n') + '\n'
        << "it is larger than 65536 bytes";
}

void UpdateTextsTest::manifest() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString found;
    const std::optional<UpdateManifest::Manifest> manifest = UpdateManifest::read(text, &found);
    // On success found must stay empty; on failure it must hold exactly the row's message.
    QCOMPARE(found, error);
    QCOMPARE(manifest.has_value(), error.isEmpty());
    if (!manifest) return;
    QCOMPARE(manifest->program, QStringLiteral("corvex"));
    QCOMPARE(manifest->version, QStringLiteral("4.48"));
    QCOMPARE(manifest->size, qint64(5242880));
    QCOMPARE(manifest->sha256, QByteArray(32, '\xaa'));
    QCOMPARE(manifest->file, QStringLiteral("corvex-4.48"));
    QCOMPARE(manifest->platform, QStringLiteral("x86_64"));
}

void UpdateTextsTest::onlyALaterVersionIsNewer_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newer");
    QTest::newRow("the next one") << "4.48" << true;
    QTest::newRow("a major one") << "5.0" << true;
    // Versions compare number by number: 4.100 is after 4.99 since 100 > 99, 4.5 is before 4.47
    // since 5 < 47, and a trailing .0 changes nothing.
    QTest::newRow("numbers, not text: 4.100 after 4.99") << "4.100" << true;
    QTest::newRow("our own") << "4.47" << false;
    QTest::newRow("our own, with a zero") << "4.47.0" << false;
    QTest::newRow("an older one") << "4.46" << false;
    QTest::newRow("4.5 is before 4.47") << "4.5" << false;
    // Text that is no version, and the empty text, are never newer.
    QTest::newRow("no version") << "beta" << false;
    QTest::newRow("empty") << "" << false;
}

void UpdateTextsTest::onlyALaterVersionIsNewer() {
    QFETCH(QString, version);
    QFETCH(bool, newer);
    QCOMPARE(UpdateManifest::isNewer(version, QStringLiteral("4.47")), newer);
}

QTEST_GUILESS_MAIN(UpdateTextsTest)
#include "tst_updatetexts.moc"
