/*
 * Turns the "makersite" option into page addresses, giving an empty QUrl when its base is invalid,
 * and passes the proxy settings through unchanged.
 */
#include "online/MakerSite.h"

#include "common/SiteAddress.h"
#include "settings/Options.h"
#include "settings/ProxySettings.h"

namespace MakerSite {

QUrl makerPage(const Options& options, const QString& path) {
    const QUrl base = SiteAddress::base(options.text("makersite"));
    return base.isValid() ? SiteAddress::page(base, path) : QUrl();
}

ProxySnapshot proxy(const Options& options, bool withBasicAuthentication) {
    return proxySettings(options, withBasicAuthentication);
}

} // namespace MakerSite
