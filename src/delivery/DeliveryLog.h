#pragma once

#include <QDateTime>
#include <QStringList>

class Clock;
class Options;
class UserPrompt;

// The delivery log "log.txt": one entry per message part sent through the Zapp portal,
// newest first, each entry six lines (the message may run over several):
//   Date: <short date> <long time>   (the time left out at exactly midnight)
//   Network: Zapp
//   Account Name: <Zapp user>
//   Destination: <recipient as typed>
//   Message: <text sent>
//   <empty line>
// Lines end in CR LF. The file is read as TextCodec::decodeFile() reads a file (any line
// end), and written in UTF-8, readable and writable by its owner only.
class DeliveryLog {
public:
    DeliveryLog(const Options& options, UserPrompt& prompt, Clock& clock);

    static QString path();

    // Puts a new entry at the top of the log when "Save log file" is on. The log is replaced
    // in one step, so it is never lost: when it cannot be read or written the user is told,
    // "log.txt" stays as it was and false is returned (the caller's step then stops there).
    bool AddLogEntry(const QString& zappUser, const QString& recipientAsTyped,
                     const QString& messageText);

    // The lines of an entry written at `when`.
    static QStringList entryLines(const QDateTime& when, const QString& zappUser,
                                  const QString& recipientAsTyped, const QString& messageText);
    // "Date: " followed by the platform's short date and long time form of `when`.
    static QString dateLine(const QDateTime& when);
    // The entry time of a "Date: " line; invalid when the line is none or its date not read.
    static QDateTime entryTime(const QString& line);

    // The lines of the log file, in order. False when the file cannot be read; a missing
    // file gives no lines.
    static bool readLines(const QString& path, QStringList& lines);

private:
    const Options& options;
    UserPrompt& prompt;
    Clock& clock;
};
