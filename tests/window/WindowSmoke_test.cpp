// Window back end smoke tests: an offscreen GL window renders a small scene (meshes, light,
// shadow, fog, a render texture) to a PNG that is not blank; the SDL audio mixer runs on the
// dummy driver. Skips with a message where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/SdlAudio.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Runs the window back end end to end: a small lit scene is drawn into a hidden GL window and read
// back, a second camera draws into a texture, and the audio mixer plays on SDL's dummy device. The
// two rendering tests share the window and renderer that SetUp makes and the scene from
// BuildScene, and they run frames before rendering. The audio test stands apart and needs no
// window.
class WindowSmoke : public test::EngineTest {
protected:
    void SetUp() override {
        // Headless machines: EGL pbuffers through Mesa, and no sound card.
        setenv("SDL_VIDEODRIVER", std::getenv("VORN_TEST_VIDEODRIVER") ? std::getenv("VORN_TEST_VIDEODRIVER") : "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        WindowOptions o;
        o.width = 320;
        o.height = 180;
        o.hidden = true;
        o.vsync = false;
        std::string why;
        window = Window::Open(o, &why);
        // A skip returns from SetUp at once, so the renderer is not initialised without a GL
        // context.
        if (!window) GTEST_SKIP() << "no GL window here: " << why;
        if (!renderer.Init(&why)) GTEST_SKIP() << "no usable GL 3.3: " << why;
    }
    void TearDown() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }

    // The camera looks at (0, 0.5, 0), which is also the box's centre, so the box fills the middle
    // of the picture; the pixel check of the first test relies on that.
    void BuildScene() {
        GameObject* camGo = GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({0, 4, -9});
        camGo->transform()->LookAt(Vector3(0, 0.5f, 0));
        camGo->AddComponent<Camera>();
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
        sun->AddComponent<Light>();
        GameObject* ground = CreatePrimitive(PrimitiveType::Plane);
        ground->GetComponent<Renderer>()->material()->SetColor(Color(0.4f, 0.6f, 0.3f));
        GameObject* box = CreatePrimitive(PrimitiveType::Cube);
        box->transform()->SetPosition({0, 0.5f, 0});
        box->GetComponent<Renderer>()->material()->SetColor(Color(0.9f, 0.3f, 0.2f));
        GameObject* ball = CreatePrimitive(PrimitiveType::Sphere);
        ball->transform()->SetPosition({2, 1, 0});
        ball->GetComponent<Renderer>()->material()->SetColor("_EmissionColor", Color(0.2f, 0.2f, 0.8f));
        RenderSettings::Get().fog = true;
        RenderSettings::Get().fogDensity = 0.02f;
    }

    // Destroyed after the renderer, which needs the GL context until its own end.
    std::unique_ptr<Window> window;
    GlRenderer renderer;
};

TEST_F(WindowSmoke, RendersTheSceneToAPngThatIsNotBlank) {
    BuildScene();
    Frames(2);
    const int w = window->drawableWidth(), h = window->drawableHeight();
    ASSERT_GT(w, 0);
    // No line of this test sets the resolution, so this checks that the window back end has passed
    // its drawable size on to Screen.
    EXPECT_EQ(Screen::width(), w);
    renderer.Render(RenderWorld::Get(), w, h);
    // The ground, the box and the ball need at least one draw each.
    EXPECT_GE(renderer.drawCalls(), 3);
    std::vector<uint8_t> px;
    ASSERT_TRUE(renderer.ReadPixels(w, h, px));
    // Packs red, green and blue into one number and leaves alpha out. A cleared but empty frame
    // would give a single colour, while shading and fog give many.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < px.size(); i += 4) colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
    EXPECT_GT(colours.size(), 20u) << "the frame looks blank";
    // The box sits in the middle of the view and is red-dominant.
    const size_t mid = ((size_t)(h / 2) * w + w / 2) * 4;
    // At 320 x 180 the middle pixel starts at byte (90 * 320 + 160) * 4 = 115840. Red is compared
    // with green because light and fog change the exact values.
    EXPECT_GT(px[mid], px[mid + 1]);
    const std::string path = content().path() + "/smoke.png";
    ASSERT_TRUE(GlRenderer::WritePng(path, w, h, px));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    if (const char* keep = std::getenv("VORN_SCREENSHOT_DIR"))  // to look at it by eye
        std::filesystem::copy_file(path, std::string(keep) + "/window-smoke.png",
                                   std::filesystem::copy_options::overwrite_existing);
    window->Swap();
}

TEST_F(WindowSmoke, CameraDrawsIntoItsRenderTexture) {
    BuildScene();
    RenderTexture target(64, 64);
    GameObject* preview = GameObject::Create("Preview");
    // A second camera, nearer to the box, whose picture goes to the 64 x 64 texture instead of the
    // window.
    preview->transform()->SetPosition({0, 1, -4});
    preview->AddComponent<Camera>()->SetTargetTexture(&target);
    Frames(1);
    renderer.Render(RenderWorld::Get(), window->drawableWidth(), window->drawableHeight());
    // A name of 0 would mean no GL texture was made. The second check makes sure the target has
    // its own texture, not the one handed out for a null pointer.
    EXPECT_NE(renderer.TextureName(&target), 0u);
    EXPECT_NE(renderer.TextureName(&target), renderer.TextureName(nullptr));
}

TEST(SdlAudioSmoke, MixerPlaysAndFinishesVoicesOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto audio = SdlAudio::Open(&why);
    if (!audio) GTEST_SKIP() << "no audio device: " << why;
    Tone t;
    t.duration = 0.05f;
    auto clip = AudioClip::Synthesize("Blip", {t});
    // Voice 1 is left to end by itself after its 0.05 s clip, while voice 2 is stopped by hand.
    audio->Start(1, clip->data(), 0, false, 1);
    audio->SetGains(1, 0.5f, 0.5f);
    audio->Start(2, clip->data(), 0, true, 1);
    audio->Stop(2);
    // An upper bound only, since the mixer may already have dropped a voice by now.
    EXPECT_LE(audio->activeVoices(), 2);
    // Polls for up to 100 * 10 ms, about a second, instead of sleeping for a fixed time: the
    // device consumes the sound at its own pace.
    for (int i = 0; i < 100 && audio->activeVoices() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(audio->activeVoices(), 0);
}

}  // namespace
}  // namespace vorn
