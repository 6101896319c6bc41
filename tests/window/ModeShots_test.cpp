// Each mode in a window from the real start-up: the menu, then ControllerGame::LoadMode(id), a few
// seconds of play at the start and at the mode's showpiece (the Green Light Red Light zone, a
// mechanism room, the boss), each read back as a frame.
// VORN_MODE_SHOTS=folder keeps them as PNGs (docs/mode-M0-start.png, ...).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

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

namespace vorn {
namespace {

struct ModeShot {
    int mode;
    const char* spot;    // object the second shot looks at
    const char* suffix;  // file name part
    float before;        // metres before it where the player stands
};

const ModeShot kShots[] = {
    {0, "GreenLightRedLight", "glrl", -3},
    {1, "DoorLight", "mechanism", 9},
    {2, "BossSpot", "boss", 14},
};

Vector2 CentreOf(Component* c) {
    Vector3 k[4];
    c->gameObject()->GetComponent<RectTransform>()->GetWorldCorners(k);
    return Vector2((k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2);
}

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

void Shots(const ModeShot& shot) {
    const int w = 1280, h = 720;
    setenv("SDL_VIDEODRIVER", std::getenv("VORN_TEST_VIDEODRIVER") ? std::getenv("VORN_TEST_VIDEODRIVER") : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.hidden = true;
    o.vsync = false;
    o.allowOffscreen = true;
    std::string why;
    auto window = Window::Open(o, &why);
    if (!window) GTEST_SKIP() << "no GL window here: " << why;
    GlRenderer renderer;
    UiRenderer ui;
    if (!renderer.Init(&why) || !ui.Init(&why)) GTEST_SKIP() << "no usable GL 3.3: " << why;
    renderer.overlay = [&](int dw, int dh) { ui.Draw(dw, dh); };
    Screen::SetResolution(w, h);
    test::TempDir data;
    const char* keep = std::getenv("VORN_MODE_SHOTS");
    const std::string folder = keep ? keep : data.path();
    const std::string prefix = folder + "/mode-M" + std::to_string(shot.mode) + "-";
    Application::SetPersistentDataPath(data.path());
    PlayerPrefs::Open(data.path() + "/prefs.db");
    test::ResetStandIns();
    CryptoSettings::LoadFromFile(std::string(VORN_CONTENT_DIR) + "/resources/Settings/Crypto.json");
    API::SetInitBlockSeconds(0);
    API::Reset();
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

        GameObject* spot = GameObject::Find(shot.spot);
        ASSERT_NE(spot, nullptr) << shot.spot;
        Transform* cp = CheckpointBefore(spot->transform()->position());
        ASSERT_NE(cp, nullptr);
        // A fresh player a few metres before the showpiece, facing along the course.
        GameObject* stand = GameObject::Create("ShotSpot");
        Vector3 at = spot->transform()->position() - shot.before * cp->forward();
        at.y = cp->position().y;
        stand->transform()->SetPositionAndRotation(at, cp->rotation());
        ControllerGame::Instance()->InitPlayer(stand->transform(), false);
        InputInjector::Key(KeyCode::W, true);
        frames(20);
        InputInjector::Key(KeyCode::W, false);
        frames(100);
        shoot(shot.suffix);
        rt.Shutdown();
    }
    API::SetInitBlockSeconds(0.25);
    CryptoSettings::Set({});
    PlayerPrefs::Close();
    test::ResetStandIns();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

class ModeShotsWindowTest : public ::testing::TestWithParam<ModeShot> {};

TEST_P(ModeShotsWindowTest, StartAndShowpiece) { Shots(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Modes, ModeShotsWindowTest, ::testing::ValuesIn(kShots),
                         [](const auto& info) { return "M" + std::to_string(info.param.mode); });

}  // namespace
}  // namespace vorn
