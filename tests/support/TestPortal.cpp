/*
 * Serves a web-SMS portal on two local HTTP servers. The constructor binds each portal path to a
 * handler, and each handler picks its answer from the Variant given at construction. A successful
 * login records a new session number and hands it out as a cookie. The SMS page and the send path
 * answer with their forms only to requests carrying one of those sessions, and show the login form
 * otherwise. start() must succeed before any request arrives, and the read-back methods only
 * report what the two servers recorded.
 */
#include "TestPortal.h"

namespace {

// The same name sets the cookie in login() and reads it in signedIn() and forms(), so the three
// stay in step.
const QByteArray cookieName = "JSESSIONID";

// Nothing is escaped: callers pass ready markup for both the title and the body.
QByteArray page(const QByteArray& title, const QByteArray& body) {
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + body +
           "</body></html>";
}

// The fields are named "user" and "password", the names login() reads back from the posted form.
QByteArray loginForm(const QByteArray& action) {
    return "<form method=\"post\" action=\"" + action +
           "\"><input name=\"user\"><input type=\"password\" name=\"password\">"
           "<input type=\"submit\" value=\"Login\"></form>";
}

// Names that shadow the form's and the document's own properties in scripts.
QByteArray shadowingLoginForm(const QByteArray& action) {
    // The hidden inputs travel with the post as extra fields, but login() looks only at "user" and
    // "password".
    return "<form name=\"forms\" method=\"post\" action=\"" + action +
           "\"><input name=\"user\"><input type=\"password\" name=\"password\">"
           "<input type=\"hidden\" name=\"action\" value=\"/nowhere\">"
           "<input type=\"hidden\" name=\"elements\" value=\"0\">"
           "<input type=\"submit\" name=\"submit\" value=\"Login\"></form>";
}

QByteArray smsForm(const QByteArray& action, bool shadowing) {
    // Without shadowing, the only button has no name, so a browser posts just "msisdn" and
    // "message".
    const QByteArray shadows = shadowing ? "<input type=\"hidden\" name=\"forms\" value=\"0\">"
                                           "<input type=\"hidden\" name=\"elements\" value=\"0\">"
                                           "<input type=\"hidden\" name=\"action\" value=\"/x\">"
                                           "<input type=\"submit\" name=\"submit\" value=\"Send\">"
                                         : "<input type=\"submit\" value=\"Send\">";
    return "<form method=\"post\" action=\"" + action +
           "\"><input name=\"msisdn\"><textarea name=\"message\"></textarea>" + shadows + "</form>";
}

QByteArray largePage(int bytes) {
    // Each paragraph is 3 + 40 × 27 + 5 = 1088 bytes, so the loop overshoots `bytes` by less than
    // 1088 before the closing tags are added.
    const QByteArray paragraph =
        "<p>" + QByteArray("lorem ipsum dolor sit amet ").repeated(40) + "</p>\n";
    QByteArray body = "<!DOCTYPE html><html><head><title>Zapp</title></head><body>";
    while (body.size() < bytes)
        body += paragraph;
    return body + "</body></html>";
}

// These stay byte arrays because they are spliced into markup; the constructor converts them with
// fromLatin1 for routing.
const QByteArray startPath = "/HTML/screens/guest/start.jsp";
const QByteArray smsPath = "/HTML/screens/web2sms.jsp";

} // namespace

