// TypeTrap: the kind of a dead zone; its lower-case name is the text of the lose-by event.
#pragma once

#include <string_view>

#include "engine/core/Reflection.h"

namespace vorn {

enum class TypeTrap { none = 0, spikes, laser, lava, hand, beartrap, spidersilk, train, saw };

// "spikes", "laser", ...; "none" for a value outside the list.
std::string_view TypeTrapName(TypeTrap t);

}  // namespace vorn

VORN_ENUM_NAMES(vorn::TypeTrap, {"none", vorn::TypeTrap::none}, {"spikes", vorn::TypeTrap::spikes},
                {"laser", vorn::TypeTrap::laser}, {"lava", vorn::TypeTrap::lava}, {"hand", vorn::TypeTrap::hand},
                {"beartrap", vorn::TypeTrap::beartrap}, {"spidersilk", vorn::TypeTrap::spidersilk},
                {"train", vorn::TypeTrap::train}, {"saw", vorn::TypeTrap::saw})
