/*
 * Builds the log, viewer and tray parts from shared services and wires two reactions. A delivery
 * report from the device road becomes a tray balloon in the interface language. A change to the
 * "bug" option switches the trace's debugging, and the constructor sets its starting value.
 */
#include "delivery/DeliveryLogFeature.h"

#include "common/TraceLog.h"
#include "delivery/DeviceRoad.h"
#include "settings/OptionKey.h"
#include "settings/Options.h"

DeliveryLogFeature::DeliveryLogFeature(const Services& services)
    : deliveryLog(services.options, services.prompt, services.clock)
    , logViewer(services.options, services.prompt, services.clock)
    , trayFollower(services.status, services.options, services.clock) {
    constexpr OptionKey debuggingKey("bug");
    services.trace.setDebugging(services.options.flag(debuggingKey));
    // A delivery report of the network, while the program runs.
    connect(&services.device, &DeviceRoad::deliveryReported, this,
            [this, services](const QString& number) {
                const TextPair text{QStringLiteral("Delivered to %1").arg(number),
                                    QStringLiteral("Livrat la %1").arg(number)};
                trayFollower.showBalloon(
                    {QStringLiteral("Corvex"), text.in(interfaceLanguage(services.options))});
            });
    connect(&services.options, &Options::changed, this,
            [services, debuggingKey](const QString& key, const QVariant& value) {
                if (key == debuggingKey.name()) services.trace.setDebugging(value.toBool());
            });
}

DeliveryLogFeature::~DeliveryLogFeature() = default;
