// The effects demo in an offscreen window: sparks burst and fade, the beam joins its two posts
// in red, the belt's texture scrolls on screen, and steady frames (simulation, effects and
// drawing) allocate nothing. Skips where no GL context can be made.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>

#include "app/sandbox/FxDemo.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vorn {
namespace {

constexpr int kW = 640, kH = 360;

class FxDemoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", std::getenv("VORN_TEST_VIDEODRIVER") ? std::getenv("VORN_TEST_VIDEODRIVER") : "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.vsync = false;
        o.allowOffscreen = true;
        std::string why;
        window = Window::Open(o, &why);
        if (!window) GTEST_SKIP() << "no GL window here: " << why;
        if (!renderer.Init(&why)) GTEST_SKIP() << "no usable GL 3.3: " << why;
        PlayerPrefs::Open(data.path() + "/prefs.db");
    }
    void TearDown() override {
        PlayerPrefs::Close();
        Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }
    std::vector<uint8_t> Draw() {
        std::vector<uint8_t> px;
        renderer.Render(RenderWorld::Get(), window->drawableWidth(), window->drawableHeight());
        EXPECT_TRUE(renderer.ReadPixels(window->drawableWidth(), window->drawableHeight(), px));
        return px;
    }
    std::array<int, 3> At(const std::vector<uint8_t>& px, Vector3 screen) const {
        const int w = window->drawableWidth();
        const size_t i = ((size_t)screen.y * w + (size_t)screen.x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }

    test::TempDir data;
    std::unique_ptr<Window> window;
    GlRenderer renderer;
};

TEST_F(FxDemoWindow, SparksBurstTheBeamGlowsAndTheBeltScrolls) {
    Runtime rt;
    ASSERT_TRUE(rt.Boot("FxDemo"));
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    auto* sparks = GameObject::Find("Laser/Sparks")->GetComponent<ParticleSystem>();
    ASSERT_NE(sparks, nullptr);

    // The burst at the start of a cycle, then the sparks die out before the next one.
    rt.RunFrames(3, 1.0 / 60);
    const int burst = sparks->particleCount();
    EXPECT_GE(burst, 80);
    rt.RunFrames(39, 1.0 / 60);  // 0.7 s: the first sparks (0.45..0.9 s) are dying
    EXPECT_LT(sparks->particleCount(), burst);

    rt.RunFrames(63, 1.0 / 60);  // 1.75 s, the moment of the screenshot in docs/
    std::vector<uint8_t> px = Draw();
    EXPECT_GE(renderer.drawCalls(), 15);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < px.size(); i += 4) colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
    EXPECT_GT(colours.size(), 500u) << "the frame looks blank";
    if (const char* keep = std::getenv("VORN_SCREENSHOT_DIR"))
        GlRenderer::WritePng(std::string(keep) + "/fx-demo.png", window->drawableWidth(), window->drawableHeight(), px);

    // A third of the way along the beam, clear of the spark cloud: red glow.
    const Vector3 a = GameObject::Find("Laser/EyeA")->transform()->position();
    const Vector3 b = GameObject::Find("Laser/EyeB")->transform()->position();
    const auto beam = At(px, cam->WorldToScreenPoint(Vector3::Lerp(a, b, 0.15f)));
    EXPECT_GT(beam[0], 200);
    EXPECT_GT(beam[0], beam[1] + 60) << beam[0] << " " << beam[1] << " " << beam[2];

    // The belt under a fixed point of the screen changes as its texture scrolls.
    Transform* belt = GameObject::Find("Conveyor/Belt")->transform();
    std::vector<std::array<int, 3>> before, after;
    for (float z = -4; z <= 4; z += 0.5f) before.push_back(At(px, cam->WorldToScreenPoint(belt->TransformPoint({0.1f, 0.5f, z / 12}))));
    rt.RunFrames(5, 1.0 / 60);
    px = Draw();
    for (float z = -4; z <= 4; z += 0.5f) after.push_back(At(px, cam->WorldToScreenPoint(belt->TransformPoint({0.1f, 0.5f, z / 12}))));
    EXPECT_NE(before, after);
    EXPECT_NE(GameObject::Find("Conveyor/Belt")->GetComponent<BeltScroller>()->offset, Vector2::zero);

    // Steady frames allocate nothing: the simulation, the effects and the drawing.
    for (int i = 0; i < 20; ++i) {
        rt.Frame(1.0 / 60);
        renderer.Render(RenderWorld::Get(), window->drawableWidth(), window->drawableHeight());
    }
    const long start = g_allocations.load();
    for (int i = 0; i < 40; ++i) {
        rt.Frame(1.0 / 60);
        renderer.Render(RenderWorld::Get(), window->drawableWidth(), window->drawableHeight());
    }
    EXPECT_EQ(g_allocations.load() - start, 0) << "allocations in 40 steady frames";
    rt.Shutdown();
}

}  // namespace
}  // namespace vorn
