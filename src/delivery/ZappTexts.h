#pragma once

#include "common/TextPair.h"

// What the Zapp session tells the user, in both languages.
namespace ZappTexts {

TextPair browserUnavailable(const QString& reason);
TextPair accessingSmsMenu();
TextPair loginSent(const QString& host);
TextPair loginRefusedTryingAgain(const QString& host);
TextPair loginRefused();
// `reason`: "HTTP 503", or the browser's name for a broken connection.
TextPair answerNotConfirmed(const QString& host, const QString& reason);
// `limit`: the page size limit in characters.
TextPair pageTooLarge(const QString& host, qint64 limit);
// `limit`: the renderer's memory limit in kilobytes.
TextPair rendererTooLarge(const QString& host, qint64 limit);
TextPair timedOut(const QString& host, int milliseconds);

// The SMS form reached no server: `reason` is the network's word for it.
TextPair portalNotReached(const QString& host, const QString& reason);
// The browser was led off the portal (a redirect, a link) before the SMS form was sent.
TextPair ledElsewhere(const QString& host, const QString& otherHost);
// The portal answered the SMS form with a 307/308 to another host: it did not take the form.
TextPair formSentElsewhere(const QString& host, const QString& otherHost);

// The SMS form reached the portal, whose answer did not say what became of it: the message may
// have been sent.
// `reason`: "HTTP 502", or the network's word for a broken connection.
TextPair unconfirmedMayHaveSent(const QString& host, const QString& reason);
TextPair answerElsewhereMayHaveSent(const QString& host, const QString& otherHost);
TextPair timedOutMayHaveSent(const QString& host, int milliseconds);

} // namespace ZappTexts
