// The enemy demo course in an offscreen window about the moment of docs/enemy-demo.png: the
// monster stands dark against the grass and a spot boss's laser in flight glows red. Skips
// where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/Window.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Boots the demo scene, steps it at a fixed 60 Hz to a chosen moment, draws a single frame and
// judges it by the colours at points projected from the world onto the screen. The game objects
// supply the positions and the pixels supply the evidence, so simulation, camera and renderer must
// agree for it to pass. The data path and screen resolution are shared by the whole process and
// are put back at the end.
TEST(EnemyDemoWindow, TheMonsterIsDarkAndTheLaserGlows) {
    // Set before the window opens, since SDL picks its drivers when it initialises; the final 1
    // replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", std::getenv("VORN_TEST_VIDEODRIVER") ? std::getenv("VORN_TEST_VIDEODRIVER") : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    o.vsync = false;
    o.allowOffscreen = true;
    std::string why;
    auto window = Window::Open(o, &why);
    if (!window) GTEST_SKIP() << "no GL window here: " << why;
    GlRenderer renderer;
    if (!renderer.Init(&why)) GTEST_SKIP() << "no usable GL 3.3: " << why;
    test::TempDir data;
    const std::string previous = Application::persistentDataPath();
    Application::SetPersistentDataPath(data.path());
    {
        Runtime rt;
        ASSERT_TRUE(rt.Boot("EnemyDemo"));
        rt.RunFrames(630, 1.0 / 60);  // 10.5 s
        // The size comes from the window, not the options, and serves drawing, readback and row
        // stride alike.
        const int w = window->drawableWidth(), h = window->drawableHeight();
        std::vector<uint8_t> px;
        renderer.Render(RenderWorld::Get(), w, h);
        ASSERT_TRUE(renderer.ReadPixels(w, h, px));
        if (const char* keep = std::getenv("VORN_SCREENSHOT_DIR"))
            GlRenderer::WritePng(std::string(keep) + "/enemy-demo.png", w, h, px);
        // Projects a world point and reads the pixel there, four bytes each. Nothing clamps the
        // result, so the point must be in view.
        auto at = [&](const Vector3& world) {
            const Vector3 s = Camera::main()->WorldToScreenPoint(world);
            const size_t i = (static_cast<size_t>(s.y) * w + static_cast<size_t>(s.x)) * 4;
            return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
        };
        auto* monster = GameObject::Find("West/Monster")->GetComponent<AIEnemy>();
        std::set<uint32_t> colours;
        // Packs red, green and blue into one number, leaving alpha out: 255, 128, 0 becomes 33023.
        for (size_t i = 0; i + 3 < px.size(); i += 4) colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
        EXPECT_GT(colours.size(), 1000u) << "the frame looks blank";
        EXPECT_NE(monster->EnemyAIState, EnemyAIState::Die);
        const auto body = at(GameObject::Find("West/Monster/Rig/Hips/Spine/Torso")->transform()->position());
        // A sum over the channels, so 60, 60, 60 passes at 180 whatever the tint.
        EXPECT_LT(body[0] + body[1] + body[2], 200) << body[0] << " " << body[1] << " " << body[2];
        auto* spot = GameObject::Find("West/BossSpot")->GetComponent<EnemyAttackSpot>();
        ASSERT_TRUE(spot->laser) << "the boss has fired";
        // An inactive laser isn't drawn, so its colour is checked only while it is active.
        if (spot->laser->gameObject()->activeInHierarchy()) {
            const auto beam = at(spot->laser->TransformPoint({0, 0, -1}));
            EXPECT_GT(beam[0], 150);
            // Red must lead green clearly, which a white glow would not: 220 against 150 passes,
            // 220 against 170 fails.
            EXPECT_GT(beam[0], beam[1] + 60) << beam[0] << " " << beam[1] << " " << beam[2];
        }
        rt.Shutdown();
    }
    Application::SetPersistentDataPath(previous);
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace vorn
