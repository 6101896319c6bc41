/*
 * Words the warning shared by the profile sections; it only logs, so the caller must return before
 * touching the list.
 */
#include "game/flow/ProfileRules.h"

#include <string>

#include "engine/core/Log.h"

namespace vorn::profile {

void OutOfRange(std::string_view section, std::string_view what, int index, size_t size) {
    Log::Warning("[VORN] |" + std::string(section) + "| " + std::string(what) + " " + std::to_string(index) +
                 " is outside the " + std::to_string(size) + " saved entries; nothing changed");
}

}  // namespace vorn::profile
