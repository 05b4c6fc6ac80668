/*
 * Holds the TV guide's channel table and reads and writes the two list files. The built-in names
 * are the fixed table minus one retired name, sorted once and shared. Loading reads each file that
 * can be opened, then requires the two lists together to hold each built-in name exactly once; any
 * other result resets them to all available and none active. Saving writes each list as UTF-8
 * lines, each ended by CR LF.
 */
#include "tvguide/ChannelLists.h"

#include "common/FileReplace.h"
#include "common/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// A channel's display name and its listing portal identifier.
struct Channel {
    const char* name;
    int portalId;
};
// Every channel the listing portal is asked for. "Fox Kids" is the old name of "Jetix": the
// portal still knows it, the lists no longer offer it.
constexpr Channel channels[] = {
    {"Acasa", 4},
    {"Animal Planet", 21},
    {"Antena 1", 17},
    {"Antena 3", 55},
    {"Atomic", 8},
    {"AXN", 33},
    {"AXN CRIME", 73},
    {"AXN SCI-FI", 72},
    {"B1 TV", 22},
    {"BBC Prime", 52},
    {"Cartoon Network", 53},
    {"Cinemax", 42},
    {"Discovery Channel", 20},
    {"Discovery Civilisation", 43},
    {"Discovery Science", 44},
    {"Discovery Travel", 45},
    {"Etno", 37},
    {"Euforia Lifestyle Tv", 63},
    {"Eurosport", 28},
    {"Eurosport 2", 65},
    {"Fashion TV", 78},
    {"Fox Kids", 18},
    {"Hallmark", 27},
    {"HBO", 3},
    {"Jetix", 18},
    {"Mezzo", 38},
    {"Minimax", 23},
    {"MTV", 26},
    {"MTV Base", 59},
    {"MTV Dance", 70},
    {"MTV Hits", 57},
    {"MTV2", 56},
    {"N24", 48},
    {"National Geographic", 24},
    {"National TV", 31},
    {"OTV", 46},
    {"Prima TV", 5},
    {"PRO Cinema", 36},
    {"PRO TV", 7},
    {"PRO TV International", 47},
    {"Rai Uno", 64},
    {"Realitatea TV", 19},
    {"Reality TV", 50},
    {"Romantica", 51},
    {"Senso TV", 49},
    {"Sport 1", 77},
    {"Sport Klub", 66},
    {"TCM", 54},
    {"Telesport", 61},
    {"Televiziunea Favorit", 71},
    {"The Money Channel", 76},
    {"TRACE TV", 74},
    {"TV 1000", 60},
    {"TV Sport", 32},
    {"TV5", 41},
    {"TVR 1", 1},
    {"TVR 2", 2},
    {"TVR Cultural", 25},
    {"TVR International", 15},
    {"TVRM", 29},
    {"VH1", 30},
    {"VH1 Classic", 58},
    {"Viasat Explorer", 39},
    {"Viasat History", 40},
    {"Zone Reality", 50},
};
// Left out of the built-in names but kept in the table, so portalId still answers for it. The 65
// entries minus this one give the 64 of builtInCount.
constexpr const char* retiredName = "Fox Kids";

QStringList makeBuiltInNames() {
    QStringList names;
    for (const Channel& channel : channels)
        if (qstrcmp(channel.name, retiredName) != 0)
            names.append(QString::fromLatin1(channel.name));
    // Case is ignored when sorting, so "AXN" and "Acasa" are ordered as if both were lowercase.
    names.sort(Qt::CaseInsensitive);
    return names;
}

// The lines of a list file; false when it is not there or cannot be read.
bool readLines(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    lines = TextCodec::fileLines(file.readAll());
    return true;
}

bool writeLines(const QString& path, const QStringList& lines, QString* error) {
    QByteArray bytes;
    // Every line gets CR LF, the last one included.
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (FileReplace::write(path, bytes)) return true;
    if (error) *error = QStringLiteral("%1: cannot write the file").arg(path);
    return false;
}

} // namespace

const QStringList& ChannelLists::builtInNames() {
    // Built on the first call and shared afterwards; later calls return the same list.
    static const QStringList names = makeBuiltInNames();
    return names;
}

bool ChannelLists::isBuiltIn(const QString& name) {
    // The match is exact and case-sensitive, so "hbo" is not built in.
    return builtInNames().contains(name);
}

QString ChannelLists::portalId(const QString& name) {
    for (const Channel& channel : channels)
        if (name == QLatin1String(channel.name)) return QString::number(channel.portalId);
    return {};
}

ChannelLists::ChannelLists() {
    reset();
}

void ChannelLists::reset() {
    available = builtInNames();
    active.clear();
}

bool ChannelLists::isComplete() const {
    // The count is checked first. For example, 63 distinct names fail here, while 64 names with
    // one repeated pass this check and fail on `seen`.
    if (available.size() + active.size() != builtInCount) return false;
    QSet<QString> seen;
    for (const QStringList* list : {&available, &active})
        for (const QString& name : *list) {
            if (!isBuiltIn(name) || seen.contains(name)) return false;
            seen.insert(name);
        }
    return true;
}

bool ChannelLists::load(const QString& folder) {
    const QDir dir(folder);
    QStringList lines;
    // `lines` is reused by both reads. A read that fails leaves its list as it was, so a list from
    // disk may be paired with one from before.
    if (readLines(dir.filePath(QLatin1String(availableFileName)), lines)) available = lines;
    if (readLines(dir.filePath(QLatin1String(activeFileName)), lines)) active = lines;
    // The check covers whatever mix the two reads left.
    if (isComplete()) return true;
    reset();
    return false;
}

bool ChannelLists::save(const QString& folder, QString* error) const {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("%1: cannot create the folder").arg(folder);
        return false;
    }
    const QDir dir(folder);
    // Because of `&&`, a failed first write skips the active file, and the error names the
    // available file.
    return writeLines(dir.filePath(QLatin1String(availableFileName)), available, error) &&
           writeLines(dir.filePath(QLatin1String(activeFileName)), active, error);
}

TextPair ChannelLists::resetNotice() {
    return {QStringLiteral("New channels added! Please reconfigure the favorite channels list."),
            QStringLiteral(
                "Au fost adaugate canale noi! Va rog reconfigurati lista de canale favorite.")};
}
