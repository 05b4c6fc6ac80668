/*
 * Fetches the maker's news and FAQ pages on request, and opens or folds the right-hand panel by
 * resizing the window. A click shows a status line, and fetch builds a request from the options
 * and the limits in Services. The decoded page then goes to SetStiri or SetFAQ, which store it and
 * emit a signal for the view. Whether the panel is open is read from the window's width each time,
 * and the window is changed only through the Services callbacks.
 */
#include "online/NewsPanel.h"

#include "common/StatusLine.h"
#include "common/TextCodec.h"
#include "common/WebFetch.h"
#include "online/MakerSite.h"
#include "settings/Options.h"

namespace {

const TextPair retrievingNewsText{QStringLiteral("Retrieving news..."),
                                  QStringLiteral("Downloadez stirile...")};
const TextPair newsRetrievedText{QStringLiteral("News retrieved..."),
                                 QStringLiteral("Stirile au fost downloadate...")};
const TextPair retrievingFaqText{QStringLiteral("Retrieving FAQ..."),
                                 QStringLiteral("Downloadez FAQ...")};
const TextPair faqRetrievedText{QStringLiteral("FAQ retrieved..."),
                                QStringLiteral("FAQ a fost downloadat...")};

// Picks the news or the FAQ wording; the same reason goes into both languages.
TextPair fetchFailedText(bool news, const QString& reason) {
    if (news)
        return {QStringLiteral("The news could not be fetched: %1").arg(reason),
                QStringLiteral("Stirile nu au putut fi downloadate: %1").arg(reason)};
    return {QStringLiteral("The FAQ could not be fetched: %1").arg(reason),
            QStringLiteral("FAQ nu a putut fi downloadat: %1").arg(reason)};
}

} // namespace

NewsPanel::NewsPanel(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services)) {}

void NewsPanel::Button36Click() {
    services.status.show(retrievingNewsText);
    // The news goes through the proxy with basic authentication, and the FAQ without it.
    fetch(newsPath, true, &NewsPanel::SetStiri, true);
}

void NewsPanel::Button39Click() {
    services.status.show(retrievingFaqText);
    fetch(faqPath, false, &NewsPanel::SetFAQ, false);
}

// The member that receives the text is passed as a pointer, so one routine serves both pages; the
// WebFetch is parented to the panel.
void NewsPanel::fetch(const char* path, bool withBasicAuthentication,
                      void (NewsPanel::*show)(const QString&), bool news) {
    WebFetch::Request request;
    request.url = MakerSite::makerPage(services.options, QString::fromLatin1(path));
    request.proxy = MakerSite::proxy(services.options, withBasicAuthentication);
    request.timeoutMilliseconds = services.timeoutMilliseconds;
    request.deadlineMilliseconds = services.deadlineMilliseconds;
    request.maxBytes = services.maxBytes;
    WebFetch* fetch = WebFetch::start(request, this);
    connect(fetch, &WebFetch::finished, this, [this, show, news](const WebPage& page) {
        QString whyNot;
        const std::optional<QString> text =
            TextCodec::decodePage(page.contentType, page.body, &whyNot);
        // A page that cannot be decoded is reported as a failure with the decoder's reason, and
        // the stored text stays as it was.
        if (text)
            (this->*show)(*text);
        else
            services.status.show(fetchFailedText(news, whyNot));
    });
    connect(fetch, &WebFetch::failed, this, [this, news](const QString& reason) {
        services.status.show(fetchFailedText(news, reason));
    });
}

void NewsPanel::SetStiri(const QString& text) {
    services.status.show(newsRetrievedText);
    newsText = text;
    Q_EMIT newsChanged(text);
}

void NewsPanel::SetFAQ(const QString& text) {
    services.status.show(faqRetrievedText);
    faqText = text;
    Q_EMIT faqChanged(text);
}

bool NewsPanel::isOpen() const {
    return services.windowWidth() == openWidth;
}

void NewsPanel::Button37Click() {
    // Folding moves the left edge right by shift, and opening moves it back. For example, with the
    // centred shift a 670-wide window at x 100 folds to 340 wide at x 266.
    const int shift = services.options.flag("resizeleft") ? leftOnlyShift : centredShift;
    if (isOpen()) {
        services.resizeWindow(foldedWidth, shift);
        Q_EMIT foldChanged(false);
        return;
    }
    // News is fetched on opening only when "getnews" is set and no news has come yet, so reopening
    // does not fetch it again.
    if (services.options.flag("getnews") && newsText.isEmpty()) Button36Click();
    services.resizeWindow(openWidth, -shift);
    Q_EMIT foldChanged(true);
}

void NewsPanel::startUp() {
    // Sets a width and then toggles. 335 is not the open width, so the toggle opens the panel; 670
    // is, so the toggle folds it. A shift of 0 leaves the window where it is.
    const int width = services.options.flag("shownews") ? startWidthWhenShown : openWidth;
    services.resizeWindow(width, 0);
    Button37Click();
}
