#pragma once

#include "TavrinConfig.h"
#include "Threadwork/client/RedditApi.h"

namespace Tavrin {

// The hosts, client id and bundle identifier compiled into the program, as the API client takes
// them.
inline Threadwork::RedditApiConfiguration compiledApiConfiguration() {
    return {TavrinConfig::apiBaseUrl, TavrinConfig::webBaseUrl, TavrinConfig::clientId,
            TavrinConfig::bundleId};
}

}  // namespace Tavrin
