/*
 * Holds the log viewer's state: the log lines shown, a period whose start lives in the options and
 * whose end starts at the clock's time at construction, and the number of charged entries in that
 * period. show reloads the log file and recounts. Changing either end of the period recounts
 * through Payed, which emits countChanged with the sentence in the current language. Widgets
 * follow the viewer through linesChanged, countChanged and periodChanged.
 */
#include "delivery/LogViewer.h"

#include "common/Clock.h"
#include "common/UserPrompt.h"
#include "delivery/DeliveryLog.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"

#include <QFile>

namespace {

constexpr OptionKey sinceKey("datetimepicker1");
// The line of an entry, counted from its "Date: " line, that carries the charge mark.
constexpr int chargeMarkLine = 3;

} // namespace

const LogViewer::Texts& LogViewer::texts() {
    // Each pair gives the English text first and the Romanian second, in the order of the Texts
    // fields.
    static const Texts all{
        {QStringLiteral("Corvex Log Viewer"), QStringLiteral("Vizualizare jurnal Corvex")},
        {QStringLiteral("since"), QStringLiteral("de la")},
        {QStringLiteral("until"), QStringLiteral("pana la")},
        {QStringLiteral("Close"), QStringLiteral("Inchide")},
        {QStringLiteral("Clear Log"), QStringLiteral("Sterge")},
        {QStringLiteral("Are you sure?"), QStringLiteral("Sunteti sigur?")},
    };
    return all;
}

TextPair LogViewer::countSentence(int charged) {
    const QString number = QString::number(charged);
    return {QStringLiteral("You were charged for ") + number + QStringLiteral(" messages"),
            QStringLiteral("Ati fost taxat pentru ") + number + QStringLiteral(" messaje")};
}

LogViewer::LogViewer(Options& options, UserPrompt& prompt, Clock& clock, QObject* parent)
    : QObject(parent)
    , options(options)
    , prompt(prompt)
    , periodEnd(clock.now()) {
    // Only changes to the stored start emit periodChanged here. setSince leaves that signal to
    // this connection, while setUntil, whose end lives only in this object, emits it itself.
    connect(&options, &Options::changed, this, [this](const QString& key) {
        if (key == sinceKey.name()) Q_EMIT periodChanged();
    });
}

Language LogViewer::language() const {
    return interfaceLanguage(options);
}

QDateTime LogViewer::since() const {
    return options.value(sinceKey).toDateTime();
}

void LogViewer::setSince(const QDateTime& moment) {
    // Equal values return early, so a picker echoing the value it was just given does not recount.
    if (moment == since()) return;
    options.setValue(sinceKey, moment); // written back to the settings at exit
    Payed();
}

void LogViewer::setUntil(const QDateTime& moment) {
    if (moment == periodEnd) return;
    periodEnd = moment;
    Q_EMIT periodChanged();
    Payed();
}

void LogViewer::show() {
    const QString path = DeliveryLog::path();
    if (QFile::exists(path)) {
        QStringList lines;
        if (DeliveryLog::readLines(path, lines))
            setLines(lines);
        else
            prompt.showError(IniDocument::readErrorText(path));
    }
    Payed();
}

void LogViewer::Payed() {
    chargedCount = countCharged(shownLines, since(), periodEnd);
    Q_EMIT countChanged(countText());
}

void LogViewer::clearLog() {
    if (!prompt.askYesNo(texts().clearQuestion.in(language()))) return;
    const QString path = DeliveryLog::path();
    // A missing log counts as already cleared; only a failed removal stops before the lines are
    // emptied.
    if (QFile::exists(path) && !QFile::remove(path)) {
        prompt.showError(QStringLiteral("Unable to delete %1").arg(path));
        return;
    }
    setLines({});
}

void LogViewer::setLines(const QStringList& lines) {
    shownLines = lines;
    Q_EMIT linesChanged(shownLines);
}

int LogViewer::countCharged(const QStringList& lines, const QDateTime& since,
                            const QDateTime& until) {
    // Compared as UTC: a local time would be converted anew at every comparison.
    const QDateTime from = since.toUTC();
    const QDateTime to = until.toUTC();
    int charged = 0;
    for (qsizetype i = 0; i + chargeMarkLine < lines.size(); ++i) {
        const QDateTime entry = DeliveryLog::entryTime(lines[i]);
        if (!entry.isValid() || from > entry || to < entry) continue;
        if (lines[i + chargeMarkLine].endsWith(u'!')) ++charged;
    }
    return charged;
}
