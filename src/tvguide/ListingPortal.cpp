/*
 * Builds the portal's request address from a channel and a day position, and turns a fetched
 * page's text into the lines the listing view shows. `listingFrom` keeps the first line as a
 * heading and every later line with a colon at index 2, and widens the gap after the time.
 */
#include "tvguide/ListingPortal.h"

#include "common/SiteAddress.h"
#include "common/TextCodec.h"
#include "tvguide/ChannelLists.h"

namespace {

// A show line starts with a time: at least six characters, the third a colon.
bool isShowLine(const QString& line) {
    // For example, "20:30 News" is a show line, but "20:30" on its own, with five characters, is
    // not.
    return line.size() > 5 && line.at(2) == u':';
}

constexpr int timeLength = 5;
const QString timeGap = QStringLiteral("   ");

} // namespace

namespace ListingPortal {

QString GetCanal(const QString& channel) {
    return ChannelLists::portalId(channel);
}

QString GetCanalZi(int dayPosition) {
    // For example, position 0 gives "-1" and position 8 gives "7".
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
    // The heading and the one-space line are added even when no show follows.
    listing.lines << textLines.first() << QStringLiteral(" ");
    for (qsizetype i = 1; i < textLines.size(); ++i) {
        const QString& line = textLines.at(i);
        if (!isShowLine(line)) continue;
        // For example, "20:30 News" becomes "20:30", three spaces, then " News", which leaves four
        // spaces in all.
        listing.lines << line.left(timeLength) + timeGap + line.mid(timeLength);
        listing.hasShows = true;
    }
    return listing;
}

} // namespace ListingPortal
