/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into engine input, focus
 * and pause notifications. Open picks a video driver, creates the window and context, and on
 * failure returns null with a reason. PumpEvents drains the queue on each call, passing keys,
 * buttons and positions through the small mapping helpers before handing them to InputInjector.
 * UpdateSize stores both the window size and the drawable size, and mouse conversion depends on
 * the two being current. Stick and button input is taken from the controller at the front of the
 * pad list.
 */
#include "engine/window/Window.h"

#include <SDL.h>
#include <cstdlib>
#include <vector>
#include <epoxy/gl.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace vorn {

// Keeps the SDL types out of the header. Each member starts empty so that the destructor can clean
// up after an Open that stopped halfway.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Open game controllers by joystick instance id; the first one drives the game.
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> pads;
    // True once the controller subsystem has started, so the destructor quits it only in that
    // case.
    bool padsReady = false;
};

namespace {

// Buttons map by position, not by letter: A is South, B is East. An unmapped button also returns
// South, so callers must look at `known` before using the result.
GamepadButton MapPadButton(Uint8 b, bool& known) {
    known = true;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DPadRight;
        default: known = false; return GamepadButton::South;
    }
}

// Letters, digits and function keys are mapped by offset: SDLK_c is 2 past SDLK_a, so it becomes
// KeyCode::A + 2. This needs KeyCode to keep those three runs consecutive and in the same order.
// The input is a keycode, so letters follow the user's keyboard layout, not the physical key
// position.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>((int)KeyCode::A + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>((int)KeyCode::Alpha0 + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>((int)KeyCode::F1 + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

