/*
 * Serves TV listing pages for a day and channel on a shared LocalHttpServer, in the form setPage
 * chose for that pair, or defaultKind when none was set. The static helpers shows(), heading() and
 * expectedLines() build the same titles the page carries and the lines a reader is expected to
 * extract from it, so tests can compare the two. requested() reads back the day and channel of
 * every listing request the server recorded.
 */
#include "TvListingPortal.h"

namespace {

const QString listingPath = QStringLiteral("/pls/tv/tv.prog");
const QString elsewherePath = QStringLiteral("/pls/tv/error");

// Show i is always paired with showTimes[i], both on the page and in expectedLines().
const char* const showTimes[] = {"06:00", "09:30", "13:05", "20:30", "23:45"};

QString htmlText(const QString& body) {
    // The head holds a style and a script whose text looks like a time, so only body text is meant
    // as listing content.
    return QStringLiteral("<!DOCTYPE html><html><head><title>Program TV</title>"
                          "<style>td { color: red }</style>"
                          "<script>var now = '12:00 script';</script></head><body>") +
           body + QStringLiteral("</body></html>");
}

QByteArray htmlPage(const QString& body) {
    return htmlText(body).toUtf8();
}

// The Romanian letters of the titles in ISO-8859-16; the rest is ASCII.
QByteArray toLatin10(const QString& text) {
    QByteArray bytes;
    // Each UTF-16 unit becomes one byte. Characters outside the table and above ASCII become '?'.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x0219:
            bytes += '\xBA';
            break; // ș
        case 0x021B:
            bytes += '\xFE';
            break; // ț
        case 0x0218:
            bytes += '\xAA';
            break; // Ș
        case 0x021A:
            bytes += '\xDE';
            break; // Ț
        case 0x0103:
            bytes += '\xE3';
            break; // ă
        case 0x00EE:
            bytes += '\xEE';
            break; // î
        default:
            bytes += c.unicode() < 0x80 ? char(c.unicode()) : '?';
        }
    }
    return bytes;
}

} // namespace

TvListingPortal::TvListingPortal(LocalHttpServer& server)
    : server(server) {
    server.route(listingPath, [this](const HttpRequest& request) { return answer(request); });
    server.route(elsewherePath, [](const HttpRequest&) {
        return HttpResponse::html(
            htmlPage(QStringLiteral("<h1>Eroare</h1><div>10:00 Pagina de eroare</div>")));
    });
}

void TvListingPortal::setPage(const QString& dayParameter, const QString& channelId,
                              PageKind kind) {
    // A later call for the same day and channel replaces the earlier kind.
    pages.insert({dayParameter, channelId}, kind);
}

QStringList TvListingPortal::shows(const QString& dayParameter, const QString& channelId,
                                   PageKind kind) {
    // Only Latin10 titles get non-ASCII letters; for day "1" and channel "5", show 0 is "Show 0 on
    // 5 day 1".
    const QString romanian = kind == PageKind::Latin10
                                 ? QStringLiteral(" \u0218tiri, \u021Bar\u0103, \u0219i \u021Ai")
                                 : QString();
    QStringList titles;
    for (int i = 0; i < int(std::size(showTimes)); ++i)
        titles << QStringLiteral("Show %1 on %2 day %3").arg(i).arg(channelId, dayParameter) +
                      romanian;
    return titles;
}

QString TvListingPortal::heading(const QString& dayParameter, const QString& channelId) {
    return QStringLiteral("Channel %1 - day %2").arg(channelId, dayParameter);
}

QStringList TvListingPortal::expectedLines(const QString& dayParameter, const QString& channelId,
                                           PageKind kind) {
    // The expected text is the heading, a line holding one space, then each time, four spaces and
    // its title.
    QStringList lines{heading(dayParameter, channelId), QStringLiteral(" ")};
    const QStringList titles = shows(dayParameter, channelId, kind);
    for (int i = 0; i < titles.size(); ++i)
        lines << QString::fromLatin1(showTimes[i]) + QStringLiteral("    ") + titles.at(i);
    return lines;
}

