#include "delivery/ZappTexts.h"

namespace ZappTexts {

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

TextPair loginSent(const QString& host) {
    return {QStringLiteral("The username and password were sent to the %1 server...").arg(host),
            QStringLiteral("Am trimis numele si parola serverului %1...").arg(host)};
}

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
    return {QStringLiteral("The %1 portal did not confirm the message (%2); it was not counted "
                           "as sent.")
                .arg(host, reason),
            QStringLiteral("Portalul %1 nu a confirmat mesajul (%2); nu l-am considerat "
                           "trimis.")
                .arg(host, reason)};
}

TextPair pageTooLarge(const QString& host, qint64 limit) {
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
    const QString size = QStringLiteral("%1 MB").arg(limit / 1024);
    return {QStringLiteral("The pages of the %1 portal took more than %2 of memory; they were "
                           "closed and the message was not sent.")
                .arg(host, size),
            QStringLiteral("Paginile portalului %1 au ocupat mai mult de %2 de memorie; le-am "
                           "inchis si mesajul nu a fost trimis.")
                .arg(host, size)};
}

TextPair timedOut(const QString& host, int milliseconds) {
    const bool minutes = milliseconds % 60000 == 0;
    const int count = minutes ? milliseconds / 60000 : milliseconds / 1000;
    return {QStringLiteral("The %1 portal did not take the message within %2 %3; it was not sent.")
                .arg(host)
                .arg(count)
                .arg(minutes ? QStringLiteral("minutes") : QStringLiteral("seconds")),
            QStringLiteral("Portalul %1 nu a primit mesajul in %2 %3; mesajul nu a fost trimis.")
                .arg(host)
                .arg(count)
                .arg(minutes ? QStringLiteral("minute") : QStringLiteral("secunde"))};
}

} // namespace ZappTexts
