#pragma once

#include "common/TextPair.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

class Clock;
class Options;
class UserPrompt;

// The log viewer's logic (`TForm6`): the log's lines as the viewer shows them, the period
// "since" (the stored "datetimepicker1") to "until" (the moment the viewer was made), and
// the count of charged messages in that period.
class LogViewer : public QObject {
    Q_OBJECT
public:
    // The viewer's own texts.
    struct Texts {
        TextPair caption, since, until, close, clearLog, clearQuestion;
    };
    static const Texts& texts();
    static TextPair countSentence(int charged);

    LogViewer(Options& options, UserPrompt& prompt, Clock& clock, QObject* parent = nullptr);

    Language language() const;
    QDateTime since() const;
    QDateTime until() const { return periodEnd; }
    void setSince(const QDateTime& moment);
    void setUntil(const QDateTime& moment);

    const QStringList& lines() const { return shownLines; }
    int charged() const { return chargedCount; }
    QString countText() const { return countSentence(chargedCount).in(language()); }

    // The viewer is shown: the log is loaded again when it exists, then counted.
    void show();
    // `Payed`: counts the charged entries of the lines shown.
    void Payed();
    // "Clear Log": after a Yes, deletes the log and empties the lines. The count sentence
    // keeps its number until the next count.
    void clearLog();

    // The number of charged entries among `lines` dated from `since` to `until`, both ends
    // included. An entry starts at a "Date: " line whose date reads; it is charged when its
    // fourth line ends in "!". Every other line is passed over.
    static int countCharged(const QStringList& lines, const QDateTime& since,
                            const QDateTime& until);

Q_SIGNALS:
    void linesChanged(const QStringList& lines);
    void countChanged(const QString& sentence);
    void periodChanged();

private:
    void setLines(const QStringList& lines);

    Options& options;
    UserPrompt& prompt;
    QDateTime periodEnd;
    QStringList shownLines;
    int chargedCount = 0;
};
