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

} // namespace ZappTexts
