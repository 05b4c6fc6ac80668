#include "online/UpdateTexts.h"

#include <QtTest>

// The update page and the mirror list as the maker's site writes them.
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
};

void UpdateTextsTest::notice_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("two entries, a tail without '#' is no entry")
        << "4.48\r\nfix one# fix two# not shown" << true << "4.48"
        << QStringList{"- fix one", "- fix two"};
    QTest::newRow("an entry over several lines, empty lines dropped")
        << "4.49  first\r\nline two\r\n\r\n#\nsecond#." << true << "4.49"
        << QStringList{"- first", "line two", "- second"};
    QTest::newRow("the character after '#' is skipped whatever it is")
        << "4.50xxa#Zb#" << true << "4.50" << QStringList{"- a", "- b"};
    QTest::newRow("version only") << "4.47" << true << "4.47" << QStringList{};
    QTest::newRow("empty page") << "" << false << "" << QStringList{};
    QTest::newRow("page beginning with a space") << " 4.48  a#" << false << "" << QStringList{};
}

void UpdateTextsTest::notice() {
    QFETCH(QString, page);
    QFETCH(bool, read);
    QFETCH(QString, version);
    QFETCH(QStringList, changes);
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
    QTest::newRow("last line without its line end is no entry")
        << "u1\r\nu2\r\nu3" << QStringList{"u1", "u2"};
    QTest::newRow("every line ended") << "u1\r\nu2\r\n" << QStringList{"u1", "u2"};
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
    for (int i = 1; i <= 130; ++i)
        text += QStringLiteral("http://m%1.example/corvex\r\n").arg(i);
    const QStringList entries = UpdateTexts::mirrorEntries(text);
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

QTEST_GUILESS_MAIN(UpdateTextsTest)
#include "tst_updatetexts.moc"
