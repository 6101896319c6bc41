// The sandbox scene in an offscreen window: the rig puts the main camera on the follow camera
// and the frame shows the scene; the windowed runner writes a screenshot and closes cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/window/WindowRunner.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Opens a hidden window on SDL's offscreen driver, or returns null with the reason in why, which
// the tests turn into a skip. One test steps the runtime and calls the renderer itself, then
// inspects the pixels; the other hands everything to RunWindowed and looks only at its exit code
// and the file it leaves.
std::unique_ptr<Window> OpenOffscreen(int w, int h, std::string& why) {
    // Set before the window opens because SDL reads the driver names when it initialises. They
    // stay set for the process, so the runner's own window gets them too.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.hidden = true;
    o.vsync = false;
    o.allowOffscreen = true;
    return Window::Open(o, &why);
}

TEST(SandboxWindowTest, RendersTheSandboxNotBlank) {
    std::string why;
    auto window = OpenOffscreen(480, 270, why);
    if (!window) GTEST_SKIP() << "no GL window here: " << why;
    GlRenderer renderer;
    if (!renderer.Init(&why)) GTEST_SKIP() << "no usable GL 3.3: " << why;
    test::TempDir data;
    PlayerPrefs::Open(data.path() + "/prefs.db");
    {
        Runtime rt;
        ASSERT_TRUE(rt.Boot("Sandbox"));
        rt.RunFrames(60, 1.0 / 60);
        ASSERT_NE(Camera::main(), nullptr);
        auto* brain = Camera::main()->GetComponent<CameraBrain>();
        ASSERT_NE(brain, nullptr);
        ASSERT_NE(brain->activeVirtualCamera(), nullptr);
        EXPECT_EQ(brain->activeVirtualCamera()->gameObject()->name(), "FollowCam");

        // The drawable size can differ from the requested one on scaled displays, so drawing and
        // reading back both use it.
        const int w = window->drawableWidth(), h = window->drawableHeight();
        renderer.Render(RenderWorld::Get(), w, h);
        EXPECT_GE(renderer.drawCalls(), 5);
        std::vector<uint8_t> px;
        ASSERT_TRUE(renderer.ReadPixels(w, h, px));
        std::set<uint32_t> colours;
        // Packs red, green and blue into one number and leaves alpha out: (1, 2, 3) becomes 1 +
        // 512 + 196608 = 197121.
        for (size_t i = 0; i + 3 < px.size(); i += 4) colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
        EXPECT_GT(colours.size(), 50u) << "the frame looks blank";
        const std::string path = data.path() + "/sandbox.png";
        ASSERT_TRUE(GlRenderer::WritePng(path, w, h, px));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        rt.Shutdown();
    }
    PlayerPrefs::Close();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

TEST(SandboxWindowTest, RunnerWritesAScreenshotAndExits) {
    std::string why;
    // Only a probe: the returned window is a temporary, destroyed before the runner opens its own.
    if (!OpenOffscreen(320, 180, why)) GTEST_SKIP() << "no GL window here: " << why;
    test::TempDir data;
    CommandLine cmd;
    cmd.seconds = 0.5;
    cmd.seed = 1;
    cmd.dataDir = data.path();
    const std::string shot = data.path() + "/shot.png";
    cmd.extra = {"--screenshot=" + shot, "--width=320", "--height=180"};
    EXPECT_EQ(RunWindowed(cmd, "Sandbox"), 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
    cmd.extra = {"--screenshot"};
    EXPECT_EQ(RunWindowed(cmd, "Sandbox"), 2);  // needs =FILE
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace vorn
