// Saves one of the program's files over and over with the program's own save code, until it
// is killed: "corvex-kill-writer settings|log|exchange|channels" in the program folder
// $CORVEX_HOME. It first does what the program does at start about earlier saves, then says
// "ready", and after each save "saved <count>".
#include "KillVersions.h"

#include "FakeClock.h"
#include "ScriptedPrompt.h"
#include "common/ProgramFolder.h"
#include "common/SaveCopies.h"
#include "settings/Options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

void said(const char* line, long count = -1) {
    if (count < 0)
        std::printf("%s\n", line);
    else
        std::printf("%s %ld\n", line, count);
    std::fflush(stdout);
}

[[noreturn]] void failed(const QString& why) {
    std::fprintf(stderr, "kill writer: %s\n", qPrintable(why));
    std::exit(1);
}

[[noreturn]] void saveSettings() {
    const QString path = ProgramFolder::file(QStringLiteral("corvex.ini"));
    const QByteArray versions[] = {KillVersions::settingsFile(0), KillVersions::settingsFile(1)};
    const IniDocument documents[] = {IniDocument::fromBytes(versions[0]),
                                     IniDocument::fromBytes(versions[1])};
    said("ready");
    for (long count = 1;; ++count) {
        QString error;
        if (!documents[count % 2].save(path, &error)) failed(error);
        said("saved", count);
    }
}

[[noreturn]] void saveExchange() {
    QDir(ProgramFolder::path()).mkpath(QStringLiteral("exchange"));
    const QString path = ProgramFolder::file(QStringLiteral("exchange/16122026.xml"));
    const DataPacket packets[] = {ExchangeTable::toPacket(KillVersions::exchangeRows(0)),
                                  ExchangeTable::toPacket(KillVersions::exchangeRows(1))};
    said("ready");
    for (long count = 1;; ++count) {
        QString error;
        if (!packets[count % 2].save(path, &error)) failed(error);
        said("saved", count);
    }
}

[[noreturn]] void saveChannelLists() {
    const QString folder = ProgramFolder::file(QStringLiteral("channels"));
    const ChannelLists lists[] = {KillVersions::channelLists(0), KillVersions::channelLists(1)};
    said("ready");
    for (long count = 1;; ++count) {
        QString error;
        if (!lists[count % 2].save(folder, &error)) failed(error);
        said("saved", count);
    }
}

[[noreturn]] void addLogEntries() {
    const QString path = DeliveryLog::path();
    QStringList lines;
    if (!DeliveryLog::readLines(path, lines)) failed(QStringLiteral("log unreadable"));
    // Each entry is six lines; the message is one line here.
    long entries = lines.size() / 6;
    Options options;
    options.setValue(QStringLiteral("checkbox1"), true);
    ScriptedPrompt prompt;
    FakeClock clock(KillVersions::logTime);
    DeliveryLog log(options, prompt, clock);
    said("ready");
    for (;; ++entries) {
        if (!log.AddLogEntry(KillVersions::logUser, KillVersions::logRecipient,
                             KillVersions::logMessage(int(entries))))
            failed(prompt.errors.join(u'\n'));
        said("saved", entries + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SaveCopies::removeStale();
    const QString kind = app.arguments().value(1);
    if (kind == QLatin1String("settings")) saveSettings();
    if (kind == QLatin1String("exchange")) saveExchange();
    if (kind == QLatin1String("log")) addLogEntries();
    if (kind == QLatin1String("channels")) saveChannelLists();
    failed(QStringLiteral("usage: corvex-kill-writer settings|log|exchange|channels"));
}