QList<QPair<QString, QString>> TvListingPortal::requested() const {
    QList<QPair<QString, QString>> keys;
    for (const HttpRequest& request : server.requestsFor(listingPath))
        keys.append({request.query.queryItemValue(QStringLiteral("i_days")),
                     request.query.queryItemValue(QStringLiteral("i_ch"))});
    return keys;
}

HttpResponse TvListingPortal::answer(const HttpRequest& request) const {
    const QString day = request.query.queryItemValue(QStringLiteral("i_days"));
    const QString channel = request.query.queryItemValue(QStringLiteral("i_ch"));
    // The page needs i_ch_nr to be exactly "1". Anything else, including a missing value, is
    // answered 404 before the kind is looked up.
    if (request.query.queryItemValue(QStringLiteral("i_ch_nr")) != QLatin1String("1"))
        return HttpResponse::notFound();
    const PageKind kind = pages.value({day, channel}, defaultKind);
    const QStringList titles = shows(day, channel, kind);
    // The heading and titles are HTML-escaped here. The intro paragraph is not part of
    // expectedLines().
    QString body = QStringLiteral("<h1>") + heading(day, channel).toHtmlEscaped() +
                   QStringLiteral("</h1>\n<p>Programul zilei &amp; al serii</p>\n");
    QString listing;
    for (int i = 0; i < titles.size(); ++i)
        listing += QStringLiteral("<div>\n  %1 <b>%2</b></div>\n")
                       .arg(QLatin1String(showTimes[i]), titles.at(i).toHtmlEscaped());
    switch (kind) {
    case PageKind::Listing:
        body += listing;
        break;
    case PageKind::Oversize:
        // The extra newlines follow the closing html tag, so the markup is complete but the body
        // is oversizeBytes longer.
        return HttpResponse::html(htmlPage(body + listing) + QByteArray(oversizeBytes, '\n'));
    case PageKind::Dripping: {
        HttpResponse response = HttpResponse::html(htmlPage(body + listing));
        // At 4 bytes per 200 ms, a 1000-byte page takes about 50 seconds to arrive.
        response.dripBytes = 4;
        response.dripIntervalMilliseconds = 200;
        return response;
    }
    case PageKind::Latin10:
        // The page is built with htmlText rather than htmlPage, so the body is in the declared
        // single-byte charset, not UTF-8.
        return {200, "text/html; charset=ISO-8859-16", {}, toLatin10(htmlText(body + listing))};
    case PageKind::UnknownCharset:
        // A UTF-8 body under a charset label that is not recognised.
        return {200, "text/html; charset=x-martian", {}, htmlPage(body + listing)};
    case PageKind::Missing:
        return HttpResponse::notFound();
    case PageKind::CellListing:
        // Time and title go into separate table cells with a space between them.
        body += QStringLiteral("<table>\n");
        for (int i = 0; i < titles.size(); ++i)
            body += QStringLiteral("<tr><td>%1</td> <td>%2</td></tr>\n")
                        .arg(QLatin1String(showTimes[i]), titles.at(i).toHtmlEscaped());
        body += QStringLiteral("</table>\n");
        break;
    case PageKind::WithoutShows:
        // The heading stays, but the page holds no time or show.
        body += QStringLiteral("<div>Nu exista program pentru aceasta zi.</div>");
        break;
    case PageKind::Redirect:
        // The error page it redirects to holds a time-like line that is not part of the requested
        // listing.
        return HttpResponse::redirect(server.url(elsewherePath));
    case PageKind::Silent:
        return HttpResponse::silence();
    }
    // Listing, CellListing and WithoutShows end here as UTF-8 HTML.
    return HttpResponse::html(htmlPage(body));
}
