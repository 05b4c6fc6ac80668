#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The TV listings portal: the address of a channel's page for one day, and the listing lines
// read from that page's visible text.
namespace ListingPortal {

inline constexpr const char* pagePath = "/pls/tv/tv.prog";

// The portal's identifier of a channel, by its exact name; empty for an unknown name.
QString GetCanal(const QString& channel);
// The day parameter of a day list position: the position minus one, so today (position 2)
// is "1"; empty when no day is selected (a negative position).
QString GetCanalZi(int dayPosition);
// The listing page of a channel on a day of the list, on the portal's base address.
QUrl GetWeb(const QUrl& base, const QString& channel, int dayPosition);

// What the listing view shows of a page's text: its first line, a line of one space, then
// every line that starts with a time ("hh:mm" and more), with three spaces after the time.
struct Listing {
    QStringList lines;
    // Whether any show line was found; a page without one is asked for again.
    bool hasShows = false;
};
Listing listingFrom(const QString& pageText);

} // namespace ListingPortal
