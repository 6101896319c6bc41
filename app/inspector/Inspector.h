// Inspector: the in-game debug inspector of the window build, drawn with Dear ImGui over the
// game and toggled with F1. It shows the object tree of every loaded scene and of the
// persistent objects, the selected object's transform and its components' registered fields
// (edited through the same field readers content goes through), the profiler's frame
// sections, a frame-time graph, counters (draw calls, objects, physics bodies, agents) and
// the last analytics events.
//
//   auto inspector = Inspector::Attach(window, &renderer, &ui);   // hooks window.eventFilter
//   loop: Profiler::EndFrame(); window.PumpEvents(rt); rt.Frame(dt); inspector->Frame(dt); window.Swap();
//
// Closed (the default) it costs nothing: no ImGui context exists until it first opens, the
// profiler stays off, Frame() returns at once and the event filter only looks for F1.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vorn {

class GameObject;
class GlRenderer;
class UiRenderer;
class Window;

class Inspector {
public:
    // `window` may be null (benchmarks, tests without a display): it then never draws.
    explicit Inspector(Window* window);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // An inspector listening to `window`'s events, its draw-call counter reading the renderers.
    static std::unique_ptr<Inspector> Attach(Window& window, const GlRenderer* scene, const UiRenderer* ui);

    bool isOpen() const { return open_; }
    void SetOpen(bool open);
    // After the game's frame and before the swap: draws over it (with the profiler's figures
    // of the last closed frame).
    void Frame(double realDelta);
    // An SDL event (const SDL_Event*); true when the game must not see it.
    bool OnEvent(const void* sdlEvent);

    GameObject* selection() const;
    void Select(GameObject* go);

    // Draw calls of the last frame, for the counters.
    std::function<int()> drawCalls;

    // Tests: remember where the widgets were drawn, by key ("filter", "object:<instance id>",
    // "field:<component instance id>:<field name>", "tab:Profile", "tab:Analytics"), in window
    // units from the top left.
    bool recordWidgets = false;
    struct Rect {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float cx() const { return (x0 + x1) / 2; }
        float cy() const { return (y0 + y1) / 2; }
    };
    bool WidgetRect(std::string_view key, Rect& out) const;
    // The reason of the last edit that the field's reader refused (empty when none).
    const std::string& lastError() const;

private:
    struct Impl;
    void Open();
    Window* window_;
    std::unique_ptr<Impl> impl_;  // made at the first opening
    bool open_ = false;
};

}  // namespace vorn
