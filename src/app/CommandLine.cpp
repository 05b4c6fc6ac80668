/*
 * Reads the program's command line. `parse` keeps the first three parameters as given and picks
 * the sending road from the first one. `messageFilePath` then looks for the third one as a file in
 * three places. `usageText` and `ConsoleOptions::answer` supply the texts shown for the hint,
 * `--help` and `--version`; `answer` returns an empty string for anything else, which lets the
 * start go on.
 */
#include "app/CommandLine.h"

#include "common/ProgramFolder.h"
#include "common/ProgramInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// `QStringList::value` yields an empty string past the end, so missing parameters come out empty
// rather than failing. For example, {"-z", "0788123456", "msg.txt"} gives the Zapp road with that
// recipient and file. A first parameter other than the four flags leaves `road` at whatever
// `CommandLine` starts with.
CommandLine CommandLine::parse(const QStringList& parameters) {
    CommandLine line;
    line.first = parameters.value(0);
    line.recipient = parameters.value(1);
    line.messageFile = parameters.value(2);
    if (line.first == QLatin1String("-m") || line.first == QLatin1String("-M"))
        line.road = Road::MyX;
    else if (line.first == QLatin1String("-z") || line.first == QLatin1String("-Z"))
        line.road = Road::Zapp;
    return line;
}

QString CommandLine::messageFilePath() const {
    // No file given means no path, so the three lookups below are skipped.
    if (messageFile.isEmpty()) return {};
    // The candidates are tried in order: the name as given (so a relative one resolves against the
    // working folder), then the name in the program folder, then the name beside the executable.
    // The first one that is a regular file wins, and a folder of that name is passed over.
    for (const QString& candidate :
         {messageFile, ProgramFolder::file(messageFile),
          QDir(QCoreApplication::applicationDirPath()).filePath(messageFile)}) {
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    // When no candidate exists, the result is the same empty string as when no file was given.
    return {};
}

QString CommandLine::usageText() {
    return QStringLiteral(
        "If you want to launch Corvex on Windows events (you will require a 3rd party "
        "application) you must launch the executable like this: \"corvex.exe -m (-m for myx, "
        "or -z for zapp) <phone no> <file that contains the message>\".");
}

// Only the first parameter counts, and it must match exactly: "--help" in second place, or
// "-help", gets the empty answer.
QString ConsoleOptions::answer(const QStringList& parameters) {
    const QString first = parameters.value(0);
    if (first == QLatin1String("--version"))
        return QStringLiteral("corvex %1\n").arg(ProgramInfo::version);
    if (first == QLatin1String("--help"))
        return QStringLiteral(
            "Usage: corvex [-m|-M|-z|-Z <phone number> <message file>]\n"
            "       corvex -m <phone number> <message text>\n"
            "\n"
            "Corvex sends SMS through a GSM phone or modem (gsmsendsms), a Windows Mobile\n"
            "device or the Zapp web portal.\n"
            "\n"
            "  -m, -M     send through MyX: the phone or modem named in Settings > Network\n"
            "  -z, -Z     send through the Zapp web portal\n"
            "             With -m and a text that names no file, the text is put into the\n"
            "             message box. With a message file, the file's text is sent and\n"
            "             Corvex closes 10 seconds after the last part went out, without\n"
            "             the exit question.\n"
            "             A message file may hold up to 64 KB. When the message is not sent,\n"
            "             Corvex says why on standard error and in a box, and exits with\n"
            "             status 1 once the box is answered or after 60 seconds; with\n"
            "             status 3 when the message may have been sent (the phone, modem\n"
            "             or portal had taken it, or some parts went out, when the send was\n"
            "             given up, stopped or ended): check before sending it again.\n"
            "  /?, ?      show the command-line hint in a message box\n"
            "  --help     show this help and exit\n"
            "  --version  show the version and exit\n"
            "\n"
            "Any parameter starts Corvex in the system tray (minimised where the desktop has\n"
            "no tray). A second start brings the running Corvex to the front. SIGTERM,\n"
            "SIGINT and SIGHUP end Corvex as Exit does, without its question, also while a\n"
            "box is open; what cannot be saved then is named on standard error, and the\n"
            "exit status is 1. Files live in $CORVEX_HOME when it is set.\n");
    // Empty means there is nothing to print and exit on.
    return {};
}
