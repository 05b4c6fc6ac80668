#include "BankRatePage.h"

#include <QStringEncoder>

namespace {

// The page's one 8-bit alphabet: what the tests put on it is Romanian text.
QByteArray toWindows1250(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x0163:
            bytes += '\xFE';
            break; // ţ
        case 0x0162:
            bytes += '\xDE';
            break; // Ţ
        case 0x0103:
            bytes += '\xE3';
            break; // ă
        case 0x0102:
            bytes += '\xC3';
            break; // Ă
        case 0x00EE:
            bytes += '\xEE';
            break; // î
        case 0x00E2:
            bytes += '\xE2';
            break; // â
        case 0x015F:
            bytes += '\xBA';
            break; // ş
        default:
            // Characters below 0x80 pass through as one byte each. Any other character not matched
            // by a case above becomes '?'.
            bytes += c.unicode() < 0x80 ? char(c.unicode()) : '?';
        }
    }
    return bytes;
}

} // namespace

// The rates are written with a decimal comma, as the page prints them. They are all different, so
// a test can tell which row a parsed rate came from.
QList<BankRatePage::Currency> BankRatePage::allCurrencies() {
    return {
        {QStringLiteral("Euro"), QStringLiteral("EUR"), QStringLiteral("3,5153")},
        {QStringLiteral("Dolarul SUA"), QStringLiteral("USD"), QStringLiteral("2,7012")},
        {QStringLiteral("gramul de aur"), QStringLiteral("XAU"), QStringLiteral("52,3311")},
        {QStringLiteral("Dolarul australian"), QStringLiteral("AUD"), QStringLiteral("2,1210")},
        {QStringLiteral("Dolarul canadian"), QStringLiteral("CAD"), QStringLiteral("2,3451")},
        {QStringLiteral("Francul elve\u0163ian"), QStringLiteral("CHF"), QStringLiteral("2,2066")},
        {QStringLiteral("Coroana ceh\u0103"), QStringLiteral("CZK"), QStringLiteral("0,1276")},
        {QStringLiteral("Coroana danez\u0103"), QStringLiteral("DKK"), QStringLiteral("0,4715")},
        {QStringLiteral("Lira egiptean\u0103"), QStringLiteral("EGP"), QStringLiteral("0,4726")},
        {QStringLiteral("Lira sterlin\u0103"), QStringLiteral("GBP"), QStringLiteral("5,2300")},
        {QStringLiteral("Forint maghiar"), QStringLiteral("HUF"), QStringLiteral("1,3712")},
        {QStringLiteral("100 Yeni japonezi"), QStringLiteral("JPY"), QStringLiteral("2,3045")},
        {QStringLiteral("Leul moldovenesc"), QStringLiteral("MDL"), QStringLiteral("0,2089")},
        {QStringLiteral("Coroana norvegian\u0103"), QStringLiteral("NOK"),
         QStringLiteral("0,4343")},
        {QStringLiteral("Zlotul polonez"), QStringLiteral("PLN"), QStringLiteral("0,9071")},
        {QStringLiteral("Coroana suedez\u0103"), QStringLiteral("SEK"), QStringLiteral("0,3889")},
        {QStringLiteral("Noua lir\u0103 turceasc\u0103"), QStringLiteral("TRY"),
         QStringLiteral("1,8864")},
        {QStringLiteral("SDR"), QStringLiteral("XDR"), QStringLiteral("4,0655")},
    };
}

QStringList BankRatePage::lines(const QList<Currency>& currencies) {
    // Three heading lines come before the table rows.
    QStringList page = {
        QStringLiteral("<html><head><title>Cursul de schimb</title></head><body>"),
        QStringLiteral("<h2>Cursul pie\u0163ei valutare</h2>"),
        QStringLiteral("<table class=\"curs\">"),
    };
    // Each currency adds six lines: the name-and-code cells, four lines of empty cells, then the
    // rate cell with a tab before the rate. For example, the EUR row's rate line is "<td
    // class=\"r\">\t3,5153</td></tr>", five lines below its name line.
    for (const Currency& currency : currencies) {
        page << QStringLiteral("<tr><td class=\"den\">%1</td><td class=\"cod\">%2</td>")
                    .arg(currency.name, currency.code)
             << QStringLiteral("<td>") << QStringLiteral("</td>")
             << QStringLiteral("<td class=\"r\">") << QStringLiteral("</td>")
             << QStringLiteral("<td class=\"r\">\t%1</td></tr>").arg(currency.rate);
    }
    // Two closing lines, so an empty currency list still gives a five-line page.
    page << QStringLiteral("</table>") << QStringLiteral("<p>Sursa: BNR</p></body></html>");
    return page;
}

QByteArray BankRatePage::bytes(const QList<Currency>& currencies) {
    // A CR LF is also appended after the last line, so every line ends with CR LF. An empty list
    // gives five lines and five CR LF pairs.
    return toWindows1250(lines(currencies).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The full page with all the currencies.
QByteArray BankRatePage::bytes() {
    return bytes(allCurrencies());
}
