/*
 * Reads the bank's rate page into rows, turns new-lei rates into whole old-lei values, builds day
 * file stems and moves rows to and from the stored DataPacket form. CursDone finds each currency
 * by the key the page writes and hands its rate text to RonToRol. toPacket and fromPacket share
 * columnTitles, so stored columns are matched by title rather than position.
 */
#include "rates/ExchangeTable.h"

#include "common/FileDate.h"
#include "common/StripTags.h"

#include <cmath>

namespace {

// The currencies, in the order the table shows them: the name and code as the bank's page
// writes them together, and the name the table stores where it differs.
struct CurrencyKey {
    // Searched for in the stripped lines; it ends in the three-letter code, which CursDone cuts
    // off with right(3).
    const char16_t* pageKey;
    // Null when the table stores the page key itself, e.g. "Forint maghiarHUF" is stored as "100
    // forinti maghiariHUF".
    const char16_t* storedKey;
};
// This order, not the page's, is the row order of every table read.
constexpr CurrencyKey currencyKeys[] = {
    {u"EuroEUR", nullptr},
    {u"Dolarul SUAUSD", nullptr},
    {u"gramul de aurXAU", nullptr},
    {u"Dolarul australianAUD", nullptr},
    {u"Dolarul canadianCAD", nullptr},
    {u"Francul elve\u0163ianCHF", u"Francul elvetianCHF"},
    {u"Coroana ceh\u0103CZK", u"Coroana cehaCZK"},
    {u"Coroana danez\u0103DKK", u"Coroana danezaDKK"},
    {u"Lira egiptean\u0103EGP", u"Lira egipteanaEGP"},
    {u"Lira sterlin\u0103GBP", u"Lira sterlinaGBP"},
    {u"Forint maghiarHUF", u"100 forinti maghiariHUF"},
    {u"100 Yeni japoneziJPY", nullptr},
    {u"Leul moldovenescMDL", nullptr},
    {u"Coroana norvegian\u0103NOK", u"Coroana norvegianaNOK"},
    {u"Zlotul polonezPLN", nullptr},
    {u"Coroana suedez\u0103SEK", u"Coroana suedezaSEK"},
    {u"Noua lir\u0103 turceasc\u0103TRY", u"Noua lira turceascaTRY"},
    {u"SDRXDR", nullptr},
};

constexpr int rateLineOffset = 5;
// Both the width of each stored field and the cap on a read rate's length.
constexpr int fieldWidth = 250;

std::optional<double> readNumber(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // Infinite or NaN readings count as no number.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

QStringList ExchangeTable::columnTitles() {
    return {QStringLiteral("Currency"), QStringLiteral("NUM"), QStringLiteral("ROL"),
            QStringLiteral("RON"), QStringLiteral("DIF")};
}

ExchangeTable::PageReading ExchangeTable::CursDone(const QStringList& pageLines) {
    // Splitting again after StripTags counts line positions with the tags gone, which the rate
    // offset relies on.
    const QStringList lines =
        StripTags(pageLines.join(QStringLiteral("\r\n"))).split(QStringLiteral("\r\n"));
    PageReading reading;
    for (const CurrencyKey& entry : currencyKeys) {
        const QString pageKey = QString::fromUtf16(entry.pageKey);
        // Only the first line holding the key counts; a key missing from the page adds no row and
        // reading goes on.
        qsizetype found = -1;
        for (qsizetype index = 0; index < lines.size() && found < 0; ++index)
            if (lines[index].contains(pageKey)) found = index;
        if (found < 0) continue;
        const QString key = entry.storedKey ? QString::fromUtf16(entry.storedKey) : pageKey;
        // value() gives an empty string past the last line, which RonToRol then rejects; spaces
        // become commas, so "3 5153" reads as "3,5153".
        QString ron = lines.value(found + rateLineOffset).mid(1);
        ron.replace(u' ', u',');
        // The rate as RonToRol reads it, without line breaks or tabs around it: the table's
        // file could not hold some of them.
        ron = ron.trimmed();
        const std::optional<QString> rol = RonToRol(ron);
        const QString code = key.right(3);
        // A rate that is no number stops the whole reading: later keys are not looked for, and the
        // caller gets the rows so far with this code.
        if (!rol) {
            reading.unreadableCode = code;
            break;
        }
        // E.g. "Dolarul SUAUSD" gives currency "Dolarul SUA" and code "USD"; dif keeps its
        // default.
        reading.rows.append({key.chopped(3), code, *rol, ron.left(fieldWidth)});
    }
    return reading;
}

std::optional<QString> ExchangeTable::RonToRol(const QString& ron) {
    // First the comma becomes a point under the C locale: "4,2" gives 4.2. Only when that fails is
    // the unchanged text read with the Romanian mark and group separators refused.
    QString pointed = ron;
    pointed.replace(u',', u'.');
    std::optional<double> value = readNumber(pointed.trimmed(), QLocale::c());
    if (!value) {
        QLocale commaMark(QLocale::Romanian, QLocale::Romania);
        commaMark.setNumberOptions(QLocale::RejectGroupSeparator);
        value = readNumber(ron.trimmed(), commaMark);
    }
    if (!value) return std::nullopt;
    // Ties go to the even neighbour, as the default rounding mode does.
    const double rol = std::nearbyint(*value * 10000.0);
    // Keeps the result under 2^53, so the whole number is exact in the double and the cast to
    // qint64 stays in range.
    if (std::fabs(rol) > 9e15) return std::nullopt;
    return QString::number(qint64(rol));
}

QString ExchangeTable::DateToFile(const QDate& day, const QLocale& locale) {
    QString stem = FileDate::shortDate(day, locale);
    stem.removeIf([](QChar c) { return QStringView(u"/\\-:.").contains(c); });
    return stem;
}

DataPacket ExchangeTable::toPacket(const QList<ExchangeRow>& rows) {
    DataPacket packet;
    for (const QString& title : columnTitles())
        packet.fields.append({title, DataPacket::FieldType::String, fieldWidth});
    for (const ExchangeRow& row : rows)
        packet.rows.append(packet.makeRow({row.currency, row.code, row.rol, row.ron, row.dif}));
    return packet;
}

QList<ExchangeRow> ExchangeTable::fromPacket(const DataPacket& packet) {
    QList<qsizetype> columns;
    for (const QString& title : columnTitles())
        columns.append(packet.fieldIndex(title));
    QList<ExchangeRow> rows;
    for (const DataPacket::Row& stored : packet.rows) {
        const auto text = [&stored, &columns](int column) {
            return columns[column] < 0 ? QString() : stored.value(columns[column]).toString();
        };
        rows.append({text(0), text(1), text(2), text(3), text(4)});
    }
    // Only the first row is checked; an empty-currency row further down is kept.
    if (!rows.isEmpty() && rows.first().currency.isEmpty()) rows.removeFirst();
    return rows;
}
