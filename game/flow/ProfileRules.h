// Small checks shared by the profile sections: list indices from saved data and counters
// that must not overflow.
#pragma once

#include <limits>
#include <string_view>
#include <vector>

namespace vorn::profile {

template <class L>
bool InRange(const L& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

// Logs that `what` at `index` is outside a list of `size` entries.
void OutOfRange(std::string_view section, std::string_view what, int index, size_t size);

inline int SaturatingAdd(int a, int b) {
    int out;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return out;
}

}  // namespace vorn::profile
