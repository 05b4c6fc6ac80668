/*
 * Holds the exchange table shown in the grid, with its rates day and selected row, and keeps it
 * filled. Button8Click fetches the rates page, and applyPage accepts the reading only when it is
 * whole. loadToday reads today's saved file, saveAtExit writes the table under its rates day, and
 * Button30Click exports it as a workbook and opens it. Every accepted table goes through setTable,
 * which resets the selection. Outcomes go to the status line, and write failures go to an error
 * prompt.
 */
#include "rates/ExchangeRates.h"

#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/SiteAddress.h"
#include "common/StatusLine.h"
#include "common/TextCodec.h"
#include "common/UserPrompt.h"
#include "common/WebFetch.h"
#include "rates/RatesWorkbook.h"
#include "settings/Options.h"
#include "settings/ProxySettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Status and error texts in both interface languages. The helpers below fill in a reason, a code
// or a path.
const TextPair retrievingText{QStringLiteral("Retrieving exchange rates..."),
                              QStringLiteral("Downloadez cursul valutar...")};
const TextPair successText{QStringLiteral("Operation executed successfully..."),
                           QStringLiteral("Operatie executata cu succes...")};
const TextPair noRatesText{QStringLiteral("No exchange rates were found on the page."),
                           QStringLiteral("Nu am gasit cursul valutar in pagina.")};

TextPair fetchFailedText(const QString& reason) {
    return {QStringLiteral("The exchange rates page could not be fetched: %1").arg(reason),
            QStringLiteral("Pagina cu cursul valutar nu a putut fi descarcata: %1").arg(reason)};
}

TextPair unreadableRateText(const QString& code) {
    return {
        QStringLiteral("The rate of %1 could not be read; the exchange rates were not updated.")
            .arg(code),
        QStringLiteral("Cursul pentru %1 nu a putut fi citit; cursul valutar nu a fost actualizat.")
            .arg(code)};
}

TextPair missingRatesText(const QStringList& codes) {
    const QString list = codes.join(QStringLiteral(", "));
    return {
        QStringLiteral("The page lacks the rates of %1; the exchange rates were not updated.")
            .arg(list),
        QStringLiteral("Pagina nu contine cursul pentru %1; cursul valutar nu a fost actualizat.")
            .arg(list)};
}

// The codes of the held table that the page's rows lack, in the table's order.
QStringList missingCodes(const QList<ExchangeRow>& held, const QList<ExchangeRow>& read) {
    QStringList missing;
    for (const ExchangeRow& row : held)
        if (std::none_of(read.begin(), read.end(),
                         [&row](const ExchangeRow& found) { return found.code == row.code; }))
            missing.append(row.code);
    return missing;
}

TextPair unreadableFileText(const QString& path, const QString& reason) {
    return {
        QStringLiteral("The saved exchange rates in %1 could not be read: %2").arg(path, reason),
        QStringLiteral("Cursul valutar salvat in %1 nu a putut fi citit: %2").arg(path, reason)};
}

TextPair writeFailedText(const QString& path, const QString& reason) {
    return {QStringLiteral("The file %1 could not be written: %2").arg(path, reason),
            QStringLiteral("Fisierul %1 nu a putut fi scris: %2").arg(path, reason)};
}

TextPair exportedText(const QString& path) {
    return {QStringLiteral("Exchange rates exported to %1").arg(path),
            QStringLiteral("Cursul valutar a fost exportat in %1").arg(path)};
}

} // namespace

ExchangeRates::ExchangeRates(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services)) {}

Language ExchangeRates::language() const {
    return interfaceLanguage(services.options);
}

void ExchangeRates::selectRow(int row) {
    // Any row is clamped into the table, and an empty table always means -1. With 5 rows,
    // selectRow(9) selects row 4.
    const int wanted = table.isEmpty() ? -1 : std::clamp(row, 0, int(table.size()) - 1);
    if (wanted == selected) return;
    selected = wanted;
    Q_EMIT selectionChanged(selected);
}

void ExchangeRates::Button8Click() {
    services.status.show(retrievingText);
    WebFetch::Request request;
    const QUrl base = SiteAddress::base(services.options.text("curssite"));
    // A site setting that yields no valid base leaves the request with an empty URL.
    request.url = base.isValid() ? SiteAddress::page(base, QString::fromLatin1(pagePath)) : QUrl();
    request.proxy = proxySettings(services.options);
    request.timeoutMilliseconds = services.timeoutMilliseconds;
    request.deadlineMilliseconds = services.deadlineMilliseconds;
    request.maxBytes = services.maxBytes;
    // The fetch is parented to this object, and only its finished and failed signals are handled
    // here.
    WebFetch* fetch = WebFetch::start(request, this);
    connect(fetch, &WebFetch::finished, this,
            [this](const WebPage& page) { applyPage(pageLines(page.body)); });
    connect(fetch, &WebFetch::failed, this,
            [this](const QString& reason) { services.status.show(fetchFailedText(reason)); });
}

