/*
 * Converts a typed table to and from the XML data-packet form. toXml writes the FIELDS metadata
 * and then one ROW element per row, with each value as an attribute named after its field. fromXml
 * decodes the bytes, streams through the elements and collects the FIELDs outside ROWDATA and the
 * ROWs inside it, typing each value to its field. It builds a separate packet and copies it out
 * only on success, so the caller's packet is untouched on error. save writes through FileReplace;
 * load reads the whole file and parses it.
 */
#include "common/DataPacket.h"

#include "common/FileReplace.h"
#include "common/TextCodec.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

using FieldType = DataPacket::FieldType;

struct TypeName {
    FieldType type;
    const char* name;
};
// The file's names for the three field types; reading matches them without regard to case.
constexpr TypeName typeNames[] = {
    {FieldType::String, "string"}, {FieldType::Boolean, "boolean"}, {FieldType::Integer, "i4"}};

QString nameOf(FieldType type) {
    for (const TypeName& entry : typeNames)
        if (entry.type == type) return QString::fromLatin1(entry.name);
    // A type missing from the table is written with an empty name.
    return {};
}

bool typeNamed(QStringView name, FieldType& type) {
    for (const TypeName& entry : typeNames)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            type = entry.type;
            return true;
        }
    return false;
}

QString written(const QVariant& value, FieldType type) {
    switch (type) {
    case FieldType::Boolean:
        // Booleans are written as TRUE and FALSE, integers through a 64-bit number, and strings as
        // they are.
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::String:
        break;
    }
    return value.toString();
}

QVariant typed(const QVariant& value, const DataPacket::Field& field) {
    // Null stays null whatever the type.
    if (value.isNull()) return {};
    switch (field.type) {
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::QString)
            return value.toString().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        return value.toBool();
    case FieldType::Integer:
        // Text that is not a number gives 0.
        return value.toInt();
    case FieldType::String:
        break;
    }
    const QString text = value.toString();
    // For example width 3 cuts "ABCD" to "ABC"; width 0 or less keeps the whole text.
    return field.width > 0 ? text.left(field.width) : text;
}

// The XML as text: by its mark or declaration when it has one, else UTF-8 when valid, else
// Windows-1250.
QString xmlText(const QByteArray& xml) {
    // Either UTF-16 byte-order mark sends the whole input to the UTF-16 decoder, which uses the
    // mark to pick the byte order.
    if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16);
        return decoder.decode(xml);
    }
    // A UTF-8 mark is dropped before the 8-bit decoding.
    QByteArray body = xml.startsWith("\xEF\xBB\xBF") ? xml.mid(3) : xml;
    return TextCodec::decode8Bit(body);
}

// Each row carries its values as attributes named after the fields: a field whose name is
// no attribute name, or that comes twice, makes a packet that could not be written back.
bool isAttributeName(const QString& name) {
    // The name is tried as the sole attribute of a tiny element; it passes only if that parses
    // without error into exactly one attribute whose name reads back unchanged, so an empty name
    // fails.
    QXmlStreamReader probe(QStringLiteral("<r %1=\"\"/>").arg(name));
    // Skips the document start to reach the element.
    while (!probe.atEnd() && probe.readNext() != QXmlStreamReader::StartElement)
        ;
    const QXmlStreamAttributes attributes = probe.attributes();
    return !probe.hasError() && attributes.size() == 1 &&
           attributes.first().qualifiedName() == name;
}

bool isNewFieldName(const QList<DataPacket::Field>& fields, const QString& name) {
    // The duplicate check here is exact, while fieldIndex matches without regard to case.
    for (const DataPacket::Field& field : fields)
        if (field.name == name) return false;
    return isAttributeName(name);
}

} // namespace

// Returns the first field whose name matches without regard to case, or -1 when none does.
qsizetype DataPacket::fieldIndex(const QString& name) const {
    for (qsizetype index = 0; index < fields.size(); ++index)
        if (fields[index].name.compare(name, Qt::CaseInsensitive) == 0) return index;
    return -1;
}

DataPacket::Row DataPacket::makeRow(const QList<QVariant>& values) const {
    Row row;
    for (qsizetype index = 0; index < fields.size(); ++index)
        row.append(typed(values.value(index), fields[index]));
    return row;
}

