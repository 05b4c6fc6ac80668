/*
 * Runs the program's logic on a fresh temporary home folder, with the device reached through a
 * stub library that the environment points at a log file. The constructor's order matters. The
 * environment is set first, `ProgramFolder` is reset so the new home takes effect, and only then
 * is the core made. Settings the tests depend on are set both in the live options and in the
 * settings file, so a `restart` on the same folder reads them too. `deviceCalls` and
 * `sentCommandLines` read back the stub's log.
 */
#include "CoreFixture.h"

#include "common/ProgramFolder.h"
#include "settings/IniDocument.h"
#include "settings/OptionKey.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QFile>

CoreFixture::CoreFixture(const QStringList& parameters) {
    // The home variable must be in place before `ProgramFolder::reset` and `start`, so the core
    // uses the temporary folder.
    qputenv("CORVEX_HOME", home.path().toLocal8Bit());
    ProgramFolder::reset();
    logPath = home.filePath(QStringLiteral("rapi.log"));
    // The stub's log path and its starting mode are passed through the environment; `deviceCalls`
    // reads the same path back.
    qputenv("RAPI_STUB_LOG", logPath.toLocal8Bit());
    qputenv("RAPI_STUB_MODE", "connected");
    start(prompt, parameters);
    // The device target, for the logic as it is and for a start-up that reads the settings.
    const QString deviceTarget = QStringLiteral("\\Windows\\sms.exe");
    // Set both in the running options and in the settings file, so a later `restart` starts with
    // the same target.
    core->options.setValue("activesyncloc", deviceTarget);
    presetOptions({{"activesyncloc", deviceTarget}});
    // No start-up fetch from the maker's site (news, update check) unless a test asks for it.
    for (const OptionKey key : {OptionKey("checkbox14"), OptionKey("getnews")}) {
        core->options.setValue(key, false);
        presetOptions({{key, false}});
    }
}

void CoreFixture::start(UserPrompt& shownPrompt, const QStringList& parameters) {
    // The core gets the fixture's fake clock, so the tests decide when time moves.
    core = std::make_unique<CorvexCore>(shownPrompt, clock, parameters);
#ifdef CORVEX_TOOL_RAPI_STUB
    // Only when the stub is configured at build time is the device library swapped for it.
    core->device.activeSync().setLibraryName(QStringLiteral(CORVEX_TOOL_RAPI_STUB));
#endif
}

void CoreFixture::restart(UserPrompt& shownPrompt) {
    // The old core is destroyed before the new one is made on the same folder.
    core.reset();
    start(shownPrompt, {});
}

CoreFixture::~CoreFixture() {
    // The core goes first, while the home variable still points at the temporary folder.
    core.reset();
    qunsetenv("CORVEX_HOME");
    ProgramFolder::reset();
}

QStringList CoreFixture::deviceCalls() const {
    QFile file(logPath);
    // Before the stub has logged anything there is no file, and the result is an empty list.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList CoreFixture::sentCommandLines() const {
    QStringList lines;
    // From each CeCreateProcess line, the text after " cmd=" is kept, with each escaped "\n"
    // turned back into a newline. For example, "cmd=a\nb" gives "a", a newline, then "b".
    const QString marker = QStringLiteral(" cmd=");
    for (const QString& call : deviceCalls())
        if (call.startsWith(QLatin1String("CeCreateProcess")))
            lines.append(call.mid(call.indexOf(marker) + marker.size())
                             .replace(QLatin1String("\\n"), QLatin1String("\n")));
    return lines;
}

void CoreFixture::setDeviceMode(const QString& mode) {
    qputenv("RAPI_STUB_MODE", mode.toLocal8Bit());
}

void CoreFixture::presetOptions(const QList<OptionPreset>& values) {
    // Boolean values are written as booleans; every other value is written through its string
    // form.
    IniDocument::update(SettingsStore::path(), [&values](IniDocument& settings) {
        for (const auto& [key, value] : values) {
            // The section comes from the key's own setting entry.
            const QString section = QString::fromLatin1(key.setting().section);
            if (value.typeId() == QMetaType::Bool)
                settings.writeBool(section, key.name(), value.toBool());
            else
                settings.writeString(section, key.name(), value.toString());
        }
    });
}
