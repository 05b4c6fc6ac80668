#pragma once

#include "common/TextPair.h"
#include "rates/ExchangeTable.h"

#include <QDate>
#include <QLocale>
#include <QObject>
#include <functional>

class Clock;
class Options;
class StatusLine;
class UserPrompt;
struct WebPage;

// The Curs tab's exchange table: fetched from the bank's rate page on request, kept as one
// file per day in the "exchange" folder, read back at start for today, exported as a
// workbook. The grid shows it and the converter takes its rate from the selected row.
class ExchangeRates : public QObject {
    Q_OBJECT
public:
    static constexpr const char* pagePath = "/Ro/Info/curs_ext.asp";
    static constexpr int requestTimeoutMilliseconds = 30000;
    // The bank's page is some 30 KB; an answer far larger, or one still coming after a
    // minute, is not that page.
    static constexpr qint64 maxPageBytes = 2 * 1024 * 1024;
    static constexpr int requestDeadlineMilliseconds = 60000;

    struct Services {
        Clock& clock;
        StatusLine& status;
        Options& options;
        UserPrompt& prompt;
        // Opens a file with the desktop's program for it.
        std::function<bool(const QString& path)> openDocument = [](const QString&) {
            return false;
        };
        QLocale locale = QLocale::system();
        int timeoutMilliseconds = requestTimeoutMilliseconds;
        int deadlineMilliseconds = requestDeadlineMilliseconds;
        qint64 maxBytes = maxPageBytes;
    };

    explicit ExchangeRates(Services services, QObject* parent = nullptr);

    const QList<ExchangeRow>& rows() const { return table; }
    // -1 when there is no row.
    int selectedRow() const { return selected; }
    void selectRow(int row);
    // The grid shows titles and lines once a table has been fetched or read (`UnHide`).
    bool gridShown() const { return shown; }
    // The day the rates in memory belong to: the day they were fetched or read.
    QDate ratesDay() const { return day; }

    // Update: fetches the rate page from the "curssite" base address.
    void Button8Click();
    // Puts the rates of a fetched page into the table. A page that lacks a currency the
    // table holds leaves the table as it is and names what it lacks.
    void applyPage(const QStringList& pageLines);
    // The lines of the bank's page as it came: Windows-1250 whatever charset it declares,
    // unless the whole page is valid UTF-8.
    static QStringList pageLines(const QByteArray& body);
    // At the first paint: today's file, when there is one.
    void loadToday();
    // At exit, when "saveexchange" is on and there are rates: the file of their day. False,
    // after telling the user, when it could not be written.
    bool saveAtExit();
    // To Excel: the table as an .xlsx workbook beside the day's table, opened at once.
    void Button30Click();

    // How long a fetch waits for the bank's answer.
    void setRequestTimeout(int milliseconds) { services.timeoutMilliseconds = milliseconds; }
    // The largest answer taken, and how long a whole answer may take.
    void setFetchLimits(qint64 maxBytes, int deadlineMilliseconds) {
        services.maxBytes = maxBytes;
        services.deadlineMilliseconds = deadlineMilliseconds;
    }

    QString tablePath(const QDate& day) const;
    QString workbookPath(const QDate& day) const;
    Language language() const;

Q_SIGNALS:
    void tableChanged();
    void selectionChanged(int row);

private:
    void setTable(const QList<ExchangeRow>& rows, const QDate& ratesDay);

    Services services;
    QList<ExchangeRow> table;
    int selected = -1;
    bool shown = false;
    QDate day;
};