QByteArray DataPacket::toXml() const {
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("DATAPACKET"));
    writer.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    writer.writeStartElement(QStringLiteral("METADATA"));
    writer.writeStartElement(QStringLiteral("FIELDS"));
    for (const Field& field : fields) {
        writer.writeEmptyElement(QStringLiteral("FIELD"));
        writer.writeAttribute(QStringLiteral("attrname"), field.name);
        writer.writeAttribute(QStringLiteral("fieldtype"), nameOf(field.type));
        // Only string fields carry a WIDTH.
        if (field.type == FieldType::String)
            writer.writeAttribute(QStringLiteral("WIDTH"), QString::number(field.width));
    }
    writer.writeEndElement();
    // PARAMS is written empty.
    writer.writeEmptyElement(QStringLiteral("PARAMS"));
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("ROWDATA"));
    for (const Row& row : rows) {
        writer.writeEmptyElement(QStringLiteral("ROW"));
        for (qsizetype index = 0; index < fields.size(); ++index) {
            const QVariant value = row.value(index);
            // Null values are left out, and reading a row back turns a missing attribute into null
            // again.
            if (!value.isNull())
                writer.writeAttribute(fields[index].name, written(value, fields[index].type));
        }
    }
    writer.writeEndElement();
    writer.writeEndElement();
    // The declaration as the packets have always carried it; without an encoding the text
    // is UTF-8.
    return "<?xml version=\"1.0\" standalone=\"yes\"?>  " + xml;
}

bool DataPacket::fromXml(const QByteArray& xml, DataPacket& packet, QString* error) {
    // The parse fills this local packet; the caller's packet is replaced only at the end, on
    // success.
    DataPacket read;
    QXmlStreamReader reader(xmlText(xml));
    bool sawPacket = false;
    bool inRowData = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            // Among all the non-start tokens, only the end of ROWDATA matters: it ends the row
            // section.
            if (reader.isEndElement() && reader.name() == QLatin1String("ROWDATA"))
                inRowData = false;
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == QLatin1String("DATAPACKET")) {
            sawPacket = true;
        } else if (reader.name() == QLatin1String("FIELD") && !inRowData) {
            Field field;
            field.name = attributes.value(QLatin1String("attrname")).toString();
            // raiseError ends the loop at the next check; the field is still appended but the
            // packet is discarded.
            if (!typeNamed(attributes.value(QLatin1String("fieldtype")), field.type))
                reader.raiseError(QStringLiteral("unknown field type \"%1\"")
                                      .arg(attributes.value(QLatin1String("fieldtype"))));
            // A missing WIDTH reads as 0, which means no cut.
            field.width = attributes.value(QLatin1String("WIDTH")).toInt();
            if (!isNewFieldName(read.fields, field.name))
                reader.raiseError(QStringLiteral("bad field name \"%1\"").arg(field.name));
            read.fields.append(field);
        } else if (reader.name() == QLatin1String("ROWDATA")) {
            inRowData = true;
        } else if (reader.name() == QLatin1String("ROW") && inRowData) {
            Row row;
            for (const Field& field : std::as_const(read.fields))
                row.append(attributes.hasAttribute(field.name)
                               ? typed(attributes.value(field.name).toString(), field)
                               : QVariant());
            read.rows.append(row);
        }
    }
    // An earlier parse error is kept in preference to this message.
    if (!reader.hasError() && !sawPacket)
        reader.raiseError(QStringLiteral("the file holds no data packet"));
    // A field declared after some rows is null in them: each row holds one value per field.
    for (Row& row : read.rows)
        row.resize(read.fields.size());
    if (reader.hasError()) {
        if (error)
            *error =
                QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
        return false;
    }
    packet = read;
    return true;
}

bool DataPacket::save(const QString& path, QString* error) const {
    // The XML is built in full first and then handed over with the default access.
    return FileReplace::write(path, toXml(), FileReplace::Access::Default, error);
}

bool DataPacket::load(const QString& path, DataPacket& packet, QString* error) {
    QFile file(path);
    // A file that cannot be opened reports the file's own error text.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    return fromXml(file.readAll(), packet, error);
}
