#pragma once

#include "common/TextPair.h"

// What the ModemManager road tells the user: why a message was not sent, or why it may have
// been sent when the program gave up on it after the modem had it.
namespace ModemManagerTexts {

extern const TextPair noSystemBus;
extern const TextPair simLocked;
extern const TextPair noSim;
extern const TextPair modemDisabled;
extern const TextPair modemNotReady;
extern const TextPair modemFailed;
extern const TextPair cannotSend;
extern const TextPair modemGoneBeforeSend;
extern const TextPair modemGoneDuringSend;

TextPair noSuchModem(const QString& reference);

// What a D-Bus error of ModemManager, answered before the modem had the message, means.
TextPair notSent(const QString& errorName, const QString& errorMessage);

// Whether an error that Send answered leaves it open that the modem sent the part: the
// connection broke or the answer did not come while the modem had the message.
bool partMayHaveGone(const QString& errorName);
// Whether Send answered the error before the modem had any part of the message.
bool beforeAnyPart(const QString& errorName);
// Why a message may have been sent, for an error Send answered after the modem had it.
TextPair mayHaveGone(const QString& errorName, const QString& errorMessage);
// A message of `parts` parts that the modem stopped sending partway.
TextPair partlyRefused(int parts, const QString& errorName, const QString& errorMessage);
// Nothing confirmed the message within `seconds`: before Send (not sent), after (may have been).
TextPair notPreparedWithin(int seconds);
TextPair notConfirmedWithin(int seconds);

} // namespace ModemManagerTexts
