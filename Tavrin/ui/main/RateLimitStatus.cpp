/*
 * Turns the service's rate-limit report into the status bar's text and its close-to-running-out
 * flag.
 */
#include "Tavrin/ui/main/RateLimitStatus.h"

#include <QCoreApplication>
#include <cmath>

namespace Tavrin {

RateLimitStatus RateLimitStatus::of(const Threadwork::RateLimitInfo& info) {
    // The service counts in fractions; a request is a whole one.
    const auto left = std::int64_t(std::max(0.0, std::floor(double(info.remaining))));
    // Used and left together make the window: with 7.6 remaining and 93 used, left is 7 and the
    // window 100, and 70 ≤ 100 warns even though 7 is above 5.
    const std::int64_t window = left + std::max<std::int64_t>(0, info.used);
    const bool warning = left <= 5 || left * 10 <= window;
    const QString requests =
        left == 1 ? QCoreApplication::translate("RateLimitStatus", "1 request left")
                  : QCoreApplication::translate("RateLimitStatus", "%1 requests left").arg(left);
    const QString text = requests + QStringLiteral(" · ") +
                         QCoreApplication::translate("RateLimitStatus", "resets in %1 s")
                             .arg(std::max<std::int64_t>(0, info.reset));
    return {text, warning};
}

}  // namespace Tavrin