// The order here is left, right, middle, while SDL numbers them left, middle, right, so the SDL
// value can't simply be reduced by one. Other buttons give -1.
int MouseButtonIndex(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
    auto fail = [&](std::string what) -> std::unique_ptr<Window> {
        if (error) *error = std::move(what);
        return nullptr;
    };
    // Touches arrive as touches only; the mouse is its own pointer.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A driver named in the environment wins over the choices below; a variable that is set but
    // empty counts as unset.
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    const bool explicitDriver = forced && *forced;
    if (!explicitDriver) {
        const bool x11 = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
        const bool wayland = std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY");
        if (!x11 && !wayland) {
            // Nothing has been initialised yet, so this exit has nothing to undo.
            if (!o.allowOffscreen) return fail("no display: DISPLAY and WAYLAND_DISPLAY are not set");
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        } else if (!wayland) {
            // With DISPLAY alone X11 is requested outright. When WAYLAND_DISPLAY is set, no hint
            // is given and SDL chooses.
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("no display: ") + SDL_GetError());
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL can still settle on a driver that shows nothing. Unless the caller or the environment
    // asked for that, it counts as having no display.
    if (!explicitDriver && !o.allowOffscreen && (driver == "offscreen" || driver == "dummy")) {
        // No Window exists yet whose destructor would do this, so the subsystems are released by
        // hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("no display (only SDL's " + driver + " driver is available)");
    }
    // The attributes must be set before the window is created: the depth, stencil and
    // double-buffer settings help choose its pixel format, and the version and profile are read
    // when the context is made.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // High DPI lets the drawable have more pixels than the window has units, which is why both
    // sizes are tracked.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // The constructor is private, so make_unique can't reach it. From here on the Window owns the
    // cleanup, including the video subsystem, and the error paths below just reset it.
    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::make_unique<Impl>();
    w->impl_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                        o.height, flags);
    if (!w->impl_->window) {
        // The message is copied before the reset, because the SDL calls in the destructor could
        // replace the stored error.
        std::string why = std::string("cannot open a window: ") + SDL_GetError();
        w.reset();
        return fail(why);
    }
    w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    if (!w->impl_->context) {
        std::string why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        w.reset();
        return fail(why);
    }
    SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
    // Controllers are optional: without the subsystem the game plays by keyboard, mouse and touch.
    w->impl_->padsReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Adaptive sync (-1) is tried first, then plain sync (1). vsync_ is true if either is
    // accepted, and stays false when both are refused or vsync is off.
    if (o.vsync) w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else SDL_GL_SetSwapInterval(0);
    // Gives Screen a resolution before the first event arrives.
    w->UpdateSize();
    Log::Info("window: " + driver + " video, " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

// Teardown runs in reverse order of creation: controllers before their subsystem, the context
// before its window, and video last. The checks matter because Open also destroys windows that
// were only partly built.
Window::~Window() {
    if (impl_) {
        for (auto& [id, pad] : impl_->pads) SDL_GameControllerClose(pad);
        if (impl_->padsReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (impl_->context) SDL_GL_DeleteContext(impl_->context);
        if (impl_->window) SDL_DestroyWindow(impl_->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

void Window::UpdateSize() {
    SDL_GL_GetDrawableSize(impl_->window, &drawW_, &drawH_);
    SDL_GetWindowSize(impl_->window, &winW_, &winH_);
    // An empty drawable is stored in the members but not passed on, so Screen keeps its last
    // usable resolution.
    if (drawW_ > 0 && drawH_ > 0) Screen::SetResolution(drawW_, drawH_);
}

void Window::Swap() { SDL_GL_SwapWindow(impl_->window); }

void Window::PumpEvents(Runtime& rt) {
    // Converts window units with a top-left origin to drawable pixels with a bottom-left one. With
    // a 1280x720 window and a 2560x1440 drawable, (100, 180) becomes (200, 1080). A window size of
    // zero falls back to a scale of 1 to avoid dividing by zero.
    auto toPixels = [&](int x, int y) {
        const float sx = winW_ > 0 ? (float)drawW_ / winW_ : 1, sy = winH_ > 0 ? (float)drawH_ / winH_ : 1;
        return Vector2(x * sx, drawH_ - y * sy);  // bottom-left origin
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // SDL_QUIT skips the filter, so a listener can't swallow a request to quit. Any other
        // event it claims is dropped entirely, resizes and focus changes included.
        if (eventFilter && e.type != SDL_QUIT && eventFilter(&e)) continue;
        switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // SDL can send both events for one resize. UpdateSize only reads the sizes
                    // again, so running it twice does no harm.
                    case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: rt.NotifyFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Key and button releases may go to another window once focus is lost,
                        // which would leave them held down here.
                        InputInjector::ReleaseAll();
                        rt.NotifyFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // The flag pairs the notifications: one pause per minimise, and a resume
                        // only after a pause. The runtime hears of the pause before the
                        // application is suspended, and the restore below reverses that order.
                        if (!minimised_) {
                            minimised_ = true;
                            rt.NotifyPause(true);
                            Application::SetSuspended(true);
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    // A minimised window can come back maximised, so both events end the pause.
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        if (minimised_) {
                            minimised_ = false;
                            Application::SetSuspended(false);
                            rt.NotifyPause(false);
                        }
                        UpdateSize();
                        break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is dropped: a held key gives one press and one release.
                if (!e.key.repeat)
                    if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) InputInjector::Key(k, e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) InputInjector::MouseMove(toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID) {
                    // The position goes first so that the click lands where the pointer is now,
                    // even if no motion event came before it.
                    InputInjector::MouseMove(toPixels(e.button.x, e.button.y));
                    InputInjector::MouseButton(MouseButtonIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            case SDL_MOUSEWHEEL: InputInjector::MouseScroll({(float)e.wheel.x, (float)e.wheel.y}); break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions from 0 to 1 with y pointing down, so
                // they scale directly by the drawable size. In a 1440-pixel-high drawable, y =
                // 0.25 becomes 1080 from the bottom.
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                InputInjector::TouchEvent((long)e.tfinger.fingerId, phase,
                                          {e.tfinger.x * drawW_, (1 - e.tfinger.y) * drawH_});
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // When a device is added, `which` is a device index; in the removal event and in
                // input events it is an instance id. The list therefore stores the id read from
                // the opened pad. A pad that fails to open is ignored.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    bool known = false;
                    for (const auto& p : impl_->pads) known = known || p.first == id;
                    // SDL counts repeated opens of the same controller, so closing here only gives
                    // back the extra reference.
                    if (known) SDL_GameControllerClose(pad);
                    else impl_->pads.emplace_back(id, pad);
                    InputInjector::GamepadConnected(true);
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (auto it = impl_->pads.begin(); it != impl_->pads.end(); ++it)
                    if (it->first == e.cdevice.which) {
                        // Must be read before the erase, which invalidates the iterator.
                        const bool wasFirst = it == impl_->pads.begin();
                        SDL_GameControllerClose(it->second);
                        impl_->pads.erase(it);
                        // The sticks and buttons of the one that left let go.
                        if (wasFirst) InputInjector::GamepadConnected(false);
                        // If the first pad left, the next in the list is now at the front and
                        // takes over.
                        if (!impl_->pads.empty()) InputInjector::GamepadConnected(true);
                        // Leaves the search loop, since `it` can't be advanced after the erase.
                        break;
                    }
                break;
            case SDL_CONTROLLERAXISMOTION: {
                if (impl_->pads.empty() || impl_->pads.front().first != e.caxis.which) break;
                // Sticks span about -1 to 1 and triggers 0 to 1: a raw value of 16384 gives about
                // 0.5.
                const float v = e.caxis.value / 32767.0f;
                switch (e.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_LEFTX: InputInjector::GamepadAxisValue(GamepadAxis::LeftX, v); break;
                    // SDL's stick y grows downwards; negating it makes up positive.
                    case SDL_CONTROLLER_AXIS_LEFTY: InputInjector::GamepadAxisValue(GamepadAxis::LeftY, -v); break;
                    case SDL_CONTROLLER_AXIS_RIGHTX: InputInjector::GamepadAxisValue(GamepadAxis::RightX, v); break;
                    case SDL_CONTROLLER_AXIS_RIGHTY: InputInjector::GamepadAxisValue(GamepadAxis::RightY, -v); break;
                    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: InputInjector::GamepadAxisValue(GamepadAxis::LeftTrigger, v); break;
                    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: InputInjector::GamepadAxisValue(GamepadAxis::RightTrigger, v); break;
                    default: break;
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                if (impl_->pads.empty() || impl_->pads.front().first != e.cbutton.which) break;
                bool known = false;
                const GamepadButton b = MapPadButton(e.cbutton.button, known);
                if (known) InputInjector::GamepadButtonState(b, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            default: break;
        }
    }
}

}  // namespace vorn
