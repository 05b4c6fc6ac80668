#include "delivery/KdeConnectChannel.h"

void KdeConnectChannel::send(const QString&, const QString&, const QString&) {
    Q_EMIT failed({QStringLiteral("KDE Connect is not available."),
                   QStringLiteral("KDE Connect nu este disponibil.")});
}

void KdeConnectChannel::cancel() {}

bool KdeConnectDevices::isReference(const QString& target) {
    return target.startsWith(QLatin1String("kdeconnect:"));
}

PhoneLinks KdeConnectDevices::links() {
    return {};
}
