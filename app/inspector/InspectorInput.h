// SDL2 events into Dear ImGui's input state, our own glue: it reads only the events themselves
// (never SDL's global mouse or keyboard state), so events pushed by tests drive the inspector
// exactly like a real mouse and keyboard, hidden window or not.
//   InspectorInput input;  input.Setup(ImGui::GetIO());
//   input.Feed(event, io, scaleX, scaleY);     // for each event while it is open
//   ImGui::NewFrame(); input.AfterNewFrame(io);
// A press and its release between two frames still make a click: the release waits for the
// frame after the one that saw the press.
#pragma once

#include <vector>

union SDL_Event;
struct ImGuiIO;

namespace vorn {

class InspectorInput {
public:
    // Key map and clipboard; once per ImGui context.
    void Setup(ImGuiIO& io);
    // True when the event was an input event ImGui took in. `scale` turns window units into
    // drawable pixels (ImGui works in pixels).
    bool Feed(const SDL_Event& e, ImGuiIO& io, float scaleX, float scaleY);
    // Applies the releases held back for this frame's presses.
    void AfterNewFrame(ImGuiIO& io);
    // Lets go of every key and button (focus lost, inspector closed).
    void Release(ImGuiIO& io);

private:
    bool pressed_[3] = {};  // buttons pressed since the last frame began
    bool release_[3] = {};  // their releases, for after the next frame began
    std::vector<int> keysPressed_, keysReleased_;
};

}  // namespace vorn
