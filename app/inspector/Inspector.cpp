/*
 * Draws a debugging overlay with ImGui over the game's picture: an object tree, the selected
 * object's components, and a panel of frame figures, profile and analytics events. Input arrives
 * through the window's event filter, where OnEvent handles F1 and feeds ImGui while the overlay is
 * open. SetOpen creates the ImGui context at the first opening and switches the profiler along
 * with the overlay; the context then lives until the destructor. Frame returns at once while
 * closed, and otherwise builds and draws all panels in one call, so the OpenGL context must be
 * current. The selection ties the panels together: a click in the tree sets it and the object
 * panel reads it.
 */
#include "app/inspector/Inspector.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "app/inspector/FieldEditor.h"
#include "app/inspector/InspectorInput.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Layers.h"
#include "engine/core/Profiler.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Font.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"
#include "sdk/analytics/AnalyticsSdk.h"

namespace vorn {
namespace {

// Times Frame itself, so the inspector's own cost appears in the profile it shows.
const ProfileSection kProfInspector("Inspector");

// Length of the graph's ring buffer: 240 frames are four seconds at 60 frames per second.
constexpr int kGraphFrames = 240;
constexpr int kShownEvents = 40;
// Bounds the rows built per frame for a filter, as each match also walks up its parents in PathOf.
constexpr int kFilterMatches = 400;

// The game's screen palette: deep navy panels, white text, one accent per role.
ImVec4 Hex(uint32_t rgb, float a = 1) {
    // Takes 0xRRGGBB: 0x3CC46B gives 60, 196 and 107, or about 0.24, 0.77 and 0.42.
    return ImVec4(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a);
}
const ImVec4 kNavy = Hex(0x233152);
const ImVec4 kGreen = Hex(0x3CC46B);
const ImVec4 kPurple = Hex(0x8E5CF7);
const ImVec4 kGrey = Hex(0x9AA3B2);
const ImVec4 kGold = Hex(0xF2B233);
const ImVec4 kRed = Hex(0xE8483B);

// Paddings and spacings are multiples of the font size, so UseFontFor applies the style again
// whenever the size changes. At 22 px the window padding is 15.4 by 13.2.
void ApplyStyle(float fontPx) {
    ImGuiStyle& s = ImGui::GetStyle();
    ImGui::StyleColorsDark(&s);
    s.WindowRounding = 10;
    s.ChildRounding = 6;
    s.FrameRounding = 5;
    s.PopupRounding = 6;
    s.GrabRounding = 4;
    s.TabRounding = 5;
    s.ScrollbarRounding = 6;
    s.WindowBorderSize = 0;
    s.WindowPadding = ImVec2(fontPx * 0.7f, fontPx * 0.6f);
    s.FramePadding = ImVec2(fontPx * 0.4f, fontPx * 0.2f);
    s.ItemSpacing = ImVec2(fontPx * 0.5f, fontPx * 0.3f);
    s.IndentSpacing = fontPx * 1.1f;
    ImVec4* c = s.Colors;
    const ImVec4 navy = kNavy;
    c[ImGuiCol_Text] = ImVec4(1, 1, 1, 1);
    c[ImGuiCol_TextDisabled] = kGrey;
    // The panels stay slightly transparent, so the game remains faintly visible behind them.
    c[ImGuiCol_WindowBg] = ImVec4(navy.x, navy.y, navy.z, 0.92f);
    c[ImGuiCol_PopupBg] = ImVec4(navy.x * 0.8f, navy.y * 0.8f, navy.z * 0.8f, 0.97f);
    c[ImGuiCol_TitleBg] = c[ImGuiCol_TitleBgCollapsed] = ImVec4(0.09f, 0.13f, 0.23f, 0.95f);
    c[ImGuiCol_TitleBgActive] = ImVec4(0.12f, 0.17f, 0.30f, 0.97f);
    c[ImGuiCol_FrameBg] = ImVec4(0.08f, 0.11f, 0.20f, 0.85f);
    c[ImGuiCol_FrameBgHovered] = ImVec4(0.20f, 0.27f, 0.43f, 0.9f);
    c[ImGuiCol_FrameBgActive] = ImVec4(0.24f, 0.32f, 0.50f, 1);
    c[ImGuiCol_Header] = ImVec4(kGreen.x, kGreen.y, kGreen.z, 0.45f);
    c[ImGuiCol_HeaderHovered] = ImVec4(kGreen.x, kGreen.y, kGreen.z, 0.30f);
    c[ImGuiCol_HeaderActive] = ImVec4(kGreen.x, kGreen.y, kGreen.z, 0.60f);
    c[ImGuiCol_Button] = ImVec4(kGrey.x, kGrey.y, kGrey.z, 0.30f);
    c[ImGuiCol_ButtonHovered] = ImVec4(kGrey.x, kGrey.y, kGrey.z, 0.50f);
    c[ImGuiCol_ButtonActive] = ImVec4(kGrey.x, kGrey.y, kGrey.z, 0.70f);
    c[ImGuiCol_CheckMark] = kGreen;
    c[ImGuiCol_SliderGrab] = c[ImGuiCol_SliderGrabActive] = kGreen;
    c[ImGuiCol_Tab] = ImVec4(0.09f, 0.13f, 0.23f, 1);
    c[ImGuiCol_TabHovered] = ImVec4(kPurple.x, kPurple.y, kPurple.z, 0.6f);
    c[ImGuiCol_TabActive] = ImVec4(kPurple.x, kPurple.y, kPurple.z, 0.85f);
    c[ImGuiCol_TabUnfocusedActive] = ImVec4(kPurple.x, kPurple.y, kPurple.z, 0.6f);
    c[ImGuiCol_PlotLines] = kGold;
    c[ImGuiCol_PlotLinesHovered] = kGreen;
    c[ImGuiCol_PlotHistogram] = kGold;
    c[ImGuiCol_TableHeaderBg] = ImVec4(0.09f, 0.13f, 0.23f, 1);
    c[ImGuiCol_TableRowBgAlt] = ImVec4(1, 1, 1, 0.04f);
    c[ImGuiCol_Separator] = ImVec4(kGrey.x, kGrey.y, kGrey.z, 0.35f);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0.15f);
}

bool ContainsNoCase(const std::string& hay, const std::string& needle) {
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
        // The casts matter for bytes above 127: where char is signed they are negative, and
        // passing such a value to std::tolower is undefined.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != hay.end();
}

std::string PathOf(const GameObject* go) {
    std::string path = go->name();
    // Goes from the parent up to the root, putting each name in front: an Icon under Panel under
    // Hud becomes "Hud/Panel/Icon".
    for (Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
    return path;
}

std::string ParameterText(const sdk::AnalyticsParameter& p) {
    using K = sdk::AnalyticsParameter::Kind;
    // Only numbers pass through this buffer; text is joined as a string and keeps its full length.
    // Doubles keep three significant digits, so 0.12345 reads 0.123.
    char buf[64];
    switch (p.kind) {
        case K::Integer: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(p.integer)); return p.name + "=" + buf;
        case K::Double: std::snprintf(buf, sizeof buf, "%.3g", p.number); return p.name + "=" + buf;
        case K::Text: return p.name + "=" + p.text;
    }
    return p.name;
}

}  // namespace

