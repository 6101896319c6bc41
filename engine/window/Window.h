// Window: an SDL2 window with an OpenGL 3.3 core context, and the pump that turns SDL events
// into input events and application notifications (focus, pause while minimised, quit).
//   std::string why;
//   auto win = Window::Open({}, &why);     // null when no display or no GL 3.3 can be had
//   while (!win->quitRequested()) { win->PumpEvents(rt); rt.Frame(dt); win->Swap(); }
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vorn {

class Runtime;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Vorn Run";
    bool hidden = false;
    bool resizable = true;
    bool vsync = true;
    // Accept SDL's offscreen driver when there is no display (screenshots, tests). Without it a
    // machine with no display fails to open, so the caller can run headless instead. An
    // explicit SDL_VIDEODRIVER is always honoured.
    bool allowOffscreen = false;
};

class Window {
public:
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Delivers pending events: input to InputInjector, focus and minimise to `rt`, close and
    // SIGINT/SIGTERM to quitRequested(). Keeps Screen at the drawable size.
    void PumpEvents(Runtime& rt);
    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }
    void Swap();
    // True when the driver paces Swap() to the display.
    bool vsyncActive() const { return vsync_; }
    int drawableWidth() const { return drawW_; }
    int drawableHeight() const { return drawH_; }
    // In the window system's units (mouse events come in these).
    int windowWidth() const { return winW_; }
    int windowHeight() const { return winH_; }

    // Sees every SDL event (given as a const SDL_Event*) before the game; returning true keeps
    // it from the game. The debug inspector listens here.
    std::function<bool(const void* sdlEvent)> eventFilter;

private:
    Window() = default;
    void UpdateSize();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool quit_ = false;
    bool vsync_ = false;
    bool minimised_ = false;
    int drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
};

}  // namespace vorn
