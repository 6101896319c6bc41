#include "game/ui/CustomPercentRandom.h"

#include <algorithm>
#include <climits>

#include "engine/math/Random.h"

namespace vorn {

int CustomPercentRandom(const std::vector<int>& allRate) {
    long long total = 0;
    for (int w : allRate) total += std::max(w, 0);
    if (total <= 0) return -1;
    // Random::Range takes ints: a total past that range is drawn in two halves of the bits.
    long long r = total <= INT_MAX ? Random::Range(0, static_cast<int>(total))
                                   : ((static_cast<long long>(Random::Range(0, 1 << 30)) << 30) | Random::Range(0, 1 << 30)) % total;
    for (size_t i = 0; i < allRate.size(); ++i) {
        const int w = std::max(allRate[i], 0);
        if (r < w) return static_cast<int>(i);
        r -= w;
    }
    return -1;
}

}  // namespace vorn