// Made by the first opening or by an earlier Select, so it can exist without an ImGui context.
// Code that needs the context has to test both. Selection and filter survive closing.
struct Inspector::Impl {
    ImGuiContext* context = nullptr;
    InspectorInput input;
    // Whether the OpenGL back end started; while false, Frame draws nothing.
    bool glReady = false;
    // Above zero once a frame was begun, which tells UseFontFor that a font texture already
    // exists.
    long framesDrawn = 0;
    int lastW = 0, lastH = 0;  // the display the panels were placed for
    // Zero until a font is loaded. The computed size is never below 14, so the first UseFontFor
    // call cannot return early.
    float fontPx = 0;
    // May hold nothing; Frame asks for the pointer anew each time instead of keeping a raw one.
    Ref<GameObject> selected;
    std::string filter;
    // Reason of the last refused edit. It stays on show until a later edit is accepted or refused.
    std::string error;
    // Frame figures, kept only while open.
    std::array<float, kGraphFrames> workMs{};
    // The slot written next, which is also the oldest sample once the ring is full.
    int graphCursor = 0;
    int graphFilled = 0;
    // Smoothed seconds between frames; 0 means no sample yet.
    double intervalAverage = 0;
    // Widget rectangles by key, such as "filter" or "object:" plus an instance id, filled only
    // while recordWidgets is set.
    std::unordered_map<std::string, Rect> rects;
    // Factors from drawable pixels to window units, which differ on high-density displays.
    float toWindowX = 1, toWindowY = 1;

