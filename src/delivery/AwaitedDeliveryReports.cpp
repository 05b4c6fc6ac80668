#include "delivery/AwaitedDeliveryReports.h"

#include <algorithm>

namespace {

constexpr uint referenceCount = 256;
// Beyond this many messages, the oldest reports are no longer awaited: their references
// have all been given out again.
constexpr qsizetype mostAwaited = referenceCount;
// The subscriber's own digits, after the country and trunk prefixes.
constexpr qsizetype subscriberDigits = 9;
// A number shorter than this is a short code, compared whole.
constexpr qsizetype shortestFullNumber = 7;

// MMSmsDeliveryState: below 0x20 the message was delivered; 0x20 to 0x3F, a temporary error
// on which the service centre keeps trying; above, it gave up; 0x100 is unknown.
constexpr uint deliveredBelow = 0x20;
constexpr uint stillTryingBelow = 0x40;
constexpr uint unknownState = 0x100;

QString digitsOf(const QString& number) {
    QString digits;
    for (QChar c : number)
        if (c.isDigit()) digits += c;
    return digits;
}

} // namespace

bool AwaitedDeliveryReports::sameRecipient(const QString& one, const QString& other) {
    const QString a = digitsOf(one);
    const QString b = digitsOf(other);
    if (a.isEmpty() || b.isEmpty()) return false;
    if (std::min(a.size(), b.size()) < shortestFullNumber) return a == b;
    return a.right(subscriberDigits) == b.right(subscriberDigits);
}

void AwaitedDeliveryReports::expect(const QString& modem, const QString& number, int parts,
                                    uint lastReference) {
    Message message{modem, number, {}, {}};
    for (int part = 0; part < std::max(parts, 1); ++part)
        message.references.insert((lastReference + referenceCount - uint(part)) % referenceCount);
    // An older message with one of these references went out a whole round of references
    // ago: its reports would be taken for this one's.
    awaited.removeIf([&message](const Message& older) {
        return older.modem == message.modem && older.references.intersects(message.references);
    });
    awaited.append(message);
    while (awaited.size() > mostAwaited)
        awaited.removeFirst();
}

AwaitedDeliveryReports::Reading AwaitedDeliveryReports::report(const QString& modem,
                                                               const QString& number,
                                                               uint reference, uint deliveryState) {
    for (qsizetype i = awaited.size() - 1; i >= 0; --i) {
        Message& message = awaited[i];
        if (message.modem != modem || !message.references.contains(reference) ||
            !sameRecipient(message.number, number))
            continue;
        Reading reading{true, std::nullopt};
        if (deliveryState < deliveredBelow) {
            message.delivered.insert(reference);
            if (message.delivered == message.references) {
                reading.deliveredTo = message.number;
                awaited.removeAt(i);
            }
        } else if (deliveryState >= stillTryingBelow && deliveryState != unknownState) {
            awaited.removeAt(i); // the network gave up on this part: no "delivered" will come
        }
        return reading;
    }
    return {};
}
