// GameState: the play state every moving or timed part of the game consults. Only Pause
// holds the world; the engine's time scale is never touched by it.
#pragma once

#include <cstdint>

#include "engine/core/Reflection.h"

namespace vorn {

enum class GameState : int32_t { None = 0, Playing = 1, Pause = 2 };

}  // namespace vorn

VORN_ENUM_NAMES(vorn::GameState, {"None", vorn::GameState::None}, {"Playing", vorn::GameState::Playing},
                {"Pause", vorn::GameState::Pause})