    // Text at least 22 px on a 1080-pixel-high screen, in proportion below and above.
    void UseFontFor(int drawableHeight) {
        // A height of 1080 gives 22, 720 gives 15 (14.67 rounded), and 2160 would give 44 but is
        // held at 30.
        const float px = std::clamp(std::round(drawableHeight * 22.0f / 1080.0f), 14.0f, 30.0f);
        // Frame calls this on every draw, so the atlas is rebuilt only when the rounded size
        // changes. The call has to come before ImGui::NewFrame, because ImGui locks the atlas from
        // there until the frame is rendered.
        if (px == fontPx) return;
        ImGuiIO& io = ImGui::GetIO();
        // The old font has to go first, since ImGui uses the atlas's first font by default.
        io.Fonts->Clear();
        const std::string path = Font::FilePath("DejaVuSans", false, false);
        std::error_code ec;
        // The error_code overload reports a failed lookup as false instead of throwing; ImGui's
        // built-in font then takes over.
        if (!path.empty() && std::filesystem::exists(path, ec)) {
            ImFontConfig cfg;
            cfg.OversampleH = 2;
            io.Fonts->AddFontFromFileTTF(path.c_str(), px, &cfg);
        } else {
            ImFontConfig cfg;
            cfg.SizePixels = px;
            io.Fonts->AddFontDefault(&cfg);
        }
        // Before the first frame the back end makes the font texture itself.
        if (glReady && framesDrawn > 0) {
            // The existing texture still holds the old glyphs, while text would be laid out with
            // the new atlas's coordinates.
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
        }
        ApplyStyle(px);
        fontPx = px;
    }

    // Reads the item submitted last, so it must directly follow the widget it records. With a
    // 1920-pixel drawable in a 960-unit window the factor is 0.5, and x = 200 is stored as 100.
    void Remember(const std::string& key) {
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        rects[key] = Rect{a.x * toWindowX, a.y * toWindowY, b.x * toWindowX, b.y * toWindowY};
    }
};

Inspector::Inspector(Window* window) : window_(window) {
    // The filter captures `this`, so the object must stay at its address, and the destructor has
    // to take the filter off again.
    if (window_) window_->eventFilter = [this](const void* e) { return OnEvent(e); };
}

Inspector::~Inspector() {
    // Assumes that the window still exists, so the inspector has to be destroyed before it.
    if (window_) window_->eventFilter = nullptr;
    if (impl_ && impl_->context) {
        ImGui::SetCurrentContext(impl_->context);
        // The back end keeps its data in the ImGui context and deletes OpenGL objects here, so it
        // shuts down before the context is destroyed and while OpenGL is still current.
        if (impl_->glReady) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(impl_->context);
    }
    if (open_) Profiler::SetEnabled(false);
}

std::unique_ptr<Inspector> Inspector::Attach(Window& window, const GlRenderer* scene, const UiRenderer* ui) {
    auto inspector = std::make_unique<Inspector>(&window);
    // Both renderers are captured as plain pointers and must outlive the inspector. Either may be
    // null and then counts as zero draw calls.
    inspector->drawCalls = [scene, ui] { return (scene ? scene->drawCalls() : 0) + (ui ? ui->drawCalls() : 0); };
    return inspector;
}

// Asking for the present state does nothing, so opening twice does not restart the graph.
void Inspector::SetOpen(bool open) {
    if (open == open_) return;
    if (open && !window_) return;  // nothing to draw into
    open_ = open;
    if (open) Open();
    else if (impl_ && impl_->context) {
        ImGui::SetCurrentContext(impl_->context);
        // While closed, OnEvent returns before feeding ImGui, so a key or button let go during
        // that time would never be reported to it.
        impl_->input.Release(ImGui::GetIO());
    }
    Profiler::SetEnabled(open);
}

void Inspector::Open() {
    if (!impl_) impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    // Each opening starts the graph and the average anew, so that frames from before and after the
    // closed time are not joined. The context and the font are reused.
    m.graphFilled = 0;
    m.graphCursor = 0;
    m.intervalAverage = 0;
    if (!m.context) {
        IMGUI_CHECKVERSION();
        m.context = ImGui::CreateContext();
        ImGui::SetCurrentContext(m.context);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // windows start where the code puts them; nothing written to disk
        io.LogFilename = nullptr;
        m.input.Setup(io);
        // Needs a current OpenGL context that accepts GLSL 3.30 shaders. A failure is only noted
        // in glReady; the overlay then counts as open but draws nothing.
        m.glReady = ImGui_ImplOpenGL3_Init("#version 330 core");
    }
    ImGui::SetCurrentContext(m.context);
    m.UseFontFor(window_->drawableHeight());
}

GameObject* Inspector::selection() const { return impl_ ? impl_->selected.get() : nullptr; }

// Works before the first opening: it makes an Impl without a context, which Open completes later.
void Inspector::Select(GameObject* go) {
    if (!impl_) impl_ = std::make_unique<Impl>();
    impl_->selected = go;
}

// Answers from the last frame that recorded widgets, in window units, and still does so after
// closing. When the key is unknown, `out` is left untouched.
bool Inspector::WidgetRect(std::string_view key, Rect& out) const {
    if (!impl_) return false;
    auto it = impl_->rects.find(std::string(key));
    if (it == impl_->rects.end()) return false;
    out = it->second;
    return true;
}

