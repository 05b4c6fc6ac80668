/*
 * Builds each message the Zapp road shows as a TextPair of English then Romanian text, both the
 * status lines and the failure reasons. The failures are of two kinds: texts that say the message
 * was not sent, and "may have sent" texts, which all end in one shared warning to check before
 * sending again. Sizes and durations are written from the session's limits in whole units, so the
 * same limit reads alike in both languages.
 */
#include "delivery/ZappTexts.h"

namespace ZappTexts {

// The reason is the browser factory's own error text, put into both languages as it stands.
TextPair browserUnavailable(const QString& reason) {
    return {QStringLiteral("The embedded browser could not be started (%1); the message was not "
                           "sent.")
                .arg(reason),
            QStringLiteral("Browserul integrat nu a putut fi pornit (%1); mesajul nu a fost "
                           "trimis.")
                .arg(reason)};
}

TextPair accessingSmsMenu() {
    return {QStringLiteral("Accessing the SMS menu..."),
            QStringLiteral("Accesez meniul de trimis SMS-uri...")};
}

// Shown once the page step reports that it submitted the login form; host is the portal's host
// name.
TextPair loginSent(const QString& host) {
    return {QStringLiteral("The username and password were sent to the %1 server...").arg(host),
            QStringLiteral("Am trimis numele si parola serverului %1...").arg(host)};
}

// Shown between login tries, before the pause and the return to the start page; loginRefused below
// is the final failure once the tries run out.
TextPair loginRefusedTryingAgain(const QString& host) {
    return {
        QStringLiteral("The %1 server did not take the username and password, trying "
                       "again...")
            .arg(host),
        QStringLiteral("Serverul %1 nu a acceptat numele si parola, incerc din nou...").arg(host)};
}

TextPair loginRefused() {
    return {QStringLiteral("The portal refused the user name or password"),
            QStringLiteral("Portalul a refuzat numele utilizatorului sau parola")};
}

TextPair answerNotConfirmed(const QString& host, const QString& reason) {
    // The two-argument arg fills %1 and %2 in one pass, so a percent sign inside host or reason is
    // left as it is; reason is for instance "HTTP 404".
    return {QStringLiteral("The %1 portal did not confirm the message (%2); it was not counted "
                           "as sent.")
                .arg(host, reason),
            QStringLiteral("Portalul %1 nu a confirmat mesajul (%2); nu l-am considerat "
                           "trimis.")
                .arg(host, reason)};
}

TextPair pageTooLarge(const QString& host, qint64 limit) {
    // Whole megabytes only when the limit is a multiple of one: 4*1024*1024 gives "4 MB", while
    // 1536*1024 gives "1536 KB", in whole kilobytes rounded down.
    const QString size = limit >= 1024 * 1024 && limit % (1024 * 1024) == 0
                             ? QStringLiteral("%1 MB").arg(limit / (1024 * 1024))
                             : QStringLiteral("%1 KB").arg(limit / 1024);
    return {QStringLiteral("A page of the %1 portal is larger than %2; it was not loaded further "
                           "and the message was not sent.")
                .arg(host, size),
            QStringLiteral("O pagina a portalului %1 are mai mult de %2; nu am incarcat-o mai "
                           "departe si mesajul nu a fost trimis.")
                .arg(host, size)};
}

TextPair rendererTooLarge(const QString& host, qint64 limit) {
    // The limit is in kilobytes and is shown in megabytes rounded down: 512*1024 gives "512 MB",
    // and 1536 gives "1 MB".
    const QString size = QStringLiteral("%1 MB").arg(limit / 1024);
    return {QStringLiteral("The pages of the %1 portal took more than %2 of memory; they were "
                           "closed and the message was not sent.")
                .arg(host, size),
            QStringLiteral("Paginile portalului %1 au ocupat mai mult de %2 de memorie; le-am "
                           "inchis si mesajul nu a fost trimis.")
                .arg(host, size)};
}

namespace {

// "2 minutes", "10 seconds"; Romanian when `romanian`.
QString duration(int milliseconds, bool romanian) {
    // Minutes only when they divide evenly: 120000 gives "2 minutes", 90000 gives "90 seconds",
    // and 1500 gives "1 seconds", as the unit word does not change with the count.
    const bool minutes = milliseconds % 60000 == 0;
    const int count = minutes ? milliseconds / 60000 : milliseconds / 1000;
    const QString unit = romanian
                             ? (minutes ? QStringLiteral("minute") : QStringLiteral("secunde"))
                             : (minutes ? QStringLiteral("minutes") : QStringLiteral("seconds"));
    return QStringLiteral("%1 %2").arg(count).arg(unit);
}

// Starts with a colon because it is appended to sentences left without a final stop; its English
// and Romanian halves go to the matching half of each pair.
const TextPair checkBeforeSendingAgain{
    QStringLiteral(": it may have been sent. Check before sending it again."),
    QStringLiteral(": este posibil sa fi fost trimis. Verificati inainte de a-l trimite din nou.")};

} // namespace

// For a timeout before the SMS form reached the portal; timedOutMayHaveSent is used for a timeout
// after it did.
TextPair timedOut(const QString& host, int milliseconds) {
    return {QStringLiteral("The %1 portal did not take the message within %2; it was not sent.")
                .arg(host, duration(milliseconds, false)),
            QStringLiteral("Portalul %1 nu a primit mesajul in %2; mesajul nu a fost trimis.")
                .arg(host, duration(milliseconds, true))};
}

TextPair portalNotReached(const QString& host, const QString& reason) {
    return {QStringLiteral("The message could not be handed to the %1 portal (%2); it was not "
                           "sent.")
                .arg(host, reason),
            QStringLiteral("Mesajul nu a putut fi predat portalului %1 (%2); nu a fost trimis.")
                .arg(host, reason)};
}

// otherHost is the other host's name, or the whole address when it has no host.
TextPair ledElsewhere(const QString& host, const QString& otherHost) {
    return {QStringLiteral("The %1 portal led to another host (%2), where nothing was sent; the "
                           "message was not sent.")
                .arg(host, otherHost),
            QStringLiteral("Portalul %1 a trimis catre alt server (%2), caruia nu i s-a trimis "
                           "nimic; mesajul nu a fost trimis.")
                .arg(host, otherHost)};
}

// For a 307 or 308 that sends the form itself to another host, which the session does not follow.
TextPair formSentElsewhere(const QString& host, const QString& otherHost) {
    return {QStringLiteral("The %1 portal did not take the message and sent it on to another host "
                           "(%2); it was not passed on there, and the message was not sent.")
                .arg(host, otherHost),
            QStringLiteral("Portalul %1 nu a primit mesajul si l-a trimis catre alt server (%2); "
                           "nu l-am transmis acolo, iar mesajul nu a fost trimis.")
                .arg(host, otherHost)};
}

// The reason may be an HTTP status or the connection's own failure text.
TextPair unconfirmedMayHaveSent(const QString& host, const QString& reason) {
    return {
        QStringLiteral("The %1 portal took the message but did not confirm it (%2)")
                .arg(host, reason) +
            checkBeforeSendingAgain.english,
        QStringLiteral("Portalul %1 a primit mesajul dar nu l-a confirmat (%2)").arg(host, reason) +
            checkBeforeSendingAgain.romanian};
}

TextPair answerElsewhereMayHaveSent(const QString& host, const QString& otherHost) {
    return {QStringLiteral("The %1 portal took the message but gave its answer on another host "
                           "(%2), which was not asked")
                    .arg(host, otherHost) +
                checkBeforeSendingAgain.english,
            QStringLiteral("Portalul %1 a primit mesajul dar a dat raspunsul pe alt server (%2), "
                           "pe care nu l-am intrebat")
                    .arg(host, otherHost) +
                checkBeforeSendingAgain.romanian};
}

TextPair timedOutMayHaveSent(const QString& host, int milliseconds) {
    // Uses the same duration wording as timedOut, followed by the shared warning.
    return {QStringLiteral("The %1 portal took the message but did not confirm it within %2")
                    .arg(host, duration(milliseconds, false)) +
                checkBeforeSendingAgain.english,
            QStringLiteral("Portalul %1 a primit mesajul dar nu l-a confirmat in %2")
                    .arg(host, duration(milliseconds, true)) +
                checkBeforeSendingAgain.romanian};
}

} // namespace ZappTexts
