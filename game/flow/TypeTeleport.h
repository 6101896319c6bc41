// TypeTeleport: what a teleport box or a vehicle does at the end of its ride.
#pragma once

#include "engine/core/Reflection.h"

namespace vorn {

enum class TypeTeleport { None = 0, Teleport = 1, EndGame = 2, NewChapter = 3 };

}  // namespace vorn

VORN_ENUM_NAMES(vorn::TypeTeleport, {"None", vorn::TypeTeleport::None}, {"Teleport", vorn::TypeTeleport::Teleport},
                {"EndGame", vorn::TypeTeleport::EndGame}, {"NewChapter", vorn::TypeTeleport::NewChapter})
