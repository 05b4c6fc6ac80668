#pragma once

#include "common/ProxySnapshot.h"

#include <QUrl>

class Options;

// What the news panel and the update check share: the maker's site and the proxy settings.
namespace MakerSite {

// The page at `path` on the maker's site (setting "makersite"); invalid when the setting
// names no http or https site.
QUrl makerPage(const Options& options, const QString& path);
// The proxy settings as they stand; without the basic-authentication switch for the
// requests that never send it.
ProxySnapshot proxy(const Options& options, bool withBasicAuthentication);

} // namespace MakerSite
