#include "delivery/DeliveryLogFeature.h"

#include "app/CorvexCore.h"

DeliveryLogFeature::DeliveryLogFeature(CorvexCore& core)
    : deliveryLog(core.options, core.prompt, core.clock)
    , logViewer(core.options, core.prompt, core.clock)
    , trayFollower(core.status, core.options, core.clock) {
    constexpr OptionKey debuggingKey("bug");
    core.trace.setDebugging(core.options.flag(debuggingKey));
    core.funnel->featureHooks().addLogEntry =
        [this](const QString& zappUser, const QString& recipientAsTyped, const QString& text) {
            return AddLogEntry(zappUser, recipientAsTyped, text);
        };
    // A delivery report of the network, while the program runs.
    connect(&core.device, &DeviceRoad::deliveryReported, this,
            [this, &core](const QString& number) {
                const TextPair text{QStringLiteral("Delivered to %1").arg(number),
                                    QStringLiteral("Livrat la %1").arg(number)};
                trayFollower.showBalloon(
                    {QStringLiteral("Corvex"), text.in(interfaceLanguage(core.options))});
            });
    connect(&core.options, &Options::changed, this,
            [&core, debuggingKey](const QString& key, const QVariant& value) {
                if (key == debuggingKey.name()) core.trace.setDebugging(value.toBool());
            });
}

DeliveryLogFeature::~DeliveryLogFeature() = default;
