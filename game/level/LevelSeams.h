// LevelSeams: the one place where the level objects call into the player, the bots, the
// enemies' rockets and the HUD. Each call is a function object whose default is the direct
// call. Tests replace single calls to watch them and put the defaults back with Reset().
//   LevelSeams::Bounce(mp, bounceHeight);
#pragma once

#include <functional>

#include "engine/core/Core.h"

namespace vorn {

class MovementPlayer;
class ControllerPlayer;
class AIBot;

struct LevelSeams {
    // ---- MovementPlayer (special moves) ----
    static std::function<void(MovementPlayer*, float)> Bounce;
    static std::function<void(MovementPlayer*, const Vector3&, bool)> FanPush;
    static std::function<void(MovementPlayer*, Transform*)> DropTower;
    static std::function<void(MovementPlayer*, bool)> SetSit;
    // Turns the player towards target, plays the push and then runs the action. False when the
    // push was not taken (a push already under way, a dead player): the action never runs.
    static std::function<bool(MovementPlayer*, Transform*, std::function<void()>)> PlayerButtonPushing;
    static std::function<bool(const MovementPlayer*)> GetEnergy;
    static std::function<void(MovementPlayer*, bool)> SetEnergy;

    // ---- ControllerPlayer (carried things) ----
    static std::function<void(ControllerPlayer*, bool)> ActiveTNT;
    static std::function<bool(const ControllerPlayer*)> IsCanUsedTNT;
    // Copies target and damage into the carried launcher and shows it.
    static std::function<void(ControllerPlayer*, Transform*, float)> SetTargetBazooka;

    // ---- bots ----
    // The bot's decision state is Die.
    static std::function<bool(const AIBot*)> IsBotDie;

    // ---- enemies ----
    // RocketShootEnemy.SetPosAndDamageRocket on a rocket taken from the pool.
    static std::function<void(GameObject*, Transform*, float)> SetPosAndDamageRocket;

    // ---- HUD and popups ----
    // GreenLightRedLightPanel: shown with CountDownGreenRed(seconds); hidden; shown now.
    static std::function<void(float)> ShowGreenLightRedLight;
    static std::function<void()> HideGreenLightRedLight;
    static std::function<bool()> IsGreenLightRedLightShown;
    // GamePlayPanel.IsActivePanelShootBazooka and OnChangedTextCoin.
    static std::function<bool()> IsActivePanelShootBazooka;
    static std::function<void()> OnChangedTextCoin;
    // TakeMePanel shown and given the skin (SetIdAndActiveSkin3D).
    static std::function<void(int)> ShowTakeMe;
    // The jetpack and shield offer popups.
    static std::function<void()> ShowPopupJetpack;
    static std::function<void()> ShowPopupShield;

    // Every call back to its default.
    static void Reset();
};

}  // namespace vorn
