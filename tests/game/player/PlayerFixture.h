// A player on a flat test course (content/scenes/PlayerTest.json): ground on the "Ground"
// layer, a ladder, a low ceiling, the HUD with its joystick and track-pad, the main camera's
// rig. The joystick and the track-pad are driven by touches through the pointer routing.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "framework/data/CryptoSettings.h"
#include "framework/input/Joystick.h"
#include "framework/ui/UIManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/DataManager.h"
#include "game/flow/PlayerManager.h"
#include "game/player/AnimBehaviorPlayer.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"
#include "game/player/PlayerCamera.h"
#include "game/ui/GamePlayPanel.h"
#include "game/flow/GameFlowFixture.h"
#include "sdk/SdkTestSupport.h"
#include "services/API.h"
#include "services/ads/ServiceAds.h"

namespace vorn::test {

// The flow fixture with the player test course booted, the HUD shown and a player spawned.
class PlayerTest : public GameFlowTest {
protected:
    static constexpr double kDt = 1.0 / 60;

    // Boots the course, shows the HUD, spawns a player at "Spawn" and lets it settle.
    void SetUp() override {
        ASSERT_TRUE(rt().Boot("PlayerTest"));
        Frames(2);
        hud_ = UIManager::ShowPanel<GamePlayPanel>(0);
        ASSERT_NE(hud_, nullptr);
        Game()->GameState = GameState::Playing;
        Spawn(GameObject::Find("Spawn")->transform());
    }

    void Spawn(Transform* at) {
        Game()->InitPlayer(at, false);
        Frames(3);
        ASSERT_NE(Player(), nullptr);
        ASSERT_NE(Player()->playerAnimBehavior, nullptr) << "the skin set-up gave no animation behaviour";
    }

    void Frames(int n) { rt().RunFrames(n, kDt); }
    void Seconds(double s) { Frames(static_cast<int>(s / kDt + 0.5)); }
    template <class Pred>
    bool RunUntil(Pred pred, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Frames(1);
        }
        return pred();
    }

    static ControllerPlayer* Controller() { return PlayerManager::GetPlayer<ControllerPlayer>(); }
    static PlayerCamera* Camera() { return PlayerManager::GetPlayer<PlayerCamera>(); }
    static PlayerState State() { return Player()->GetAnimState(); }
    // The state the animation machine shows (which can differ after a refused request).
    static FSM::IState* MachineState() { return Player()->playerAnimBehavior->CurrentState(); }
    static Vector3 Pos() { return Player()->transform()->position(); }
    GamePlayPanel* Hud() const { return hud_; }

    // ---- the joystick: a finger on its area, held at `stick` ring radii from where it landed ----
    static constexpr long kStickFinger = 7001;
    Vector2 StickHome() const { return Vector2(300, 300); }
    float StickRadius() const {
        auto* j = InputManager<BaseJoystick>::GetInput();
        return j && j->background ? j->background->rect().size().x / 2 : 130;
    }
    void HoldStick(Vector2 stick) {
        if (!stickDown_) {
            InputInjector::TouchEvent(kStickFinger, TouchPhase::Began, StickHome());
            stickDown_ = true;
            Frames(1);
        }
        InputInjector::TouchEvent(kStickFinger, TouchPhase::Moved, StickHome() + stick * StickRadius());
        Frames(1);
    }
    void ReleaseStick() {
        if (!stickDown_) return;
        InputInjector::TouchEvent(kStickFinger, TouchPhase::Ended, StickHome());
        stickDown_ = false;
        Frames(1);
    }

    // ---- the track-pad: a finger on the right half moved by `pixels` within one frame ----
    static constexpr long kPadFinger = 7002;
    void DragPad(Vector2 pixels) {
        const Vector2 at(1500, 500);
        InputInjector::TouchEvent(kPadFinger, TouchPhase::Began, at);
        Frames(1);
        InputInjector::TouchEvent(kPadFinger, TouchPhase::Moved, at + pixels);
        Frames(1);
        InputInjector::TouchEvent(kPadFinger, TouchPhase::Ended, at + pixels);
        Frames(1);
    }

private:
    GamePlayPanel* hud_ = nullptr;
    bool stickDown_ = false;

protected:
    int frame_ = 0;
};

}  // namespace vorn::test
