#pragma once

#include <QStringList>

// What the command line asks for. The first parameter is compared exactly, letter case
// included: "-m"/"-M" sends through MyX, "-z"/"-Z" through Zapp; then come the recipient and
// the message file (or, with "-m", the message text). Any first parameter at all starts the
// program in the tray.
struct CommandLine {
    enum class Road { None, MyX, Zapp };

    Road road = Road::None;
    QString first;
    QString recipient;
    QString messageFile;

    static CommandLine parse(const QStringList& parameters);
    bool asksForHelp() const { return first == QLatin1String("/?") || first == QLatin1String("?"); }
    bool startsInTray() const { return !first.isEmpty(); }
    // The message file as given (relative to the current folder), else beside the program;
    // empty when neither exists.
    QString messageFilePath() const;
    // A road and an existing message file: the program is asked to send and close.
    bool asksToSend() const { return road != Road::None && !messageFilePath().isEmpty(); }

    static QString usageText();
};

// --help and --version, as Linux users expect them; answered on standard output before
// anything else starts.
namespace ConsoleOptions {
// The text to print and exit with, or an empty text when the program should start.
QString answer(const QStringList& parameters);
} // namespace ConsoleOptions
