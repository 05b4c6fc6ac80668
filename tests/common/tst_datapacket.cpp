/*
 * Tests a table that writes itself as DATAPACKET XML and reads such XML back. The tests cover the
 * exact text written, values and nulls surviving a write and a read, text cut to a field's width,
 * and packets carrying a change log or windows-1250 bytes. They also cover elements in an unusual
 * order, refusal of input that is no packet, and saving over an existing file. Most tests start
 * from listingShape's four fields, build rows against them with makeRow, and carry those rows
 * through toXml and fromXml or through save and load.
 */
#include "common/DataPacket.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using FieldType = DataPacket::FieldType;

// Four fields: strings of width 250 and 10, a boolean and an integer, written as fieldtype string,
// boolean and i4, with WIDTH only on the strings.
DataPacket listingShape() {
    DataPacket packet;
    packet.fields = {{QStringLiteral("tv_entry"), FieldType::String, 250},
                     {QStringLiteral("tv_schedule"), FieldType::Boolean, 0},
                     {QStringLiteral("tv_tag"), FieldType::Integer, 0},
                     {QStringLiteral("tv_time"), FieldType::String, 10}};
    return packet;
}

} // namespace

class DataPacketTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesThePacketForm();
    void roundTripKeepsValuesAndNulls_data();
    void roundTripKeepsValuesAndNulls();
    void textIsCutToItsWidth();
    void readsPacketsWithAChangeLog();
    void readsWindows1250Files();
    void everyRowHoldsOneValuePerField_data();
    void everyRowHoldsOneValuePerField();
    void refusesWhatIsNoPacket_data();
    void refusesWhatIsNoPacket();
    void savingReplacesTheFile();
};

void DataPacketTest::writesThePacketForm() {
    DataPacket packet = listingShape();
    packet.rows.append(
        packet.makeRow({QStringLiteral("20:00   Stiri"), true, 3, QStringLiteral("19:55")}));
    // A null value leaves its attribute out of the ROW, while the quote, angle brackets and
    // ampersand in the text are written as entities.
    packet.rows.append(
        packet.makeRow({QStringLiteral("a \"b\" <c> & d"), QVariant(), 0, QVariant()}));
    const QString xml = QString::fromUtf8(packet.toXml());
    // Two spaces separate the XML declaration from DATAPACKET, and an empty PARAMS element is
    // written even when there is nothing in it.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"tv_entry\" fieldtype=\"string\" WIDTH=\"250\"/>"
        "<FIELD attrname=\"tv_schedule\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"tv_tag\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"tv_time\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW tv_entry=\"20:00   Stiri\" tv_schedule=\"TRUE\" tv_tag=\"3\" tv_time=\"19:55\"/>"
        "<ROW tv_entry=\"a &quot;b&quot; &lt;c&gt; &amp; d\" tv_tag=\"0\"/>"
        "</ROWDATA></DATAPACKET>");
    QCOMPARE(xml, expected);
}

void DataPacketTest::roundTripKeepsValuesAndNulls_data() {
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("all set") << QVariantList{QStringLiteral("08:30   Film"), false, 12,
                                             QStringLiteral("08:25")};
    // A single blank and a zero are set values, not nulls, and must come back as set values.
    QTest::newRow("nulls stay null")
        << QVariantList{QStringLiteral(" "), QVariant(), 0, QVariant()};
    QTest::newRow("diacritics and marks") << QVariantList{
        QStringLiteral("\u0163ar\u0103 \"x\" <y> & \u20ac"), true, -1, QStringLiteral("")};
    // XML attribute parsing turns raw tabs and line breaks into spaces, so this row checks that
    // they are written in a form that reads back as the same characters; 2147483647, the largest
    // 32-bit int, must fit the i4 field whole.
    QTest::newRow("line breaks and tabs")
        << QVariantList{QStringLiteral("a\r\nb\tc"), true, 2147483647, QStringLiteral("x")};
}

void DataPacketTest::roundTripKeepsValuesAndNulls() {
    QFETCH(QVariantList, values);
    DataPacket written = listingShape();
    written.rows.append(written.makeRow(values));
    DataPacket read;
    QString error;
    QVERIFY2(DataPacket::fromXml(written.toXml(), read, &error), qPrintable(error));
    QCOMPARE(read.fields.size(), 4);
    QCOMPARE(read.fields[0].width, 250);
    QCOMPARE(read.fields[2].type, FieldType::Integer);
    QCOMPARE(read.rows.size(), 1);
    for (int column = 0; column < 4; ++column) {
        // Nullness is compared first, so a null that comes back as an empty value fails; only set
        // values are then compared as QVariants, which also compares their types.
        QCOMPARE(read.rows[0][column].isNull(), values[column].isNull());
        if (!values[column].isNull()) QCOMPARE(read.rows[0][column], values[column]);
    }
}

