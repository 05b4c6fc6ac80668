#include "tvguide/ListingPortal.h"

#include "common/SiteAddress.h"
#include "common/TextCodec.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace {

struct PortalChannel {
    const char* name;
    int id;
};

// "Jetix" and "Fox Kids" share one page, as do "Reality TV" and "Zone Reality".
constexpr PortalChannel portalChannels[] = {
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

// A show line starts with a time: at least six characters, the third a colon.
bool isShowLine(const QString& line) {
    return line.size() > 5 && line.at(2) == u':';
}

constexpr int timeLength = 5;
const QString timeGap = QStringLiteral("   ");

} // namespace

namespace ListingPortal {

QString GetCanal(const QString& channel) {
    for (const PortalChannel& known : portalChannels)
        if (channel == QLatin1String(known.name)) return QString::number(known.id);
    return {};
}

QStringList knownChannels() {
    QStringList names;
    for (const PortalChannel& known : portalChannels)
        names << QString::fromLatin1(known.name);
    return names;
}

QString GetCanalZi(int dayPosition) {
    return dayPosition < 0 ? QString() : QString::number(dayPosition - 1);
}

QUrl GetWeb(const QUrl& base, const QString& channel, int dayPosition) {
    return SiteAddress::page(base, QString::fromLatin1(pagePath) + QStringLiteral("?i_days=") +
                                       GetCanalZi(dayPosition) +
                                       QStringLiteral("&i_ch_nr=1&i_ch=") + GetCanal(channel));
}

Listing listingFrom(const QString& pageText) {
    const QStringList textLines = TextCodec::splitLines(pageText);
    Listing listing;
    if (textLines.isEmpty()) return listing;
    listing.lines << textLines.first() << QStringLiteral(" ");
    for (qsizetype i = 1; i < textLines.size(); ++i) {
        const QString& line = textLines.at(i);
        if (!isShowLine(line)) continue;
        listing.lines << line.left(timeLength) + timeGap + line.mid(timeLength);
        listing.hasShows = true;
    }
    return listing;
}

} // namespace ListingPortal
