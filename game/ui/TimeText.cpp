/*
 * Splits a number of seconds into hours, minutes and seconds and prints them as a clock text.
 */
#include "game/ui/TimeText.h"

#include <cmath>
#include <cstdio>

namespace vorn {

std::string IntoTimeCountDownLimitedHours(double seconds) {
    // NaN, infinity and negative times read as 00:00; casting NaN or infinity to an integer would
    // be undefined.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const long long hours = static_cast<long long>(std::floor(seconds / 3600));
    const long long minutes = static_cast<long long>(std::floor(std::fmod(seconds, 3600) / 60));
    // Halves go to the even neighbour.
    const long long secs = static_cast<long long>(std::nearbyint(std::fmod(seconds, 60)));
    char buf[64];
    if (hours > 0)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", hours, minutes, secs);
    else
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes, secs);
    return buf;
}

}  // namespace vorn
