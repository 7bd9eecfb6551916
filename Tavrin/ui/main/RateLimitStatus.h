#pragma once

#include <QString>

#include "Threadwork/client/RedditError.h"

namespace Tavrin {

// The status bar's line about the service's request allowance.
struct RateLimitStatus {
    QString text;
    // Close to running out: at most a tenth of the window, or at most five requests, left.
    bool warning = false;

    static RateLimitStatus of(const Threadwork::RateLimitInfo& info);
};

}  // namespace Tavrin
