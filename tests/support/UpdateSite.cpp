#include "UpdateSite.h"

#include "settings/Options.h"

#include <QFile>
#include <QProcess>
#include <optional>

namespace {

// What the tool printed; nothing when it failed.
std::optional<QByteArray> runSigningTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(CORVEX_TOOL_CORVEX_SIGN), arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput().trimmed();
}

} // namespace

UpdateSite::UpdateSite() {
    listening = server.start();
    publicKey = QString::fromLatin1(
        runSigningTool({QStringLiteral("keygen"), keys.filePath(QStringLiteral("maker.key"))})
            .value_or(QByteArray()));
}

void UpdateSite::pointAt(Options& options) const {
    options.setValue(QStringLiteral("makersite"), server.baseUrl().toString());
    options.setValue(QStringLiteral("updatekey"), publicKey);
}

void UpdateSite::publish(const QString& path, const QByteArray& body, int status) {
    server.route(path, [body, status](const HttpRequest&) {
        return HttpResponse{status, "text/html; charset=utf-8", {}, body};
    });
}

QByteArray UpdateSite::sign(const QByteArray& content) {
    const QString path = keys.filePath(QStringLiteral("signed"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return {};
    file.close();
    if (!runSigningTool({QStringLiteral("sign"), keys.filePath(QStringLiteral("maker.key")), path}))
        return {};
    QFile signature(path + QStringLiteral(".sig"));
    return signature.open(QIODevice::ReadOnly) ? signature.readAll() : QByteArray();
}

QUrl UpdateSite::publishProgram(const QString& name, const QByteArray& content,
                                Signature signature) {
    const QString path = QStringLiteral("/files/") + name;
    server.route(path, [content](const HttpRequest&) {
        return HttpResponse{200, "application/octet-stream", {}, content};
    });
    if (signature != Signature::Missing) {
        QByteArray signedBytes = content;
        if (signature == Signature::Tampered) signedBytes.append("the maker's real bytes");
        const QByteArray sig = sign(signedBytes);
        server.route(path + QStringLiteral(".sig"), [sig](const HttpRequest&) {
            return HttpResponse{200, "application/octet-stream", {}, sig};
        });
    }
    return server.url(path);
}