void ExchangeRates::applyPage(const QStringList& pageLines) {
    const ExchangeTable::PageReading reading = ExchangeTable::CursDone(pageLines);
    // A page without rates, or one whose rates stop partway (a changed or cut-off page),
    // leaves the table as it was: half a table would replace a whole one at exit.
    if (!reading.unreadableCode.isEmpty()) {
        services.status.show(unreadableRateText(reading.unreadableCode));
        return;
    }
    if (reading.rows.isEmpty()) {
        services.status.show(noRatesText);
        return;
    }
    // A page cut after a whole row, or one that dropped a currency, would lose rows at exit.
    if (const QStringList missing = missingCodes(table, reading.rows); !missing.isEmpty()) {
        services.status.show(missingRatesText(missing));
        return;
    }
    // The rates day is the clock's date when the page was read.
    setTable(reading.rows, services.clock.now().date());
    services.status.show(successText);
}

QStringList ExchangeRates::pageLines(const QByteArray& body) {
    // The keys are Windows-1250 text, and a header that names another charset (the server's
    // default, not the page's) would lose every key with a diacritic. A page that is valid
    // UTF-8 throughout is read as UTF-8: a Windows-1250 page with any diacritic never is.
    return TextCodec::splitLines(TextCodec::decode8Bit(body));
}

void ExchangeRates::setTable(const QList<ExchangeRow>& rows, const QDate& ratesDay) {
    table = rows;
    day = ratesDay;
    shown = true;
    // Resetting the selection first makes selectRow(0) emit selectionChanged even when row 0 was
    // already selected, as long as the new table has rows.
    selected = -1;
    Q_EMIT tableChanged();
    selectRow(0);
}

QString ExchangeRates::tablePath(const QDate& date) const {
    // Saved tables live in an exchange folder inside the program folder, named from the date
    // through DateToFile and the locale.
    return ProgramFolder::file(QStringLiteral("exchange/") +
                               ExchangeTable::DateToFile(date, services.locale) +
                               QStringLiteral(".xml"));
}

QString ExchangeRates::workbookPath(const QDate& date) const {
    return ProgramFolder::file(QStringLiteral("exchange/") +
                               ExchangeTable::DateToFile(date, services.locale) +
                               QStringLiteral(".xlsx"));
}

void ExchangeRates::loadToday() {
    const QDate today = services.clock.now().date();
    const QString path = tablePath(today);
    // A missing file for today is silent.
    if (!QFileInfo(path).isFile()) return;
    DataPacket packet;
    QString error;
    if (!DataPacket::load(path, packet, &error)) {
        // The file stays as it is, for whoever wants to look at it.
        services.status.show(unreadableFileText(path, error));
        return;
    }
    // The loaded table is dated today, the day its file is named for.
    setTable(ExchangeTable::fromPacket(packet), today);
}

bool ExchangeRates::saveAtExit() {
    // When saving is off or there is nothing to save, both cases return true, the same as a save
    // that succeeded.
    if (!services.options.flag("saveexchange") || table.isEmpty()) return true;
    // The file is named for the table's rates day, not for the day of exit, so a table fetched
    // yesterday is saved under yesterday's name.
    const QString path = tablePath(day);
    QString error;
    // The folder is made first, and when mkpath fails the save is never tried.
    if (QDir(ProgramFolder::path()).mkpath(QStringLiteral("exchange")) &&
        ExchangeTable::toPacket(table).save(path, &error))
        return true;
    services.prompt.showError(writeFailedText(path, error).in(language()));
    return false;
}

void ExchangeRates::Button30Click() {
    // Without a rates day, as before any table has been set, the workbook takes today's date.
    const QDate date = day.isValid() ? day : services.clock.now().date();
    const QString path = workbookPath(date);
    QString error;
    if (!QDir(ProgramFolder::path()).mkpath(QStringLiteral("exchange")) ||
        !RatesWorkbook::write(table, path, &error)) {
        services.prompt.showError(writeFailedText(path, error).in(language()));
        return;
    }
    services.status.show(exportedText(path));
    // The workbook is opened only after it was written and the status line has reported its path.
    services.openDocument(path);
}
