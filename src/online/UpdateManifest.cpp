/*
 * Reads and writes the signed manifest text. readFields turns the text into a map of names to
 * values and refuses size, ending, line-form and duplicate errors. read requires the six known
 * fields, checks each one's form in a fixed order and converts size and hash. text writes the
 * fields back in that order, and signedMessage prefixes the signing context. isNewer compares
 * dotted versions by their numbers.
 */
#include "online/UpdateManifest.h"

#include <QMap>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVersionNumber>

namespace UpdateManifest {

namespace {

// Bounded, so that every number fits and a version compares number by number.
const QRegularExpression& versionForm() {
    // At most nine digits per number fits in an int, and at most eight numbers.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,7}$"));
    return form;
}

const QRegularExpression& lineForm() {
    // Exactly one space after the colon: "version:4.48" and "version:  4.48" are refused as lines,
    // and no more is taken off the value.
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
    // chopped(1) drops the final LF, so the split gives no empty last piece: "a: 1\nb: 2\n" gives
    // two lines. A text of only "\n" leaves one empty line, which lineForm refuses.
    for (const QByteArray& bytes : text.chopped(1).split('\n')) {
        // Every field the program reads is ASCII; the rest is read past as UTF-8.
        const QString line = QString::fromUtf8(bytes);
        const QRegularExpressionMatch match = lineForm().match(line);
        // The explicit check on '\r' refuses CRLF text, whose values would otherwise end in a
        // carriage return.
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
    // Unknown names stay in the map and are ignored; of the required fields, the first missing
    // one, in this order, is reported.
    for (const char* name : {"program", "file", "platform", "version", "size", "sha256"})
        if (!fields.contains(QLatin1String(name))) {
            fails(error, QStringLiteral("it names no %1").arg(QLatin1String(name)));
            return std::nullopt;
        }
    static const QRegularExpression programForm(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,63}$"));
    // A file name of one path segment, which a URL's last segment can equal.
    static const QRegularExpression fileForm(
        QStringLiteral("^(?!\\.\\.?$)[A-Za-z0-9._+~-]{1,255}$"));
    static const QRegularExpression platformForm(QStringLiteral("^[a-z0-9_]{1,32}$"));
    // Eighteen digits always fit in a qint64, so toLongLong() cannot overflow.
    static const QRegularExpression sizeForm(QStringLiteral("^[0-9]{1,18}$"));
    // Lower-case hex only; 64 digits give the 32 raw bytes through fromHex().
    static const QRegularExpression hashForm(QStringLiteral("^[0-9a-f]{64}$"));
    Manifest manifest;
    manifest.program = fields.value(QStringLiteral("program"));
    manifest.file = fields.value(QStringLiteral("file"));
    manifest.platform = fields.value(QStringLiteral("platform"));
    manifest.version = fields.value(QStringLiteral("version"));
    const QString size = fields.value(QStringLiteral("size"));
    const QString hash = fields.value(QStringLiteral("sha256"));
    // Only the first field whose form is wrong is named.
    QString wrong;
    if (!programForm.match(manifest.program).hasMatch())
        wrong = QStringLiteral("program");
    else if (!fileForm.match(manifest.file).hasMatch())
        wrong = QStringLiteral("file");
    else if (!platformForm.match(manifest.platform).hasMatch())
        wrong = QStringLiteral("platform");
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
    // The fields are written in the order the header shows, with the hash as lower-case hex and
    // each line ended by LF; no value is checked here.
    return "program: " + manifest.program.toUtf8() + "\nfile: " + manifest.file.toUtf8() +
           "\nplatform: " + manifest.platform.toUtf8() + "\nversion: " + manifest.version.toUtf8() +
           "\nsize: " + QByteArray::number(manifest.size) + "\nsha256: " + manifest.sha256.toHex() +
           '\n';
}

QByteArray signedMessage(const QByteArray& text) {
    return signingContext + text;
}

QString thisPlatform() {
    // The architecture the program was built for, not that of the machine it runs on.
    return QSysInfo::buildCpuArchitecture();
}

bool isNewer(const QString& version, const QString& running) {
    // Only `version` is checked against the form; `running` is parsed as given. "4.48.1" over
    // "4.48" is newer; "4.48.0" over "4.48" is not.
    if (!versionForm().match(version).hasMatch()) return false;
    // "4.48.0" is "4.48": trailing zeros name no later version.
    return QVersionNumber::compare(QVersionNumber::fromString(version).normalized(),
                                   QVersionNumber::fromString(running).normalized()) > 0;
}

} // namespace UpdateManifest
