// The F1 inspector over the real game in a window: F1 pressed as an SDL key event opens it,
// a click on an object's row in the tree selects it, a click into a field and typed text edit
// the component, a click over its panels stays away from the game, and F1 closes it again;
// every input goes through SDL's queue and the window's event pump. The last picture is over
// a course, with the player selected.
// VORN_INSPECTOR_SHOT=folder keeps the frame as folder/inspector.png (docs/inspector.png).
#include <gtest/gtest.h>

#if VORN_HAVE_INSPECTOR
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/inspector/Inspector.h"
#include "engine/core/Profiler.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Light.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "framework/data/CryptoSettings.h"
#include "framework/ui/UIManager.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/MenuPanel.h"
#include "sdk/SdkTestSupport.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/API.h"
#include "support/EngineFixture.h"
#include "tests/window/FreshGameData.h"
#include "tests/window/ShotWindow.h"
#include "tests/window/UiPoints.h"

namespace vorn {
namespace {

using test::CentreOf;

void PushKey(SDL_Keycode key, SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

void PushMouse(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
    }
    SDL_PushEvent(&e);
}

void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
}

TEST(InspectorWindow, F1OpensItAndAnEditInTheInspectorReachesTheComponent) {
    const int w = 1280, h = 720;
    test::ShotWindow window;
    if (std::string why; !window.Open(w, h, &why)) GTEST_SKIP() << why;
    test::TempDir data;
    test::UseFreshGameData(data.path());
    {
        // As the window runner wires it: the inspector listens to the window and draws after the frame.
        std::unique_ptr<Inspector> inspector = Inspector::Attach(*window.window, &window.renderer, &window.ui);
        inspector->recordWidgets = true;
        Runtime rt;
        rt.AddSystem(FramePhase::Render, 0, [&] { window.renderer.Render(RenderWorld::Get(), w, h); });
        auto frame = [&] {
            Profiler::EndFrame();
            window.window->PumpEvents(rt);
            rt.Frame(1.0 / 60);
            inspector->Frame(1.0 / 60);
        };
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                frame();
                window.window->Swap();
            }
        };
        auto click = [&](const Inspector::Rect& r) {
            PushMouse(SDL_MOUSEMOTION, r.cx(), r.cy());
            frames(2);  // hovered first, as a real pointer would be
            PushMouse(SDL_MOUSEBUTTONDOWN, r.cx(), r.cy());
            frames(1);
            PushMouse(SDL_MOUSEBUTTONUP, r.cx(), r.cy());
            frames(1);
        };
        auto press = [&](SDL_Keycode key, SDL_Scancode code) {
            PushKey(key, code, true);
            frames(1);
            PushKey(key, code, false);
            frames(1);
        };

        ASSERT_TRUE(rt.Boot("Start"));
        for (int i = 0; i < 60 * 40 && !(UIManager::Panel<MenuPanel>() &&
                                          UIManager::Panel<MenuPanel>()->gameObject()->activeInHierarchy());
             ++i)
            frames(1);
        ASSERT_TRUE(UIManager::Panel<MenuPanel>()->gameObject()->activeInHierarchy());
        EXPECT_FALSE(inspector->isOpen());
        EXPECT_FALSE(Profiler::enabled());

        press(SDLK_F1, SDL_SCANCODE_F1);
        ASSERT_TRUE(inspector->isOpen());
        EXPECT_TRUE(Profiler::enabled());
        frames(3);

        // The menu scene's sun, a root of the open scene in the tree.
        GameObject* sun = GameObject::Find("Sun");
        ASSERT_NE(sun, nullptr);
        Light* light = sun->GetComponent<Light>();
        ASSERT_NE(light, nullptr);
        Inspector::Rect row;
        ASSERT_TRUE(inspector->WidgetRect("object:" + std::to_string(sun->GetInstanceID()), row));
        EXPECT_LT(row.y1, h) << "the sun's row is below the window";
        click(row);
        ASSERT_EQ(inspector->selection(), sun);

        // Its light's intensity: click into the field, type over it, Return.
        frames(1);
        Inspector::Rect field;
        ASSERT_TRUE(inspector->WidgetRect("field:" + std::to_string(light->GetInstanceID()) + ":intensity", field));
        click(field);
        PushText("0.35");
        frames(1);
        press(SDLK_RETURN, SDL_SCANCODE_RETURN);
        EXPECT_FLOAT_EQ(light->intensity, 0.35f);
        EXPECT_EQ(inspector->lastError(), "");

        // Over its panels it keeps the pointer: a click on the first mode's card, under the
        // tree, starts nothing. Closed, the same click reaches the card.
        MenuPanel* menu = UIManager::Panel<MenuPanel>();
        ASSERT_FALSE(menu->listChooseMode.empty());
        const Vector2 card = CentreOf(menu->listChooseMode[0].get());
        const Inspector::Rect onCard{card.x, h - card.y, card.x, h - card.y};
        ASSERT_LT(onCard.cx(), row.x1) << "the first card is not under the tree";
        click(onCard);
        frames(60);
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
        press(SDLK_F1, SDL_SCANCODE_F1);
        ASSERT_FALSE(inspector->isOpen());
        click(onCard);
        for (int i = 0; i < 900 && !(ControllerGame::State() == GameState::Playing &&
                                     SceneManager::GetActiveScene()->name() == "M0");
             ++i)
            frames(1);
        ASSERT_EQ(SceneManager::GetActiveScene()->name(), "M0");
        frames(120);

        // The picture: a course with the inspector over it, the player selected.
        press(SDLK_F1, SDL_SCANCODE_F1);
        ASSERT_TRUE(inspector->isOpen());
        auto* player = PlayerManager::GetPlayer<MovementPlayer>();
        ASSERT_NE(player, nullptr);
        inspector->Select(player->gameObject());
        frames(40);
        frame();
        std::vector<uint8_t> px;
        ASSERT_TRUE(window.renderer.ReadPixels(w, h, px));
        // The tree's panel covers the left side in the palette's navy (#233152 over the game).
        const size_t at = ((size_t)(h / 2) * w + 40) * 4;
        EXPECT_LT(px[at], 80);
        EXPECT_GT(px[at + 2], px[at]);
        const std::string file = data.path() + "/inspector.png";
        ASSERT_TRUE(GlRenderer::WritePng(file, w, h, px));
        if (const char* keep = std::getenv("VORN_INSPECTOR_SHOT")) {
            ASSERT_TRUE(GlRenderer::WritePng(std::string(keep) + "/inspector.png", w, h, px));
        }
        window.window->Swap();

        // The analytics tab lists the events the run has sent so far, newest first.
        ASSERT_FALSE(sdk::AnalyticsSdk::Events().empty());
        Inspector::Rect tab;
        ASSERT_TRUE(inspector->WidgetRect("tab:Analytics", tab));
        click(tab);
        frames(2);
        frame();
        if (const char* keep = std::getenv("VORN_INSPECTOR_SHOT")) {
            ASSERT_TRUE(window.renderer.ReadPixels(w, h, px));
            ASSERT_TRUE(GlRenderer::WritePng(std::string(keep) + "/inspector-analytics.png", w, h, px));
        }
        window.window->Swap();

        press(SDLK_F1, SDL_SCANCODE_F1);
        EXPECT_FALSE(inspector->isOpen());
        EXPECT_FALSE(Profiler::enabled());
        rt.Shutdown();
    }
    test::LeaveFreshGameData();
}

}  // namespace
}  // namespace vorn
#endif  // VORN_HAVE_INSPECTOR
