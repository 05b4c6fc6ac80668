#pragma once

#include "common/DataPacket.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// One row of the exchange table: a currency and its rate in lei.
struct ExchangeRow {
    QString currency; // name, Romanian without diacritics ("Dolarul SUA")
    QString code;     // "USD"
    QString rol;      // the rate in old lei, a whole number ("35153")
    QString ron;      // the rate in new lei as the page writes it ("3,5153")
    QString dif = QStringLiteral("0");
    bool operator==(const ExchangeRow&) const = default;
};

// The rules of the exchange table: reading the bank's page, old-lei values, file names by
// date and the file form.
namespace ExchangeTable {

// The column titles, in order: Currency, NUM, ROL, RON, DIF.
QStringList columnTitles();

// What a page gave: the rows read, in the order of the key table, and where reading stopped.
struct PageReading {
    QList<ExchangeRow> rows;
    // The code of the currency whose rate did not read; empty when every key found was read.
    QString unreadableCode;
};
// Cuts the rates out of the page's lines: tags stripped, each key's first line, the rate
// five lines below it.
PageReading CursDone(const QStringList& pageLines);

// The RON text as old lei ("3,5153" -> "35153"); nothing when it reads as no number.
std::optional<QString> RonToRol(const QString& ron);
// The file-name stem of a day: its short date form (day and month as two digits, see
// FileDate) without '/', '\', '-', ':' and '.'.
QString DateToFile(const QDate& day, const QLocale& locale);

DataPacket toPacket(const QList<ExchangeRow>& rows);
// The rows of a stored table; an empty first row (no currency) is dropped.
QList<ExchangeRow> fromPacket(const DataPacket& packet);

} // namespace ExchangeTable
