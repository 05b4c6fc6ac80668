/*
 * Reads an imported settings file after size and shape checks. examine refuses anything over
 * maxBytes, then tells a plain file from a sealed one. For a sealed file it only reads the
 * envelope, under the mostCost bound, and openSealed later derives the key and opens it. Plain
 * contents and opened contents both go through settingsOf, which counts section lines before
 * parsing and refuses more than maxSections. Each refusal comes back as a two-language TextPair
 * beside empty settings.
 */
#include "transfer/ImportedFile.h"

#include "common/TextCodec.h"

#include <QFile>

namespace ImportedFile {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// As the settings file reads it: a line whose first non-blank is "[" with a "]" after it.
bool opensSection(QByteArrayView line) {
    // Only spaces and tabs are skipped. For example, "  [Options]" opens a section, while "x[a]"
    // and "[a" do not.
    qsizetype at = 0;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    // The "]" must come after the "[", but anything may follow it, so "[a] ; note" counts as well.
    return at < line.size() && line[at] == '[' && line.indexOf(']', at + 1) >= 0;
}

} // namespace

qsizetype sectionCount(const QByteArray& bytes) {
    // Counted after conversion to UTF-8, so the lines counted are the lines of the converted text.
    const QByteArray text = TextCodec::fileToUtf8(bytes);
    const QByteArrayView view(text);
    qsizetype count = 0;
    for (qsizetype at = 0; at < view.size();) {
        const TextCodec::LineBreak lineBreak = TextCodec::findLineBreak(view, at);
        if (opensSection(view.sliced(at, lineBreak.end - at))) ++count;
        at = lineBreak.next;
    }
    return count;
}

namespace {

Read settingsOf(const QByteArray& contents) {
    // The limit is strict: 1000 sections are read and 1001 are refused unparsed.
    if (const qsizetype sections = sectionCount(contents); sections > maxSections)
        return {std::nullopt, tooManySectionsText(sections)};
    return {IniDocument::fromBytes(contents), {}};
}

} // namespace

Examined examine(const QByteArray& bytes, const SealedSettings::Cost& mostCost) {
    // maxBytes is 16 MiB. fileBytes reads up to one byte more, so a longer file arrives here one
    // byte too big and is refused.
    if (qint64(bytes.size()) > maxBytes) return {{std::nullopt, tooLargeText()}, std::nullopt};
    if (!SealedSettings::isSealed(bytes)) return {settingsOf(bytes), std::nullopt};
    SealedSettings::Envelope envelope;
    if (const auto error = SealedSettings::read(bytes, envelope, mostCost);
        error != SealedSettings::Error::None)
        return {{std::nullopt, SealedSettings::errorText(error)}, std::nullopt};
    // A sealed file gives an empty Read plus its envelope, so callers must check sealed first.
    return {{}, std::move(envelope)};
}

Read openSealed(const SealedSettings::Envelope& envelope, const QString& password) {
    const SealedSettings::Opened opened = SealedSettings::open(envelope, password);
    if (opened.error != SealedSettings::Error::None)
        return {std::nullopt, SealedSettings::errorText(opened.error)};
    return settingsOf(opened.contents);
}

Read fromBytes(const QByteArray& bytes, const QString& password,
               const SealedSettings::Cost& mostCost) {
    Examined examined = examine(bytes, mostCost);
    // For a sealed file the result comes only from opening it with the password.
    if (examined.sealed) return openSealed(*examined.sealed, password);
    return std::move(examined.read);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    QByteArray bytes;
    // A failed open leaves bytes empty, and the empty bytes are then read as an empty plain file.
    if (file.open(QIODevice::ReadOnly)) bytes = file.read(maxBytes + 1);
    return bytes;
}

Read load(const QString& path, const QString& password) {
    return fromBytes(fileBytes(path), password);
}

TextPair tooLargeText() {
    // maxBytes / (1024 × 1024) is 16, the number the message shows.
    return {QStringLiteral("The settings file is larger than %1 MB: no settings file is that "
                           "large. Nothing was imported.")
                .arg(maxBytes / (1024 * 1024)),
            QStringLiteral("Fisierul de setari are peste %1 MB: niciun fisier de setari nu este "
                           "atat de mare. Nu s-a importat nimic.")
                .arg(maxBytes / (1024 * 1024))};
}

TextPair tooManySectionsText(qsizetype count) {
    return {QStringLiteral("The settings file holds %1 sections, more than the %2 any settings "
                           "file holds: it is not read. Nothing was imported.")
                .arg(count)
                .arg(maxSections),
            QStringLiteral("Fisierul de setari are %1 sectiuni, mai multe decat cele %2 pe care "
                           "le are orice fisier de setari: nu este citit. Nu s-a importat nimic.")
                .arg(count)
                .arg(maxSections)};
}

} // namespace ImportedFile
