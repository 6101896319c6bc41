/*
 * Translates SDL events into the ImGuiIO fields that NewFrame reads. Feed writes a press straight
 * into that state, but a release that follows its press before the next frame is only noted, and
 * AfterNewFrame applies it once NewFrame has seen the press. The pressed and released records
 * therefore cover just the span between two AfterNewFrame calls, which makes one call after each
 * NewFrame necessary.
 */
#include "app/inspector/InspectorInput.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

namespace vorn {
namespace {

// SDL hands over a string that the caller must free, while ImGui only borrows the pointer. The
// static keeps the text alive until the next call frees it.
const char* GetClipboard(void*) {
    static char* last = nullptr;
    if (last) SDL_free(last);
    last = SDL_GetClipboardText();
    return last;
}

void SetClipboard(void*, const char* text) { SDL_SetClipboardText(text); }

// Each KMOD mask covers the left and the right key, so either one sets the flag.
void Modifiers(ImGuiIO& io, Uint16 mod) {
    io.KeyShift = (mod & KMOD_SHIFT) != 0;
    io.KeyCtrl = (mod & KMOD_CTRL) != 0;
    io.KeyAlt = (mod & KMOD_ALT) != 0;
    io.KeySuper = (mod & KMOD_GUI) != 0;
}

}  // namespace

void InspectorInput::Setup(ImGuiIO& io) {
    // ImGui's keys index KeysDown[] by SDL scancode.
    const struct {
        ImGuiKey key;
        SDL_Scancode code;
    } map[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},        {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN}, {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
        {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},        {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE},  {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Space, SDL_SCANCODE_SPACE},    {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},  {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A},            {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},            {ImGuiKey_X, SDL_SCANCODE_X},
        {ImGuiKey_Y, SDL_SCANCODE_Y},            {ImGuiKey_Z, SDL_SCANCODE_Z},
    };
    // The value stored is an index into KeysDown, which lets Feed write by scancode without
    // translating.
    for (const auto& m : map) io.KeyMap[m.key] = m.code;
    io.GetClipboardTextFn = GetClipboard;
    io.SetClipboardTextFn = SetClipboard;
    io.BackendPlatformName = "vorn_sdl2";
}

bool InspectorInput::Feed(const SDL_Event& e, ImGuiIO& io, float scaleX, float scaleY) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Mouse events that SDL makes up from touches carry this id; they are left to the
            // caller as not taken.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            io.MousePos = ImVec2(e.motion.x * scaleX, e.motion.y * scaleY);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            const int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                          : e.button.button == SDL_BUTTON_RIGHT ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                 : -1;
            io.MousePos = ImVec2(e.button.x * scaleX, e.button.y * scaleY);
            // Other buttons still move the pointer and count as taken, but have no slot in the
            // three-element arrays.
            if (b < 0) return true;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                io.MouseDown[b] = pressed_[b] = true;
                // A new press cancels a held release: down, up, down within one frame leaves the
                // button down.
                release_[b] = false;
            } else if (pressed_[b]) {
                // MouseDown stays true here so that the coming NewFrame sees the press at all.
                release_[b] = true;
            } else {
                io.MouseDown[b] = false;
            }
            return true;
        }
        case SDL_MOUSEWHEEL:
            // Added up, since several wheel events can arrive between two frames.
            io.MouseWheelH += static_cast<float>(e.wheel.x);
            io.MouseWheel += static_cast<float>(e.wheel.y);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int code = e.key.keysym.scancode;
            // A scancode outside the array is skipped, though the modifiers below are still
            // updated.
            if (code >= 0 && code < IM_ARRAYSIZE(io.KeysDown)) {
                const bool justPressed = std::find(keysPressed_.begin(), keysPressed_.end(), code) != keysPressed_.end();
                if (e.type == SDL_KEYDOWN) {
                    io.KeysDown[code] = true;
                    keysPressed_.push_back(code);
                } else if (justPressed) {
                    keysReleased_.push_back(code);
                } else {
                    io.KeysDown[code] = false;
                }
            }
            Modifiers(io, e.key.keysym.mod);
            return true;
        }
        case SDL_TEXTINPUT: io.AddInputCharactersUTF8(e.text.text); return true;
        default: return false;
    }
}

void InspectorInput::AfterNewFrame(ImGuiIO& io) {
    for (int b = 0; b < 3; ++b) {
        if (release_[b]) io.MouseDown[b] = false;
        pressed_[b] = release_[b] = false;
    }
    for (int code : keysReleased_) io.KeysDown[code] = false;
    keysPressed_.clear();
    keysReleased_.clear();
}

void InspectorInput::Release(ImGuiIO& io) {
    // The queues go too: a release left in them would lift a key pressed later.
    keysPressed_.clear();
    keysReleased_.clear();
    for (int b = 0; b < 3; ++b) pressed_[b] = release_[b] = false;
    for (bool& k : io.KeysDown) k = false;
    for (bool& b : io.MouseDown) b = false;
    io.KeyShift = io.KeyCtrl = io.KeyAlt = io.KeySuper = false;
}

}  // namespace vorn
