// BotAIState: what a runner bot is doing. None and Ladder have no behaviour of their own.
#pragma once

#include <cstdint>

#include "engine/core/Reflection.h"

namespace vorn {

enum class BotAIState : int32_t { None = 0, Idle = 1, MoveToTarget = 2, Ladder = 3, Die = 4, RandomMove = 5 };

}  // namespace vorn

VORN_ENUM_NAMES(vorn::BotAIState, {"None", vorn::BotAIState::None}, {"Idle", vorn::BotAIState::Idle},
                {"MoveToTarget", vorn::BotAIState::MoveToTarget}, {"Ladder", vorn::BotAIState::Ladder},
                {"Die", vorn::BotAIState::Die}, {"RandomMove", vorn::BotAIState::RandomMove})
