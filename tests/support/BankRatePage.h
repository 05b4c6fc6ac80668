#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Pages shaped like the national bank's rate page, for the rate tests: Windows-1250 bytes, a
// table row per currency with the name and the code side by side and the rate five lines
// below them.
namespace BankRatePage {

struct Currency {
    QString name; // as the bank writes it, diacritics included
    QString code;
    QString rate; // as the page writes it ("3,5153")
};

// The eighteen currencies of the page, each with a distinct rate.
QList<Currency> allCurrencies();
// The page's lines (tags included), before encoding.
QStringList lines(const QList<Currency>& currencies);
// The page as the server sends it: the lines joined with CR LF, in Windows-1250.
QByteArray bytes(const QList<Currency>& currencies);
QByteArray bytes();
// The content type the server declares for it.
inline const QByteArray contentType = "text/html; charset=windows-1250";

} // namespace BankRatePage
