#include "online/MakerSite.h"

#include "common/SiteAddress.h"
#include "settings/Options.h"

namespace MakerSite {

QUrl makerPage(const Options& options, const QString& path) {
    const QUrl base = SiteAddress::base(options.text(QStringLiteral("makersite")));
    return base.isValid() ? SiteAddress::page(base, path) : QUrl();
}

ProxySnapshot proxy(const Options& options, bool withBasicAuthentication) {
    return {options.text(QStringLiteral("proxyserver")), options.text(QStringLiteral("proxyport")),
            options.text(QStringLiteral("proxyusername")),
            options.text(QStringLiteral("proxypassword")),
            withBasicAuthentication && options.flag(QStringLiteral("basicauth"))};
}

} // namespace MakerSite
