/*
 * Copies the proxy options into one snapshot; basic authentication is on only when the caller
 * allows it and the stored basicauth switch is set.
 */
#include "settings/ProxySettings.h"

#include "settings/Options.h"

ProxySnapshot proxySettings(const Options& options, bool withBasicAuthentication) {
    return {options.text("proxyserver"), options.text("proxyport"), options.text("proxyusername"),
            options.text("proxypassword"), withBasicAuthentication && options.flag("basicauth")};
}