void DataPacketTest::textIsCutToItsWidth() {
    DataPacket packet = listingShape();
    // makeRow itself cuts text to the field's width: 300 characters become the 250 of tv_entry,
    // and the 14 characters of the time become the first 10.
    const DataPacket::Row row =
        packet.makeRow({QString(300, u'a'), true, 1, QStringLiteral("12:00:00:00:00")});
    QCOMPARE(row[0].toString().size(), 250);
    QCOMPARE(row[3].toString(), QStringLiteral("12:00:00:0"));
}

void DataPacketTest::readsPacketsWithAChangeLog() {
    const QByteArray xml =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Currency\" fieldtype=\"string\" WIDTH=\"250\"/>"
        "<FIELD attrname=\"NUM\" fieldtype=\"string\" WIDTH=\"250\"/></FIELDS>"
        "<PARAMS CHANGE_LOG=\"1 0 4 2 0 4\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"4\" Currency=\"Euro\" NUM=\"EUR\"/>"
        "<ROW RowState=\"4\" Currency=\"SDR\" NUM=\"XDR\"/></ROWDATA></DATAPACKET>";
    DataPacket read;
    QString error;
    // The CHANGE_LOG parameters and the RowState attributes are accepted, and the rows read as
    // plain rows.
    QVERIFY2(DataPacket::fromXml(xml, read, &error), qPrintable(error));
    QCOMPARE(read.rows.size(), 2);
    QCOMPARE(read.rows[1], (DataPacket::Row{QStringLiteral("SDR"), QStringLiteral("XDR")}));
    // Field names are found regardless of case: num finds NUM at index 1.
    QCOMPARE(read.fieldIndex(QStringLiteral("num")), 1);
}

void DataPacketTest::readsWindows1250Files() {
    // No encoding is declared, and the byte inside the text cannot begin a UTF-8 sequence, yet the
    // value is expected to read as windows-1250 text.
    const QByteArray xml =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Currency\" fieldtype=\"string\" WIDTH=\"250\"/></FIELDS><PARAMS/>"
        "</METADATA><ROWDATA><ROW Currency=\"Francul elve\xFEian\"/></ROWDATA></DATAPACKET>";
    DataPacket read;
    // The error argument may be left out.
    QVERIFY(DataPacket::fromXml(xml, read));
    QCOMPARE(read.rows.value(0).value(0).toString(), QStringLiteral("Francul elve\u0163ian"));
}

// Rows read before a field is declared get a null value for it, so that each row keeps one
// value per field and the packet writes back to the same table.
void DataPacketTest::everyRowHoldsOneValuePerField_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("rowCount");
    // A FIELD after ROWDATA and outside METADATA still declares field b, so the single row gains a
    // null for it.
    QTest::newRow("field after the rows")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" fieldtype=\"i4\"/>"
                      "</FIELDS></METADATA><ROWDATA><ROW a=\"1\"/></ROWDATA>"
                      "<FIELD attrname=\"b\" fieldtype=\"boolean\"/></DATAPACKET>")
        << 2 << 1;
    // Both rows are read before field a is declared; the second ROW has no attributes at all.
    QTest::newRow("rows before the metadata")
        << QByteArray("<DATAPACKET><ROWDATA><ROW a=\"1\"/><ROW/></ROWDATA><METADATA><FIELDS>"
                      "<FIELD attrname=\"a\" fieldtype=\"string\" WIDTH=\"5\"/></FIELDS>"
                      "</METADATA></DATAPACKET>")
        << 1 << 2;
    // Nested ROWDATA and a FIELD inside ROWDATA are both accepted, giving one field and one row.
    QTest::newRow("row data within row data")
        << QByteArray("<DATAPACKET><METADATA/><ROWDATA><ROWDATA><ROW a=\"2\"/></ROWDATA>"
                      "<FIELD attrname=\"a\" fieldtype=\"i4\"/></ROWDATA></DATAPACKET>")
        << 1 << 1;
}

