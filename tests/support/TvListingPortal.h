#pragma once

#include "LocalHttpServer.h"

#include <QHash>
#include <QPair>
#include <QStringList>

// A TV listings portal on the local test server: "/pls/tv/tv.prog" with the keys i_days,
// i_ch_nr and i_ch. Every channel and day gets its own listing unless told otherwise.
class TvListingPortal {
public:
    enum class PageKind {
        Listing,        // heading, then one block per show: "hh:mm Title"
        CellListing,    // heading, then a table with the time and the title in separate cells
        WithoutShows,   // heading and text, no line that starts with a time
        Redirect,       // sends the browser to another page, which holds a listing
        Silent,         // reads the request and never answers
        Missing,        // 404
        Oversize,       // a listing followed by oversizeBytes of blank lines
        Dripping,       // a listing sent four bytes at a time, every 200 ms
        Latin10,        // a listing with Romanian titles in ISO-8859-16, declared so
        UnknownCharset, // a listing that declares a charset no converter knows
    };
    static constexpr int oversizeBytes = 256 * 1024;

    explicit TvListingPortal(LocalHttpServer& server);

    void setPage(const QString& dayParameter, const QString& channelId, PageKind kind);
    void setDefaultPage(PageKind kind) { defaultKind = kind; }

    // The show titles of a channel's listing on a day: distinct per channel and day. Those
    // of a Latin10 page end in Romanian letters with the comma below.
    static QStringList shows(const QString& dayParameter, const QString& channelId,
                             PageKind kind = PageKind::Listing);
    static QString heading(const QString& dayParameter, const QString& channelId);
    // The listing view's lines for a Listing page: heading, one space, the shows with three
    // more spaces behind their time.
    static QStringList expectedLines(const QString& dayParameter, const QString& channelId,
                                     PageKind kind = PageKind::Listing);

    // The (i_days, i_ch) of every listing request, in order.
    QList<QPair<QString, QString>> requested() const;

private:
    HttpResponse answer(const HttpRequest& request) const;

    LocalHttpServer& server;
    QHash<QPair<QString, QString>, PageKind> pages;
    PageKind defaultKind = PageKind::Listing;
};
