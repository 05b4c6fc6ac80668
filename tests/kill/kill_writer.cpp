// Saves one of the program's files over and over with the program's own save code, until it
// is killed: "corvex-kill-writer settings|log|exchange|day|channels|update|export" in the
// program folder $CORVEX_HOME. It first does what the program does at start about earlier saves,
// then says "ready" and waits for a line on its standard input, and after each save says "saved
// <count>".
#include "KillVersions.h"

#include "EventWait.h"
#include "FakeClock.h"
#include "ScriptedPrompt.h"
#include "UpdateSite.h"
#include "common/ProgramFolder.h"
#include "common/SaveCopies.h"
#include "common/StatusLine.h"
#include "online/SelfUpdate.h"
#include "settings/Options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

void said(const char* line, long count = -1) {
    if (count < 0)
        std::printf("%s\n", line);
    else
        std::printf("%s %ld\n", line, count);
    std::fflush(stdout);
}

// Says "ready" once the start is done and waits for a line on standard input, so that the
// files can be looked at before the first save begins.
void saidReady() {
    said("ready");
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) std::exit(1);
}

[[noreturn]] void failed(const QString& why) {
    std::fprintf(stderr, "kill writer: %s\n", qPrintable(why));
    std::exit(1);
}

// Says "ready", then saves version 1, 0, 1, ... of a file with `save` until killed.
[[noreturn]] void saveInTurn(const std::function<bool(int version, QString& error)>& save) {
    saidReady();
    for (long count = 1;; ++count) {
        QString error;
        if (!save(int(count % 2), error)) failed(error);
        said("saved", count);
    }
}

[[noreturn]] void saveSettings() {
    const QString path = ProgramFolder::file(QStringLiteral("corvex.ini"));
    const QByteArray versions[] = {KillVersions::settingsFile(0), KillVersions::settingsFile(1)};
    const IniDocument documents[] = {IniDocument::fromBytes(versions[0]),
                                     IniDocument::fromBytes(versions[1])};
    saveInTurn([&](int version, QString& error) { return documents[version].save(path, &error); });
}

[[noreturn]] void saveExchange() {
    QDir(ProgramFolder::path()).mkpath(QStringLiteral("exchange"));
    const QString path = ProgramFolder::file(QStringLiteral("exchange/16122026.xml"));
    const DataPacket packets[] = {ExchangeTable::toPacket(KillVersions::exchangeRows(0)),
                                  ExchangeTable::toPacket(KillVersions::exchangeRows(1))};
    saveInTurn([&](int version, QString& error) { return packets[version].save(path, &error); });
}

[[noreturn]] void saveDayFile() {
    const QString path = ProgramFolder::file(KillVersions::dayFileName);
    const DataPacket tables[] = {KillVersions::dayTable(0), KillVersions::dayTable(1)};
    saveInTurn(
        [&](int version, QString& error) { return DayFile::write(path, tables[version], &error); });
}

[[noreturn]] void saveChannelLists() {
    const QString folder = ProgramFolder::file(QStringLiteral("channels"));
    const ChannelLists lists[] = {KillVersions::channelLists(0), KillVersions::channelLists(1)};
    saveInTurn([&](int version, QString& error) { return lists[version].save(folder, &error); });
}

[[noreturn]] void addLogEntries() {
    const QString path = DeliveryLog::path();
    QStringList lines;
    if (!DeliveryLog::readLines(path, lines)) failed(QStringLiteral("log unreadable"));
    // Each entry is six lines; the message is one line here.
    long entries = lines.size() / 6;
    Options options;
    options.setValue("checkbox1", true);
    ScriptedPrompt prompt;
    FakeClock clock(KillVersions::logTime);
    DeliveryLog log(options, prompt, clock);
    saidReady();
    for (;; ++entries) {
        if (!log.AddLogEntry(KillVersions::logUser, KillVersions::logRecipient,
                             KillVersions::logMessage(int(entries))))
            failed(prompt.errors.join(u'\n'));
        said("saved", entries + 1);
    }
}

// Downloads the two versions of an update in turn from a mirror of a local maker's site,
// each checked against its signature and followed by its script, as the Update page does.
[[noreturn]] void downloadUpdates() {
    UpdateSite site;
    if (!site.ready()) failed(QStringLiteral("the update site did not start"));
    const QString mirrors[] = {
        site.publishProgram(QStringLiteral("corvex-a"), KillVersions::programFile(0),
                            UpdateSite::Signature::Good)
            .toString(),
        site.publishProgram(QStringLiteral("corvex-b"), KillVersions::programFile(1),
                            UpdateSite::Signature::Good)
            .toString()};
    Options options;
    site.pointAt(options);
    options.setValue("checkbox15", true);
    StatusLine status;
    ScriptedPrompt prompt;
    prompt.defaultAnswer = false; // no restart
    FakeClock clock;
    SelfUpdate update({options, status, prompt, clock});
    update.setRunningProgram(KillVersions::standInProgram,
                             [] { return KillVersions::standInProcess; });
    saveInTurn([&](int version, QString& error) {
        update.SetMirrors(mirrors[version] + QStringLiteral("\r\n"));
        const TextPair downloading = status.current();
        runEventsUntil([&] { return status.current() != downloading; }, 60000);
        error = status.currentText();
        return update.updateWaiting();
    });
}

[[noreturn]] void exportSettings() {
    const QString target = ProgramFolder::file(SettingsExport::defaultFileName);
    saveInTurn([&](int version, QString& error) {
        return KillVersions::exportSettings(version, target, error);
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SaveCopies::removeStale(QDateTime::currentDateTime());
    const QString kind = app.arguments().value(1);
    if (kind == QLatin1String("settings")) saveSettings();
    if (kind == QLatin1String("exchange")) saveExchange();
    if (kind == QLatin1String("day")) saveDayFile();
    if (kind == QLatin1String("log")) addLogEntries();
    if (kind == QLatin1String("channels")) saveChannelLists();
    if (kind == QLatin1String("update")) downloadUpdates();
    if (kind == QLatin1String("export")) exportSettings();
    failed(QStringLiteral(
        "usage: corvex-kill-writer settings|log|exchange|day|channels|update|export"));
}