void DataPacketTest::everyRowHoldsOneValuePerField() {
    QFETCH(QByteArray, xml);
    QFETCH(int, fieldCount);
    QFETCH(int, rowCount);
    DataPacket read;
    QString error;
    QVERIFY2(DataPacket::fromXml(xml, read, &error), qPrintable(error));
    QCOMPARE(read.fields.size(), fieldCount);
    QCOMPARE(read.rows.size(), rowCount);
    // Each row is as wide as the field list, and writing the packet and reading it again must give
    // the same rows.
    for (const DataPacket::Row& row : std::as_const(read.rows))
        QCOMPARE(row.size(), fieldCount);
    DataPacket reread;
    QVERIFY(DataPacket::fromXml(read.toXml(), reread));
    QCOMPARE(reread.rows, read.rows);
}

void DataPacketTest::refusesWhatIsNoPacket_data() {
    QTest::addColumn<QByteArray>("xml");
    DataPacket packet = listingShape();
    packet.rows.append(packet.makeRow({QStringLiteral("x"), true, 1, QStringLiteral("y")}));
    const QByteArray whole = packet.toXml();
    QTest::newRow("empty") << QByteArray();
    // Half of a real packet is XML cut off mid-element.
    QTest::newRow("cut short") << whole.left(whole.size() / 2);
    QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>");
    // The explicit length of 14 keeps the leading zero byte, which a constructor taking only the
    // pointer would stop at.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xFF\xFE garbage", 14);
    QTest::newRow("unknown field type")
        << QByteArray("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"a\" "
                      "fieldtype=\"blob\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>");
    // Fields that no row could carry as attributes: the packet could not be written back.
    const auto withFields = [](const QByteArray& fields) {
        // The single row sets a, so each field variant below is tried against data that names it.
        return "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
               "</FIELDS></METADATA><ROWDATA><ROW a=\"1\"/></ROWDATA></DATAPACKET>";
    };
    // A name declared twice, no name, a name with a blank or a quote, and a prefix bound to no
    // namespace: none of these can stand as an attribute of a ROW.
    QTest::newRow("field twice") << withFields("<FIELD attrname=\"a\" fieldtype=\"i4\"/>"
                                               "<FIELD attrname=\"a\" fieldtype=\"i4\"/>");
    QTest::newRow("field without name") << withFields("<FIELD fieldtype=\"i4\"/>");
    QTest::newRow("name with a blank") << withFields("<FIELD attrname=\"a b\" fieldtype=\"i4\"/>");
    QTest::newRow("name with a quote")
        << withFields("<FIELD attrname=\"a=&quot;&quot; b\" fieldtype=\"i4\"/>");
    QTest::newRow("undeclared prefix") << withFields("<FIELD attrname=\"x:a\" fieldtype=\"i4\"/>");
}

void DataPacketTest::refusesWhatIsNoPacket() {
    QFETCH(QByteArray, xml);
    // The target starts with four fields, so a refused read that cleared or changed it would show
    // in the last check.
    DataPacket read = listingShape();
    QString error;
    QVERIFY(!DataPacket::fromXml(xml, read, &error));
    QVERIFY(!error.isEmpty());
    // The table given keeps what it held.
    QCOMPARE(read.fields.size(), 4);
}

void DataPacketTest::savingReplacesTheFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("day.xml"));
    DataPacket first = listingShape();
    first.rows.append(first.makeRow({QStringLiteral("old"), false, 0, QVariant()}));
    // The second save to the same path must replace the first file, leaving one row, the new one.
    QVERIFY(first.save(path));
    DataPacket second = listingShape();
    second.rows.append(second.makeRow({QStringLiteral("new"), true, 1, QVariant()}));
    QVERIFY(second.save(path));
    DataPacket read;
    QVERIFY(DataPacket::load(path, read));
    QCOMPARE(read.rows.size(), 1);
    QCOMPARE(read.rows[0][0].toString(), QStringLiteral("new"));
    QString error;
    // Saving into a folder that does not exist fails with an error text; loading a file that does
    // not exist fails as well.
    QVERIFY(!second.save(folder.filePath(QStringLiteral("no/such/folder/x.xml")), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!DataPacket::load(folder.filePath(QStringLiteral("missing.xml")), read, &error));
}

QTEST_GUILESS_MAIN(DataPacketTest)
#include "tst_datapacket.moc"