TestPortal::TestPortal(const QString& user, const QString& password, Variant variant)
    : user(user)
    , password(password)
    , variant(variant) {
    portal.route(QString::fromLatin1(startPath),
                 [this](const HttpRequest& request) { return startPage(request); });
    portal.route(loginPath, [this](const HttpRequest& request) { return login(request); });
    portal.route(QString::fromLatin1(smsPath),
                 [this](const HttpRequest& request) { return smsPage(request); });
    portal.route(sendPath, [this](const HttpRequest& request) { return sendForm(request); });
    portal.route(searchPath, [](const HttpRequest&) {
        return HttpResponse::html(page("Search", "<p>Nothing found</p>"));
    });
    portal.route(framePath, [](const HttpRequest&) {
        return HttpResponse::html("<html><head><meta http-equiv=\"refresh\" content=\"1\"></head>"
                                  "<body>News</body></html>");
    });
    portal.route(sentPath, [](const HttpRequest&) {
        return HttpResponse::html(page("Sent", "<p>Your message was sent</p>"));
    });
    portal.setKeepAlive(true);
    otherHost.setKeepAlive(true);
    // The other host shows a login form of its own wherever the browser lands.
    otherHost.setFallback([](const HttpRequest&) {
        return HttpResponse::html(page("Elsewhere", loginForm("/collect")));
    });
}

// The && stops early, so the other host is not started when the portal fails to start.
bool TestPortal::start() {
    return portal.start() && otherHost.start();
}

HttpResponse TestPortal::startPage(const HttpRequest&) const {
    // The counter goes up for every start page, whatever the variant. For RunawayOnce only the
    // very first request gets the endless script; later ones break out to the plain page below.
    const bool first = ++startPages == 1;
    switch (variant) {
    case Variant::LoginPostsElsewhere:
        // The action is the other host's absolute URL, so these posts show up in
        // formsAtOtherHost() rather than in logins().
        return HttpResponse::html(page("Zapp", loginForm(otherHost.url("/collect").toEncoded())));
    case Variant::ShadowingNames:
        return HttpResponse::html(page("Zapp", shadowingLoginForm(loginPath.toLatin1())));
    case Variant::RunawayOnce:
        if (first)
            return HttpResponse::html(
                page("Zapp", "<script>while (true) {}</script>" + loginForm(loginPath.toLatin1())));
        break;
    case Variant::LargeStartPage:
        return HttpResponse::html(largePage(largePageBytes));
    case Variant::RedirectsElsewhere:
        return HttpResponse::redirect(otherHost.url(QString::fromLatin1(startPath)));
    case Variant::OpensWindow:
        return HttpResponse::html(page("Zapp", "<script>window.open('" + popupPath.toLatin1() +
                                                   "');</script>" +
                                                   loginForm(loginPath.toLatin1())));
    case Variant::InFrames:
        return HttpResponse::html(
            page("Zapp", "<iframe src=\"" + otherHost.url("/frame").toEncoded() + "\"></iframe>" +
                             loginForm(loginPath.toLatin1())));
    // Normal, WrongPassword and every variant that only changes later pages get the plain login
    // form.
    default:
        break;
    }
    return HttpResponse::html(page("Zapp", loginForm(loginPath.toLatin1())));
}

HttpResponse TestPortal::login(const HttpRequest& request) {
    const QUrlQuery fields = request.form();
    // Under WrongPassword even matching credentials fail, so no session is ever created.
    const bool right = variant != Variant::WrongPassword &&
                       fields.queryItemValue(QStringLiteral("user")) == user &&
                       fields.queryItemValue(QStringLiteral("password")) == password;
    if (!right) return HttpResponse::html(page("Zapp", loginForm(loginPath.toLatin1())));
    // The redirect happens before a session is recorded, so this variant never sets a cookie.
    if (variant == Variant::LoginToOtherHost)
        return HttpResponse::redirect(otherHost.url(QStringLiteral("/collect")), 307);
    // Sessions are numbered from 1000 by count: the first login gets "1000", the second "1001",
    // and earlier sessions stay valid.
    const QByteArray session = QByteArray::number(sessions.size() + 1000);
    sessions.append(session);
    HttpResponse response = HttpResponse::html(page("Welcome", "<p>Welcome</p>"));
    response.headers.append({"Set-Cookie", cookieName + '=' + session + "; Path=/; HttpOnly"});
    return response;
}

