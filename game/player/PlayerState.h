// PlayerState: what the player is doing, as the movement component decides it and the
// animation states show it.
#pragma once

#include "engine/core/Reflection.h"

namespace vorn {

enum class PlayerState {
    None = 0,
    Idle = 1,
    Walk = 2,
    Run = 3,
    Jump = 4,
    Falling = 5,
    Landing = 6,
    Ladder = 7,
    Jetpack = 8,
    Die = 9,
    Attack = 10,
    ButtonPushing = 11,
    Sit = 12,
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::PlayerState, {"None", vorn::PlayerState::None}, {"Idle", vorn::PlayerState::Idle},
                {"Walk", vorn::PlayerState::Walk}, {"Run", vorn::PlayerState::Run}, {"Jump", vorn::PlayerState::Jump},
                {"Falling", vorn::PlayerState::Falling}, {"Landing", vorn::PlayerState::Landing},
                {"Ladder", vorn::PlayerState::Ladder}, {"Jetpack", vorn::PlayerState::Jetpack},
                {"Die", vorn::PlayerState::Die}, {"Attack", vorn::PlayerState::Attack},
                {"ButtonPushing", vorn::PlayerState::ButtonPushing}, {"Sit", vorn::PlayerState::Sit})
