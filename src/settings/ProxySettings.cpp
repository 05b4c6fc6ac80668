#include "settings/ProxySettings.h"

#include "settings/Options.h"

ProxySnapshot proxySettings(const Options& options, bool withBasicAuthentication) {
    return {options.text(QStringLiteral("proxyserver")), options.text(QStringLiteral("proxyport")),
            options.text(QStringLiteral("proxyusername")),
            options.text(QStringLiteral("proxypassword")),
            withBasicAuthentication && options.flag(QStringLiteral("basicauth"))};
}
