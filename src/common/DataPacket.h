#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A table as the program keeps it in its XML data-packet files (the exchange tables and the
// TV day files): typed columns and rows of values, a missing value being null.
struct DataPacket {
    enum class FieldType { String, Boolean, Integer };
    struct Field {
        QString name;
        FieldType type = FieldType::String;
        int width = 0; // strings only; longer text is cut to it
    };
    using Row = QList<QVariant>; // one value per field, in field order

    QList<Field> fields;
    QList<Row> rows;

    qsizetype fieldIndex(const QString& name) const;
    // A row of this table's shape, with the given values cut and typed to their fields.
    Row makeRow(const QList<QVariant>& values) const;

    // The packet as XML: declaration, DATAPACKET, METADATA with FIELDS, ROWDATA with one ROW
    // per row; text in UTF-8.
    QByteArray toXml() const;
    // Reads a packet, with or without a change log (RowState attributes, CHANGE_LOG). Files
    // in UTF-8 or UTF-16 (by their declaration or mark) are read as such, other undeclared
    // 8-bit files as Windows-1250. False, with `error` set, when it is no data packet.
    static bool fromXml(const QByteArray& xml, DataPacket& packet, QString* error = nullptr);

    // File forms of the two above; saving replaces the file whole or not at all.
    bool save(const QString& path, QString* error = nullptr) const;
    static bool load(const QString& path, DataPacket& packet, QString* error = nullptr);
};