const std::string& Inspector::lastError() const {
    // The function returns a reference, so it needs a lasting empty string for the time before an
    // Impl exists.
    static const std::string none;
    return impl_ ? impl_->error : none;
}

// Returns true to keep an event from the game and false to let it through.
bool Inspector::OnEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_F1) {
        // Key repeats are ignored, or holding F1 would keep toggling the overlay. The release is
        // taken as well, so the game does not see a key-up without its key-down.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) SetOpen(!open_);
        return true;  // F1 is the inspector's, open or closed
    }
    if (!open_ || !impl_ || !impl_->context) return false;
    ImGui::SetCurrentContext(impl_->context);
    ImGuiIO& io = ImGui::GetIO();
    // After the focus is lost, releases may go to another window, so held input is let go here.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) impl_->input.Release(io);
    // SDL reports the pointer in window units while the panels are laid out in drawable pixels:
    // 1920 pixels over 960 units scale by 2. A window without size falls back to 1.
    const float sx = window_->windowWidth() > 0 ? (float)window_->drawableWidth() / window_->windowWidth() : 1;
    const float sy = window_->windowHeight() > 0 ? (float)window_->drawableHeight() / window_->windowHeight() : 1;
    if (!impl_->input.Feed(e, io, sx, sy)) return false;
    // ImGui works out its capture flags in NewFrame, so these answers reflect the last drawn
    // frame.
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            // Motion always reaches the game too: it follows the pointer over its own part.
            return e.type != SDL_MOUSEMOTION && io.WantCaptureMouse;
        case SDL_KEYDOWN:
        // Only presses are taken. Releases always pass, so a key that went down before a text
        // field got the focus does not stay held in the game.
        case SDL_KEYUP: return io.WantCaptureKeyboard && e.type == SDL_KEYDOWN;
        case SDL_TEXTINPUT: return io.WantTextInput;
        default: return false;
    }
}

