// EnemyAIState: what an enemy is doing (its decision state, apart from its animation state).
// TypeBoss: what a chase area opens.
#pragma once

#include <cstdint>

#include "engine/core/Reflection.h"

namespace vorn {

enum class EnemyAIState : int32_t { StandStill = 0, Chase = 1, MoveToTarget = 2, Attack = 3, Die = 4 };

enum class TypeBoss : int32_t { None = 0, EnemyChase = 1, BossOnSpot = 2 };

}  // namespace vorn

VORN_ENUM_NAMES(vorn::EnemyAIState, {"StandStill", vorn::EnemyAIState::StandStill},
                {"Chase", vorn::EnemyAIState::Chase}, {"MoveToTarget", vorn::EnemyAIState::MoveToTarget},
                {"Attack", vorn::EnemyAIState::Attack}, {"Die", vorn::EnemyAIState::Die})
VORN_ENUM_NAMES(vorn::TypeBoss, {"None", vorn::TypeBoss::None}, {"EnemyChase", vorn::TypeBoss::EnemyChase},
                {"BossOnSpot", vorn::TypeBoss::BossOnSpot})