bool TestPortal::signedIn(const HttpRequest& request) const {
    // Only a cookie value that login() handed out matches.
    return sessions.contains(request.cookie(cookieName));
}

HttpResponse TestPortal::smsPage(const HttpRequest& request) const {
    // This check comes before the sign-in check, so even a request without a session gets no
    // answer.
    if (variant == Variant::SilentSmsPage) return HttpResponse::silence();
    if (!signedIn(request))
        return HttpResponse::html(page("Zapp", loginForm(loginPath.toLatin1())));
    QByteArray body = smsForm(sendPath.toLatin1(), variant == Variant::ShadowingNames);
    // The meta refresh has no delay and points back at the SMS page, so each reload adds to
    // smsPageRequests(). The frame page refreshes itself every second.
    if (variant == Variant::RefreshingSmsPage)
        body = "<meta http-equiv=\"refresh\" content=\"0;url=" + smsPath + "\">" + body +
               "<iframe src=\"" + framePath.toLatin1() + "\"></iframe>";
    if (variant == Variant::SecondForm)
        body += "<form method=\"get\" action=\"" + searchPath.toLatin1() +
                "\"><input name=\"q\"><input type=\"submit\" value=\"Search\"></form>";
    return HttpResponse::html(page("SMS", body));
}

HttpResponse TestPortal::sendForm(const HttpRequest& request) const {
    // Sign-in is checked first, so the variants apply only to signed-in posts. A post without a
    // session is still recorded by the server, and messagesSent() leaves it out.
    if (!signedIn(request))
        return HttpResponse::html(page("Zapp", loginForm(loginPath.toLatin1())));
    switch (variant) {
    case Variant::HangsUpOnSms:
        return HttpResponse::hangingUp();
    case Variant::HoldsSmsAnswer:
        return HttpResponse::silence();
    case Variant::SmsToOtherHost:
        return HttpResponse::redirect(otherHost.url(QStringLiteral("/collect")), 307);
    case Variant::SmsAnswerRedirected:
        return HttpResponse::redirect(portal.url(sentPath), 303);
    default:
        break;
    }
    HttpResponse answer = HttpResponse::html(page("Sent", "<p>Your message was sent</p>"));
    // Unavailable keeps the success body and changes only the status.
    if (variant == Variant::Unavailable) answer.status = 503;
    // cutAfter is set to half the body's length.
    if (variant == Variant::DropsAnswer) answer.cutAfter = answer.body.size() / 2;
    return answer;
}

int TestPortal::smsPageRequests() const {
    return int(portal.requestsFor(QString::fromLatin1(smsPath)).size());
}

QList<TestPortal::Form> TestPortal::forms(const QString& path) const {
    QList<Form> result;
    // Only POST requests count, in the order the server recorded them, each paired with its
    // session cookie.
    for (const HttpRequest& request : portal.requestsFor(path))
        if (request.method == "POST")
            result.append({request.path, request.form(), request.cookie(cookieName)});
    return result;
}

QList<TestPortal::Form> TestPortal::formsAtOtherHost() const {
    QList<Form> result;
    // GET requests with a query count too, so a form that the other host receives by GET still
    // shows. The session stays empty because the other host sets no cookie.
    for (const HttpRequest& request : otherHost.requests())
        if (request.method == "POST" || !request.query.isEmpty())
            result.append(
                {request.path, request.method == "POST" ? request.form() : request.query, {}});
    return result;
}

QStringList TestPortal::messagesSent() const {
    QStringList result;
    // Posts whose cookie matches no session are skipped. Each entry joins the decoded values with
    // '|': msisdn "0722" and message "hi" give "0722|hi".
    for (const Form& form : forms(sendPath))
        if (sessions.contains(form.session))
            result.append(
                form.fields.queryItemValue(QStringLiteral("msisdn"), QUrl::FullyDecoded) + u'|' +
                form.fields.queryItemValue(QStringLiteral("message"), QUrl::FullyDecoded));
    return result;
}
