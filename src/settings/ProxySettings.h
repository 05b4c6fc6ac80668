#pragma once

#include "common/ProxySnapshot.h"

class Options;

// The proxy of Settings > Network as it stands when a request starts (server, port, user,
// password, basic authentication); without the basic-authentication switch for the
// requests that never send it.
ProxySnapshot proxySettings(const Options& options, bool withBasicAuthentication = true);
