// The whole game in a runtime that draws into a shot window only while `draw` is set, with the
// frame helpers the window tests share.
#pragma once

#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/RenderWorld.h"
#include "engine/window/GlRenderer.h"
#include "framework/ui/UIManager.h"
#include "game/flow/ControllerGame.h"
#include "game/ui/MenuPanel.h"
#include "tests/window/UiPoints.h"

namespace vorn::test {

struct ShotGame {
    Runtime rt;
    bool draw = false;  // the menu and loading need no pictures

    ShotGame(GlRenderer& renderer, int w, int h) {
        rt.AddSystem(FramePhase::Render, 0, [this, &renderer, w, h] {
            if (draw) renderer.Render(RenderWorld::Get(), w, h);
        });
    }
    void Frames(int n) { rt.RunFrames(n, 1.0 / 60); }
    template <class Pred>
    bool Until(Pred pred, int max) {
        for (int i = 0; i < max && !pred(); ++i) Frames(1);
        return pred();
    }
    static bool Shown(BaseUI* p) { return p && p->gameObject()->activeInHierarchy(); }
    // A finger down on the control, a frame, the finger up.
    void Tap(long finger, Component* c) {
        InputInjector::TouchEvent(finger, TouchPhase::Began, CentreOf(c));
        Frames(1);
        InputInjector::TouchEvent(finger, TouchPhase::Ended, CentreOf(c));
    }
    bool BootToMenu() { return rt.Boot("Start") && Until([] { return Shown(UIManager::Panel<MenuPanel>()); }, 60 * 40); }
    // From the menu, mode `mode`'s card tapped and its run under way.
    bool EnterMode(long finger, int mode) {
        MenuPanel* menu = UIManager::Panel<MenuPanel>();
        if (!menu || menu->listChooseMode.size() <= static_cast<size_t>(mode)) return false;
        Tap(finger, menu->listChooseMode[mode].get());
        const std::string scene = "M" + std::to_string(mode);
        return Until(
            [&] { return ControllerGame::State() == GameState::Playing && SceneManager::GetActiveScene()->name() == scene; },
            900);
    }
};

}  // namespace vorn::test
