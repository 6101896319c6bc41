// Each mode in a window from the real start-up: the menu, then ControllerGame::LoadMode(id), a few
// seconds of play at the start and at the mode's showpiece (the Green Light Red Light zone, a
// mechanism room, the boss, and the traps and rides of each course), each read back as a frame.
// VORN_MODE_SHOTS=folder keeps them as PNGs (docs/mode-M0-start.png, ...).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"
#include "framework/data/CryptoSettings.h"
#include "framework/ui/UIManager.h"
#include "game/flow/BoxCheckPoint.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/MenuPanel.h"
#include "sdk/SdkTestSupport.h"
#include "services/API.h"
#include "support/EngineFixture.h"
#include "tests/window/FreshGameData.h"
#include "tests/window/ShotWindow.h"
#include "tests/window/UiPoints.h"

namespace vorn {
namespace {

struct Showpiece {
    const char* spot;    // object the shot looks at
    const char* suffix;  // file name part
    float before;        // metres before it where the player stands
};

struct ModeShot {
    int mode;
    std::vector<Showpiece> showpieces;
};

const ModeShot kShots[] = {
    {0, {{"GreenLightRedLight", "glrl", -3}, {"BounceTable", "bounce", 7}}},
    {1, {{"DoorLight", "mechanism", 9}, {"ChainLever", "chain-lift", 3}, {"FireBalls", "fire-balls", 11}}},
    // The boss last: its fight holds the HUD until the boss falls.
    {2, {{"LaserA", "lasers", 5}, {"DropTower", "drop-tower", 5}, {"BossSpot", "boss", 14}}},
};

using test::CentreOf;

// The checkpoint closest behind `target` along the course.
Transform* CheckpointBefore(const Vector3& target) {
    ControllerMap* map = ControllerMap::Current();
    Transform* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (const auto& ref : map->ArrCheckPoint) {
        Transform* t = ref->transform();
        const Vector3 to = target - t->position();
        if (Vector3::Dot(to, t->forward()) <= 0) continue;
        if (to.magnitude() < bestD) bestD = to.magnitude(), best = t;
    }
    return best;
}

void ShootMode(const ModeShot& shot) {
    const int w = 1280, h = 720;
    test::ShotWindow window;
    if (std::string why; !window.Open(w, h, &why)) GTEST_SKIP() << why;
    GlRenderer& renderer = window.renderer;
    test::TempDir data;
    const char* keep = std::getenv("VORN_MODE_SHOTS");
    const std::string folder = keep ? keep : data.path();
    const std::string prefix = folder + "/mode-M" + std::to_string(shot.mode) + "-";
    test::UseFreshGameData(data.path());
    {
        Runtime rt;
        bool draw = false;
        rt.AddSystem(FramePhase::Render, 0, [&] {
            if (draw) renderer.Render(RenderWorld::Get(), w, h);
        });
        auto frames = [&](int n) { rt.RunFrames(n, 1.0 / 60); };
        auto until = [&](auto pred, int max) {
            for (int i = 0; i < max && !pred(); ++i) frames(1);
            return pred();
        };
        std::vector<uint8_t> px;
        // A frame is drawn and read back; the picture must not be one flat colour.
        auto shoot = [&](const std::string& name) {
            draw = true;
            rt.Frame(1.0 / 60);
            draw = false;
            ASSERT_TRUE(renderer.ReadPixels(w, h, px));
            int differing = 0;
            for (size_t i = 0; i + 3 < px.size(); i += 4 * 97)
                differing += (px[i] != px[0] || px[i + 1] != px[1] || px[i + 2] != px[2]) ? 1 : 0;
            EXPECT_GT(differing, 100) << name << " is blank";
            ASSERT_TRUE(GlRenderer::WritePng(prefix + name + ".png", w, h, px));
        };
        auto tap = [&](Component* c) {
            InputInjector::TouchEvent(9302, TouchPhase::Began, CentreOf(c));
            frames(1);
            InputInjector::TouchEvent(9302, TouchPhase::Ended, CentreOf(c));
            frames(1);
        };
        auto shown = [](BaseUI* p) { return p && p->gameObject()->activeInHierarchy(); };
        ASSERT_TRUE(rt.Boot("Start"));
        ASSERT_TRUE(until([&] { return shown(UIManager::Panel<MenuPanel>()); }, 60 * 40));
        // The mode's card: its Play opens the mode (ControllerGame::LoadMode) behind the curtain.
        MenuPanel* menu = UIManager::Panel<MenuPanel>();
        ASSERT_GT(menu->listChooseMode.size(), static_cast<size_t>(shot.mode));
        tap(menu->listChooseMode[shot.mode].get());
        const std::string scene = "M" + std::to_string(shot.mode);
        ASSERT_TRUE(until(
            [&] {
                return ControllerGame::State() == GameState::Playing && SceneManager::GetActiveScene()->name() == scene;
            },
            900));
        ASSERT_NE(PlayerManager::GetPlayer<MovementPlayer>(), nullptr);
        frames(120);
        shoot("start");

        for (const Showpiece& piece : shot.showpieces) {
            SCOPED_TRACE(piece.spot);
            GameObject* spot = GameObject::Find(piece.spot);
            ASSERT_NE(spot, nullptr) << piece.spot;
            Transform* cp = CheckpointBefore(spot->transform()->position());
            ASSERT_NE(cp, nullptr);
            // A fresh player on the course's middle line a few metres before the showpiece,
            // facing along the course.
            GameObject* stand = GameObject::Create(std::string("ShotSpot_") + piece.suffix);
            const Vector3 fwd = cp->forward();
            const float along = Vector3::Dot(spot->transform()->position() - cp->position(), fwd) - piece.before;
            Vector3 at = cp->position() + along * fwd;
            at.y = spot->transform()->position().y + 0.1f;
            stand->transform()->SetPositionAndRotation(at, cp->rotation());
            ControllerGame::Instance()->InitPlayer(stand->transform(), false);
            frames(120);
            // A checkpoint under the spot opens its popup: Continue.
            if (ControllerGame::State() == GameState::Pause) {
                InputInjector::Key(KeyCode::Return, true);
                frames(2);
                InputInjector::Key(KeyCode::Return, false);
                frames(30);
            }
            shoot(piece.suffix);
        }
        rt.Shutdown();
    }
    test::LeaveFreshGameData();
}

class ModeShotsWindowTest : public ::testing::TestWithParam<ModeShot> {};

TEST_P(ModeShotsWindowTest, StartAndShowpiece) { ShootMode(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Modes, ModeShotsWindowTest, ::testing::ValuesIn(kShots),
                         [](const auto& info) { return "M" + std::to_string(info.param.mode); });

}  // namespace
}  // namespace vorn
