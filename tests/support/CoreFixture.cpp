#include "CoreFixture.h"

#include "common/ProgramFolder.h"

#include <QFile>

CoreFixture::CoreFixture(const QStringList& parameters) {
    qputenv("CORVEX_HOME", home.path().toLocal8Bit());
    ProgramFolder::reset();
    logPath = home.filePath(QStringLiteral("rapi.log"));
    qputenv("RAPI_STUB_LOG", logPath.toLocal8Bit());
    qputenv("RAPI_STUB_MODE", "connected");
    core = std::make_unique<CorvexCore>(prompt, clock, parameters);
#ifdef CORVEX_TOOL_RAPI_STUB
    core->device.activeSync().setLibraryName(QStringLiteral(CORVEX_TOOL_RAPI_STUB));
#endif
    core->options.setValue(QStringLiteral("activesyncloc"), QStringLiteral("\\Windows\\sms.exe"));
}

CoreFixture::~CoreFixture() {
    core.reset();
    qunsetenv("CORVEX_HOME");
    ProgramFolder::reset();
}

QStringList CoreFixture::deviceCalls() const {
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList CoreFixture::sentCommandLines() const {
    QStringList lines;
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
