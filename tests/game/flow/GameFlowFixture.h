// The whole game headless on the build's content: start-up scene, services with their
// stand-ins, a fresh data folder and store per test.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "framework/data/CryptoSettings.h"
#include "framework/ui/UIManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/DataManager.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/MenuPanel.h"
#include "sdk/SdkTestSupport.h"
#include "services/API.h"
#include "services/ads/ServiceAds.h"

namespace vorn::test {

// Base for tests that play the real game. The constructor only builds the runtime; a test boots it
// with rt().Boot() or BootToMenu().
class GameFlowTest : public ::testing::Test {
protected:
    GameFlowTest() {
        Screen::SetResolution(1920, 1080);
        // Kept so that the destructor can put the path back for later tests in the same process.
        previousData_ = Application::persistentDataPath();
        Application::SetPersistentDataPath(data_.path());
        ResetStandIns();
        CryptoSettings::LoadFromFile(std::string(VORN_CONTENT_DIR) + "/resources/Settings/Crypto.json");
        // Takes the blocking wait out of service start-up; the destructor sets it to 0.25 again.
        API::SetInitBlockSeconds(0);
        API::Reset();
        PlayerPrefs::DeleteAll();
        PlayerManager::Clear();
        ManagerAudio::Reset();
        RuntimeOptions o;
        o.contentPath = VORN_CONTENT_DIR;
        rt_ = std::make_unique<Runtime>(o);
    }
    ~GameFlowTest() override {
        // The runtime goes first, so the game is gone before the static state it ran on is reset.
        rt_.reset();
        ManagerAudio::Reset();
        PlayerManager::Clear();
        DataManager::Clear();
        API::Reset();
        ServiceAds::Register(nullptr);
        API::SetInitBlockSeconds(0.25);
        CryptoSettings::Set({});
        PlayerPrefs::DeleteAll();
        ResetStandIns();
        Application::SetPersistentDataPath(previousData_);
    }

    Runtime& rt() { return *rt_; }
    void Frames(int n) { rt_->RunFrames(n, 1.0 / 60); }
    // Tests the condition before each frame, so one that already holds costs no frame. The default
    // limit of 3000 frames is 50 seconds of game time.
    template <class Pred>
    bool RunUntil(Pred pred, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Frames(1);
        }
        // Catches a condition that came true in the last frame.
        return pred();
    }
    static bool MenuShown() {
        // The panel can be null while the menu has yet to appear, so polling must allow for it.
        MenuPanel* m = UIManager::Panel<MenuPanel>();
        return m && m->gameObject()->activeInHierarchy();
    }
    // Boots the game and waits for the menu.
    void BootToMenu() {
        ASSERT_TRUE(rt().Boot("Start"));
        ASSERT_TRUE(RunUntil(MenuShown, 60 * 40)) << "the menu never came up";
    }
    static ControllerGame* Game() { return ControllerGame::Current(); }
    static MovementPlayer* Player() { return PlayerManager::GetPlayer<MovementPlayer>(); }
    // Stands the player at a spot for a few physics steps.
    void StandAt(const Vector3& p, int frames = 4) {
        ASSERT_NE(Player(), nullptr);
        // Sets the position directly, without walking there; the frames that follow let triggers
        // and ground contact take effect.
        Player()->transform()->SetPosition(p);
        Frames(frames);
    }

private:
    TempDir data_;
    std::string previousData_;
    std::unique_ptr<Runtime> rt_;
};

}  // namespace vorn::test
