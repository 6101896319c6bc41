// A hidden window with the scene and UI renderers, for the tests that read frames back.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"

namespace vorn::test {

struct ShotWindow {
    // Declared first so the renderers let go of the GL context before it closes.
    std::unique_ptr<Window> window;
    GlRenderer renderer;
    UiRenderer ui;

    // False, with the reason, where no GL 3.3 window can be had (the test then skips).
    bool Open(int w, int h, std::string* why) {
        const char* driver = std::getenv("VORN_TEST_VIDEODRIVER");
        setenv("SDL_VIDEODRIVER", driver ? driver : "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        WindowOptions o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        o.vsync = false;
        o.allowOffscreen = true;
        window = Window::Open(o, why);
        if (!window) {
            *why = "no GL window here: " + *why;
            return false;
        }
        if (!renderer.Init(why) || !ui.Init(why)) {
            *why = "no usable GL 3.3: " + *why;
            return false;
        }
        ui.textureName = [this](const Texture* t) { return renderer.TextureName(t); };
        renderer.overlay = [this](int dw, int dh) { ui.Draw(dw, dh); };
        Screen::SetResolution(w, h);
        return true;
    }
};

}  // namespace vorn::test
