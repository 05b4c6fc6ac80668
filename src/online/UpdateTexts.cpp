/*
 * Parses the two update texts fetched from the maker's site. readNotice cuts a notice page into a
 * version and change lines. mirrorEntries splits the mirror list into CR LF lines, and
 * isUsableMirror keeps only http and https addresses that have a host.
 */
#include "online/UpdateTexts.h"

#include "common/ProgramInfo.h"

#include <QRegularExpression>

namespace UpdateTexts {

std::optional<Notice> readNotice(const QString& page) {
    if (page.isEmpty() || page.front() == u' ') return std::nullopt;
    Notice notice;
    notice.version = page.left(4);
    const QString entries = page.mid(6);
    QStringList boxLines;
    for (qsizetype start = 0;;) {
        const qsizetype end = entries.indexOf(u'#', start);
        if (end < 0) break;
        boxLines.append(QStringLiteral("- ") + entries.mid(start, end - start));
        // Steps past the '#' and the character after it. For "4.48" plus two characters plus
        // "a#xb#y", the entries are "- a" and "- b", and text after the last '#' is dropped.
        start = end + 2;
    }
    // An entry that holds line breaks spreads over several lines of the box; empty lines go.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // Lines that continue an entry carry no "- ".
    for (const QString& line : boxLines.join(u'\n').split(lineEnd))
        if (!line.isEmpty()) notice.changes.append(line);
    return notice;
}

bool isNewVersion(const QString& version) {
    return version != ProgramInfo::version;
}

QStringList mirrorEntries(const QString& text) {
    QStringList entries;
    const QLatin1String lineEnd("\r\n");
    for (qsizetype start = 0; entries.size() < maxMirrors;) {
        const qsizetype end = text.indexOf(lineEnd, start);
        if (end < 0) break;
        entries.append(text.mid(start, end - start));
        start = end + lineEnd.size();
    }
    return entries;
}

bool isUsableMirror(const QString& entry) {
    const QUrl url(entry.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace UpdateTexts
