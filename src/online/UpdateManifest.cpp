#include "online/UpdateManifest.h"

#include <QMap>
#include <QRegularExpression>
#include <QVersionNumber>

namespace UpdateManifest {

namespace {

// Bounded, so that every number fits and a version compares number by number.
const QRegularExpression& versionForm() {
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,7}$"));
    return form;
}

const QRegularExpression& lineForm() {
    static const QRegularExpression form(QStringLiteral("^([a-z0-9-]{1,32}): (.*)$"));
    return form;
}

bool fails(QString* error, const QString& reason) {
    if (error) *error = reason;
    return false;
}

bool readFields(const QByteArray& text, QMap<QString, QString>& fields, QString* error) {
    if (text.size() > maxBytes)
        return fails(error, QStringLiteral("it is larger than %1 bytes").arg(maxBytes));
    if (!text.endsWith('\n')) return fails(error, QStringLiteral("its last line has no end"));
    for (const QByteArray& bytes : text.chopped(1).split('\n')) {
        // Every field the program reads is ASCII; the rest is read past as UTF-8.
        const QString line = QString::fromUtf8(bytes);
        const QRegularExpressionMatch match = lineForm().match(line);
        if (!match.hasMatch() || bytes.contains('\r'))
            return fails(error, QStringLiteral("a line is not \"name: value\""));
        if (fields.contains(match.captured(1)))
            return fails(error, QStringLiteral("\"%1\" is given twice").arg(match.captured(1)));
        fields.insert(match.captured(1), match.captured(2));
    }
    return true;
}

} // namespace

std::optional<Manifest> read(const QByteArray& text, QString* error) {
    QMap<QString, QString> fields;
    if (!readFields(text, fields, error)) return std::nullopt;
    for (const char* name : {"program", "version", "size", "sha256"})
        if (!fields.contains(QLatin1String(name))) {
            fails(error, QStringLiteral("it names no %1").arg(QLatin1String(name)));
            return std::nullopt;
        }
    static const QRegularExpression programForm(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,63}$"));
    static const QRegularExpression sizeForm(QStringLiteral("^[0-9]{1,18}$"));
    static const QRegularExpression hashForm(QStringLiteral("^[0-9a-f]{64}$"));
    Manifest manifest;
    manifest.program = fields.value(QStringLiteral("program"));
    manifest.version = fields.value(QStringLiteral("version"));
    const QString size = fields.value(QStringLiteral("size"));
    const QString hash = fields.value(QStringLiteral("sha256"));
    QString wrong;
    if (!programForm.match(manifest.program).hasMatch())
        wrong = QStringLiteral("program");
    else if (!versionForm().match(manifest.version).hasMatch())
        wrong = QStringLiteral("version");
    else if (!sizeForm.match(size).hasMatch())
        wrong = QStringLiteral("size");
    else if (!hashForm.match(hash).hasMatch())
        wrong = QStringLiteral("sha256");
    if (!wrong.isEmpty()) {
        fails(error, QStringLiteral("its %1 is not well formed").arg(wrong));
        return std::nullopt;
    }
    manifest.size = size.toLongLong();
    manifest.sha256 = QByteArray::fromHex(hash.toLatin1());
    return manifest;
}

QByteArray text(const Manifest& manifest) {
    return "program: " + manifest.program.toUtf8() + "\nversion: " + manifest.version.toUtf8() +
           "\nsize: " + QByteArray::number(manifest.size) + "\nsha256: " + manifest.sha256.toHex() +
           '\n';
}

bool isNewer(const QString& version, const QString& running) {
    if (!versionForm().match(version).hasMatch()) return false;
    // "4.48.0" is "4.48": trailing zeros name no later version.
    return QVersionNumber::compare(QVersionNumber::fromString(version).normalized(),
                                   QVersionNumber::fromString(running).normalized()) > 0;
}

} // namespace UpdateManifest
