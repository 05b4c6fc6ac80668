/*
 * A road that cannot send: starting it at once reports a failure in English and Romanian.
 */
#include "delivery/ZappRoad.h"

void UnavailableZappRoad::start(const ZappSendRequest&) {
    Q_EMIT failed({QStringLiteral("Sending through the Zapp portal is not available."),
                   QStringLiteral("Trimiterea prin portalul Zapp nu este disponibila.")});
}