void Inspector::Frame(double realDelta) {
    if (!open_) [[likely]]
        return;
    ProfileScope timed(kProfInspector);
    // SetOpen runs Open whenever it sets open_, so impl_ and its context exist from here on.
    Impl& m = *impl_;
    ImGui::SetCurrentContext(m.context);
    ImGuiIO& io = ImGui::GetIO();
    const int dw = window_->drawableWidth(), dh = window_->drawableHeight();
    // A window without pixels or a failed back end leaves before NewFrame, which keeps every
    // NewFrame paired with a Render.
    if (dw <= 0 || dh <= 0 || !m.glReady) return;
    io.DisplaySize = ImVec2((float)dw, (float)dh);
    // The display size is already in drawable pixels, so no further scaling applies.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui requires a positive time step; a frame of zero length is passed as 1/60 second.
    io.DeltaTime = realDelta > 1e-5 ? static_cast<float>(realDelta) : 1.0f / 60.0f;
    // The inverse of the scale in OnEvent, used by Remember to turn panel pixels back into window
    // units.
    m.toWindowX = window_->windowWidth() > 0 ? (float)window_->windowWidth() / dw : 1;
    m.toWindowY = window_->windowHeight() > 0 ? (float)window_->windowHeight() / dh : 1;
    // Without this, widgets no longer drawn would keep their old rectangles.
    if (recordWidgets) m.rects.clear();

    // Work of the frame: the outermost sections (events, the game's frame, the swap, this).
    double work = 0;
    // Nested sections are part of their outer one's time, so only depth 0 is added: an outer
    // section of 10 ms with 6 ms inside counts 10, not 16.
    for (int i = 0; i < Profiler::sectionCount(); ++i)
        if (Profiler::Stats(i).depth == 0 && Profiler::Stats(i).lastCalls > 0) work += Profiler::Stats(i).lastMs;
    // No sample is taken until the profiler has counted more than one frame.
    if (Profiler::frames() > 1) {
        m.workMs[m.graphCursor] = static_cast<float>(work);
        m.graphCursor = (m.graphCursor + 1) % kGraphFrames;
        m.graphFilled = std::min(m.graphFilled + 1, kGraphFrames);
        // The first sample sets the average, and each later one moves it by 5 % of the difference:
        // from 16 ms, a frame of 36 ms leads to 17 ms.
        m.intervalAverage = m.intervalAverage == 0 ? realDelta : m.intervalAverage + (realDelta - m.intervalAverage) * 0.05;
    }

    m.UseFontFor(dh);
    // Panels go to their places at the first opening and when the window changes size; in between
    // they stay where the user moved them.
    const ImGuiCond place = dw != m.lastW || dh != m.lastH ? ImGuiCond_Always : ImGuiCond_Once;
    // These start at 0 and so differ from a real display size, which makes the first frame place
    // the panels.
    m.lastW = dw;
    m.lastH = dh;
    // The back end goes first, as its first call creates the shaders and the font texture.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    m.input.AfterNewFrame(io);
    ++m.framesDrawn;
    const float pad = std::round(m.fontPx * 0.5f);
    // The width is a share of the display, held between 16 and 30 font sizes. With 1920 pixels and
    // a 22 px font it is 499, within 352 to 660.
    const float sideW = std::round(std::clamp(dw * 0.26f, m.fontPx * 16, m.fontPx * 30));
    // Null when no game runs; the tree and the object count below handle that.
    Runtime* rt = Runtime::TryCurrent();

    // ---- object tree --------------------------------------------------------------------
    ImGui::SetNextWindowPos(ImVec2(pad, pad), place);
    ImGui::SetNextWindowSize(ImVec2(sideW, dh - 2 * pad), place);
    if (ImGui::Begin("Objects", nullptr, ImGuiWindowFlags_NoCollapse)) {
        ImGui::SetNextItemWidth(-FLT_MIN);
        ImGui::InputTextWithHint("##filter", "Find by name", &m.filter);
        if (recordWidgets) m.Remember("filter");
        ImGui::Separator();
        ImGui::BeginChild("tree");
        // Draws one line of the tree. True tells the caller to draw the children and then call
        // TreePop; leaves push nothing onto ImGui's tree stack, so they return false and must not
        // be popped.
        auto row = [&](GameObject* go, const char* label, bool leaf) {
            ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick |
                                       ImGuiTreeNodeFlags_SpanAvailWidth;
            if (leaf) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
            if (m.selected.get() == go) flags |= ImGuiTreeNodeFlags_Selected;
            const bool dim = !go->activeInHierarchy();
            if (dim) ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
            // The instance id, not the label, identifies the node, so objects of the same name
            // open and close separately and a rename does not fold one.
            const bool opened = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(go->GetInstanceID())),
                                                  flags, "%s", label);
            if (dim) ImGui::PopStyleColor();
            // A click on the arrow only opens or folds the node; a click elsewhere on the line
            // selects the object.
            if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) m.selected = go;
            if (recordWidgets) m.Remember("object:" + std::to_string(go->GetInstanceID()));
            return opened && !leaf;
        };
        if (!rt) {
            ImGui::TextDisabled("no game running");
        } else if (!m.filter.empty()) {
            int shown = 0;
            // With a filter the tree becomes a flat list of full paths, since a match may lie
            // under parents that do not match. Templates and objects about to be destroyed are
            // left out.
            for (const auto& owned : rt->allObjects()) {
                GameObject* go = owned.get();
                if (!go || go->isTemplate() || go->IsDestroyRequested() || !ContainsNoCase(go->name(), m.filter)) continue;
                // The count goes up before the test, so 400 rows are drawn and match 401 prints
                // the note and ends the search.
                if (++shown > kFilterMatches) {
                    ImGui::TextDisabled("more than %d matches", kFilterMatches);
                    break;
                }
                row(go, PathOf(go).c_str(), true);
            }
            if (shown == 0) ImGui::TextDisabled("nothing named like that");
        } else {
            // A lambda cannot call itself by name, so it receives itself as `self`. Only opened
            // nodes go deeper, which keeps folded branches free of cost.
            auto node = [&](auto& self, GameObject* go) -> void {
                const auto& kids = go->transform()->children();
                if (row(go, go->name().c_str(), kids.empty())) {
                    for (Transform* child : kids) self(self, child->gameObject());
                    ImGui::TreePop();
                }
            };
            for (Scene* scene : rt->loadedScenes()) {
                const auto& roots = scene->GetRootGameObjects();
                // Empty scenes are hidden, except the active one, which stays visible as a
                // landmark.
                if (roots.empty() && scene != rt->activeScene()) continue;
                ImGui::PushStyleColor(ImGuiCol_Text, scene->isPersistent() ? kPurple : kGold);
                const ImGuiTreeNodeFlags open0 = scene == rt->activeScene() ? ImGuiTreeNodeFlags_DefaultOpen : 0;
                // The scene's address serves as node id, so the changing object count in the label
                // does not reset the open state.
                const bool open = ImGui::TreeNodeEx(scene, open0 | ImGuiTreeNodeFlags_SpanAvailWidth,
                                                    "%s%s  (%zu)", scene->name().c_str(),
                                                    scene->isPersistent() ? " - persistent" : "", roots.size());
                ImGui::PopStyleColor();
                if (open) {
                    for (GameObject* go : roots)
                        if (go) node(node, go);
                    ImGui::TreePop();
                }
            }
        }
        ImGui::EndChild();
    }
    // ImGui wants End after every Begin, even one that returned false; the table, tab and tree
    // calls want theirs only after true.
    ImGui::End();

    // ---- selected object ----------------------------------------------------------------
    const float rightX = dw - sideW - pad;
    // The three gaps are above, between and below the two right-hand panels. With a height of 1080
    // and a pad of 11 this panel is 524 high; the lower one starts at 546 and is 523 high, ending
    // 11 above the edge.
    const float objectH = std::round((dh - 3 * pad) * 0.5f);
    ImGui::SetNextWindowPos(ImVec2(rightX, pad), place);
    ImGui::SetNextWindowSize(ImVec2(sideW, objectH), place);
    if (ImGui::Begin("Object", nullptr, ImGuiWindowFlags_NoCollapse)) {
        GameObject* go = m.selected.get();
        if (!go) {
            ImGui::TextDisabled("Select an object in the tree.");
        } else {
            // This is the object's own flag, while the tree greys by the whole hierarchy, so a
            // ticked object can still be grey under an inactive parent.
            bool active = go->activeSelf();
            if (ImGui::Checkbox("##active", &active)) go->SetActive(active);
            ImGui::SameLine();
            ImGui::PushStyleColor(ImGuiCol_Text, kGold);
            ImGui::TextUnformatted(go->name().c_str());
            ImGui::PopStyleColor();
            const std::string layer = Layers::LayerToName(go->layer());
            // A layer without a name shows its number. The temporary string behind c_str() lives
            // until the call ends.
            ImGui::TextDisabled("%s  |  tag %s  |  layer %s", go->scene() ? go->scene()->name().c_str() : "-",
                                go->tag().empty() ? "-" : go->tag().c_str(),
                                layer.empty() ? std::to_string(go->layer()).c_str() : layer.c_str());
            ImGui::Separator();
            Transform* t = go->transform();
            if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen) &&
                ImGui::BeginTable("transform", 2, ImGuiTableFlags_SizingStretchProp)) {
                // The setter runs only in a frame where the drag changed a number, so merely
                // showing the table never writes to the transform.
                auto vec = [&](const char* name, Vector3 v, auto set, float speed) {
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    ImGui::TextUnformatted(name);
                    ImGui::TableNextColumn();
                    ImGui::SetNextItemWidth(-FLT_MIN);
                    float f[3] = {v.x, v.y, v.z};
                    ImGui::PushID(name);
                    if (ImGui::DragFloat3("##v", f, speed)) set(Vector3(f[0], f[1], f[2]));
                    ImGui::PopID();
                };
                ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthStretch, 0.38f);
                ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch, 0.62f);
                vec("position", t->localPosition(), [t](const Vector3& v) { t->SetLocalPosition(v); }, 0.05f);
                vec("rotation", t->localEulerAngles(), [t](const Vector3& v) { t->SetLocalEulerAngles(v); }, 0.5f);
                vec("scale", t->localScale(), [t](const Vector3& v) { t->SetLocalScale(v); }, 0.01f);
                ImGui::EndTable();
            }
            for (const auto& owned : go->components()) {
                Component* c = owned.get();
                if (!c) continue;
                const TypeInfo& type = c->type();
                // The Transform has its own table above, so it is listed again only if it
                // registers fields of its own.
                if (c == t && type.fields.empty()) continue;
                // Two components of the same type on one object would otherwise share widget ids.
                ImGui::PushID(c);
                auto* behaviour = dynamic_cast<Behaviour*>(c);
                // Lets the checkbox placed on top of the header receive its own clicks.
                const bool open = ImGui::CollapsingHeader(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen |
                                                                                 ImGuiTreeNodeFlags_AllowItemOverlap);
                if (behaviour) {
                    // Puts the box at the right edge, one frame height in, which is the width of a
                    // checkbox.
                    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - ImGui::GetFrameHeight());
                    bool on = behaviour->enabled();
                    if (ImGui::Checkbox("##enabled", &on)) behaviour->SetEnabled(on);
                    if (recordWidgets) m.Remember("enabled:" + std::to_string(c->GetInstanceID()));
                }
                if (open && !type.fields.empty() &&
                    ImGui::BeginTable("fields", 2, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
                    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthStretch, 0.38f);
                    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch, 0.62f);
                    for (const FieldInfo& f : type.fields) {
                        if (behaviour && f.name == "enabled") continue;  // the header's box, through SetEnabled
                        ImGui::TableNextRow();
                        ImGui::TableNextColumn();
                        ImGui::TextUnformatted(f.name.c_str());
                        ImGui::TableNextColumn();
                        // A fresh string for each field, because Edit leaves it untouched unless
                        // the reader refuses.
                        std::string err;
                        // An accepted edit removes the old message and a refused one replaces it
                        // below. A field that is only drawn does neither, so the message survives
                        // the following frames.
                        if (FieldEditor::Edit(c, f, err)) m.error.clear();
                        if (recordWidgets) m.Remember("field:" + std::to_string(c->GetInstanceID()) + ":" + f.name);
                        if (!err.empty()) m.error = err;
                    }
                    ImGui::EndTable();
                }
                ImGui::PopID();
            }
            if (!m.error.empty()) {
                ImGui::PushStyleColor(ImGuiCol_Text, kRed);
                ImGui::TextWrapped("%s", m.error.c_str());
                ImGui::PopStyleColor();
            }
        }
    }
    ImGui::End();

    // ---- frame: graph, counters, profile, analytics -------------------------------------
    ImGui::SetNextWindowPos(ImVec2(rightX, 2 * pad + objectH), place);
    ImGui::SetNextWindowSize(ImVec2(sideW, dh - 3 * pad - objectH), place);
    if (ImGui::Begin("Frame", nullptr, ImGuiWindowFlags_NoCollapse)) {
        // A missing average gives 0 instead of a division by zero.
        const double fps = m.intervalAverage > 0 ? 1.0 / m.intervalAverage : 0;
        ImGui::Text("%.2f ms work", work);
        ImGui::SameLine();
        ImGui::TextDisabled(" |  %.0f fps", fps);
        float peak = 0;
        std::array<float, kGraphFrames> ordered{};
        const int n = m.graphFilled;
        for (int i = 0; i < n; ++i) {
            // Unrolls the ring so the oldest sample comes first. With a full ring and the cursor
            // at 10, i = 0 gives 10 - 240 + 240 = 10, the oldest slot; without the added length
            // the index would be -230.
            ordered[i] = m.workMs[(m.graphCursor - n + i + kGraphFrames) % kGraphFrames];
            peak = std::max(peak, ordered[i]);
        }
        // The scale never drops below 20 ms, so the 16.6 ms line always fits in the graph. A peak
        // of 40 ms raises it to 46.
        const float top = std::max(20.0f, peak * 1.15f);
        char overlay[48];
        std::snprintf(overlay, sizeof overlay, "peak %.1f ms", peak);
        // An empty graph still passes one value, the zero from the cleared array.
        ImGui::PlotLines("##frame", ordered.data(), std::max(n, 1), 0, overlay, 0, top,
                         ImVec2(ImGui::GetContentRegionAvail().x, std::round(m.fontPx * 3.5f)));
        {
            // The 60 Hz budget as a line across the graph.
            const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            // Screen y grows downwards, so the height is taken off the bottom edge: with a top of
            // 20 the line sits at 83 % of the height, with 46 at about 36 %.
            const float y = b.y - (b.y - a.y) * (16.6f / top);
            ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, y), ImVec2(b.x, y), ImGui::GetColorU32(kGreen), 1.5f);
        }
        if (ImGui::BeginTable("counters", 4, ImGuiTableFlags_SizingStretchSame)) {
            auto cell = [](const char* name, const std::string& value) {
                ImGui::TableNextColumn();
                ImGui::TextDisabled("%s", name);
                ImGui::TextUnformatted(value.c_str());
            };
            int objects = 0;
            if (rt)
                for (const auto& o : rt->allObjects()) objects += o && !o->isTemplate() ? 1 : 0;
            const PhysicsWorld* physics = PhysicsWorld::TryCurrent();
            const NavWorld* nav = NavWorld::TryCurrent();
            ImGui::TableNextRow();
            // An inspector built without Attach may have no counter function, which shows as 0.
            cell("draw calls", std::to_string(drawCalls ? drawCalls() : 0));
            cell("objects", std::to_string(objects));
            cell("bodies", physics ? std::to_string(physics->colliderCount()) + " / " + std::to_string(physics->rigidbodyCount())
                                   : "0");
            cell("agents", std::to_string(nav ? nav->agents().size() : 0));
            ImGui::EndTable();
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("bodies: colliders / rigid bodies");
        if (ImGui::BeginTabBar("tabs")) {
            // The result is kept so that Remember still reads the tab itself; drawing the contents
            // first would make another item the last one.
            const bool profileTab = ImGui::BeginTabItem("Profile");
            if (recordWidgets) m.Remember("tab:Profile");
            if (profileTab) {
                if (ImGui::BeginTable("sections", 4,
                                      ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchProp)) {
                    ImGui::TableSetupScrollFreeze(0, 1);
                    ImGui::TableSetupColumn("section", ImGuiTableColumnFlags_WidthStretch, 0.46f);
                    ImGui::TableSetupColumn("ms", ImGuiTableColumnFlags_WidthStretch, 0.18f);
                    ImGui::TableSetupColumn("avg", ImGuiTableColumnFlags_WidthStretch, 0.18f);
                    ImGui::TableSetupColumn("peak", ImGuiTableColumnFlags_WidthStretch, 0.18f);
                    ImGui::TableHeadersRow();
                    // In frame order: as first entered in the last frame, the rest after.
                    std::array<int, Profiler::kMaxSections> rows{};
                    const int count = Profiler::sectionCount();
                    for (int i = 0; i < count; ++i) rows[i] = i;
                    // An order of 0 marks a section not entered in the last frame; it is treated
                    // as the largest value and goes to the end. Orders {0, 2, 1} give the rows 2,
                    // 1, 0, and equal ones keep their index order.
                    std::stable_sort(rows.begin(), rows.begin() + count, [](int a, int b) {
                        const int oa = Profiler::Stats(a).order, ob = Profiler::Stats(b).order;
                        return (oa ? oa : INT32_MAX) < (ob ? ob : INT32_MAX);
                    });
                    for (int r = 0; r < count; ++r) {
                        const ProfileStats& s = Profiler::Stats(rows[r]);
                        if (!s.seen) continue;
                        ImGui::TableNextRow();
                        ImGui::TableNextColumn();
                        // The extra 1 is needed at depth 0, since Indent(0) means the style's
                        // default indent. Unindent below must take off the same amount.
                        ImGui::Indent(s.depth * m.fontPx * 0.8f + 1);
                        // Marks nested sections whose average exceeds a quarter of this frame's
                        // work: above 3 ms when the work is 12 ms. Outermost sections are left out
                        // because they make up that total.
                        const bool heavy = work > 0 && s.depth > 0 && s.averageMs > work * 0.25;
                        if (heavy) ImGui::PushStyleColor(ImGuiCol_Text, kGold);
                        ImGui::TextUnformatted(s.name);
                        if (heavy) ImGui::PopStyleColor();
                        ImGui::Unindent(s.depth * m.fontPx * 0.8f + 1);
                        ImGui::TableNextColumn();
                        ImGui::Text("%.2f", s.lastMs);
                        ImGui::TableNextColumn();
                        ImGui::Text("%.2f", s.averageMs);
                        ImGui::TableNextColumn();
                        ImGui::Text("%.2f", s.peakMs);
                    }
                    ImGui::EndTable();
                }
                ImGui::EndTabItem();
            }
            const bool analyticsTab = ImGui::BeginTabItem("Analytics");
            if (recordWidgets) m.Remember("tab:Analytics");
            if (analyticsTab) {
                const auto& events = sdk::AnalyticsSdk::Events();
                if (events.empty()) ImGui::TextDisabled("no events yet");
                if (ImGui::BeginTable("events", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchProp)) {
                    ImGui::TableSetupScrollFreeze(0, 1);
                    ImGui::TableSetupColumn("time", ImGuiTableColumnFlags_WidthStretch, 0.12f);
                    ImGui::TableSetupColumn("event", ImGuiTableColumnFlags_WidthStretch, 0.32f);
                    ImGui::TableSetupColumn("parameters", ImGuiTableColumnFlags_WidthStretch, 0.56f);
                    ImGui::TableHeadersRow();
                    // With 100 events the list starts at index 60. The comparison comes first
                    // because an unsigned 25 - 40 would wrap round.
                    const size_t first = events.size() > kShownEvents ? events.size() - kShownEvents : 0;
                    // The test compares before it decrements, so the body sees indexes from size -
                    // 1 down to `first`, and the loop ends correctly at 0 although `i` is
                    // unsigned.
                    for (size_t i = events.size(); i-- > first;) {  // newest first
                        const auto& e = events[i];
                        ImGui::TableNextRow();
                        ImGui::TableNextColumn();
                        ImGui::TextDisabled("%.1f", e.time);
                        ImGui::TableNextColumn();
                        ImGui::TextUnformatted(e.name.c_str());
                        ImGui::TableNextColumn();
                        std::string params;
                        for (const auto& p : e.parameters) params += (params.empty() ? "" : ", ") + ParameterText(p);
                        ImGui::TextWrapped("%s", params.c_str());
                    }
                    ImGui::EndTable();
                }
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    ImGui::End();

    // Render closes the frame and builds the draw lists; the OpenGL calls happen only in the next
    // line, over what the framebuffer already holds.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace vorn
