/*
 * Turns JSON commands into injected touches, keys and frames of a running game and answers each in
 * JSON. A line goes through HandleLine and Handle to Dispatch, which picks the branch for its
 * "cmd"; scripts and replays enter at Handle. Injected input takes effect when Step runs the next
 * host frame, so most input commands inject first and step after. Step also sends the held
 * joystick touch and keeps the recorder's frame number current, and once finished_ is set it runs
 * no more frames. The conditions of expect, wait_until and remember all go through Evaluate.
 */
#include "app/driver/Driver.h"

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/driver/Autoplay.h"
#include "app/driver/ObjectPath.h"
#include "app/driver/Recording.h"
#include "engine/core/Core.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIWorld.h"
#include "framework/input/Joystick.h"
#include "framework/input/KeyboardTouch.h"
#include "framework/ui/UIManager.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/remoteconfig/RemoteConfigSdk.h"

namespace vorn {
namespace {

Json Fail(const std::string& error) { return {{"ok", false}, {"error", error}}; }
Json Ok() { return {{"ok", true}}; }

Json Vec(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
Json Vec(const Vector2& v) { return Json::array({v.x, v.y}); }

// A static inside the function is built on first use, so an entry point registered while other
// files' globals are being set up finds the table ready.
std::map<std::string, Driver::StaticFn>& StaticTable() {
    static std::map<std::string, Driver::StaticFn> table;
    return table;
}

// Where a player's finger lands to press this object: the centre of an overlay UI rectangle,
// else the object's position seen by the main camera. False when it is not on screen.
bool ScreenPoint(GameObject* go, Vector2& out) {
    if (auto* rt = go->GetComponent<RectTransform>()) {
        Canvas* canvas = go->GetComponentInParent<Canvas>(true);
        Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
        // World corners of an overlay canvas are already screen pixels, so no camera is needed.
        // Rectangles on other canvases fall through to the camera below.
        if (root && root->renderMode == RenderMode::ScreenSpaceOverlay) {
            Vector3 k[4];
            rt->GetWorldCorners(k);
            // Corners 0 and 2 are diagonal opposites, so their mean is the centre wherever the
            // pivot lies: (100,50) and (300,150) give (200,100).
            out = Vector2((k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2);
            return true;
        }
    }
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Vector3 s = cam->WorldToScreenPoint(go->transform()->position());
    // A point at or behind the camera still projects to some x and y, which would send the touch
    // to a meaningless place.
    if (s.z <= 0) return false;
    out = Vector2(s.x, s.y);
    return true;
}

// Climbs from hit to the root. An object counts as under itself, and a null hit is under nothing.
bool IsUnder(const GameObject* hit, const GameObject* target) {
    for (const Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == target) return true;
    return false;
}

// Turns a command's "arg" into a method argument. Whole numbers are tested before numbers in
// general, since is_number is true for both and 3 would otherwise arrive as a float. {"object":
// path} becomes a reference to the object found there, and a missing argument or other shape
// becomes the empty value.
Value ToValue(const Json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return static_cast<int>(j.get<int64_t>());
    if (j.is_number()) return j.get<float>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_object() && j.contains("object") && j["object"].is_string()) {
        return Ref<Object>(FindObject(j["object"].get<std::string>()));
    }
    return std::monostate{};
}

// Compares what was seen with what was asked: numbers with a small tolerance, the rest as JSON.
bool Compare(const Json& seen, const std::string& op, const Json& want, std::string& error) {
    if (seen.is_number() && want.is_number()) {
        const double a = seen.get<double>(), b = want.get<double>();
        // The tolerance grows with the wanted number: 0.0001 up to 1, then in proportion, so for
        // 5000 it is 0.5 and 5000.4 still equals it. "<" and ">" take no tolerance, while "<=" and
        // ">=" widen by it.
        const double eps = 1e-4 * std::max(1.0, std::fabs(b));
        if (op == "==") return std::fabs(a - b) <= eps;
        if (op == "!=") return std::fabs(a - b) > eps;
        if (op == "<") return a < b;
        if (op == "<=") return a <= b + eps;
        if (op == ">") return a > b;
        if (op == ">=") return a >= b - eps;
    } else {
        // Reached when at least one side is not a number. Values of different kinds are then
        // simply unequal: 1 and "1" do not match, and no error is set.
        if (op == "==") return seen == want;
        if (op == "!=") return seen != want;
        if (op == "contains")
            return seen.is_string() && want.is_string() &&
                   seen.get<std::string>().find(want.get<std::string>()) != std::string::npos;
        if (op == "<" || op == "<=" || op == ">" || op == ">=") {
            error = "'" + op + "' compares numbers only";
            return false;
        }
    }
    error = "unknown comparison '" + op + "' (==, !=, <, <=, >, >=, contains)";
    return false;
}

// Reads `field` of `component` (or of the object itself: active, activeSelf, name, tag,
// position, localPosition, eulerAngles).
bool ReadField(const Json& c, Json& out, std::string& error) {
    const std::string path = c.value("path", "");
    GameObject* go = FindObject(path);
    // The comma sets the error text and then yields false; the same form is used for failures
    // throughout this file.
    if (!go) return error = "no object at '" + path + "'", false;
    const std::string field = c.value("field", "");
    const std::string type = c.value("component", "");
    if (type.empty() || type == "GameObject") {
        // These names belong to the object itself and are read without a component. With a
        // component given, the names come from its registered fields instead.
        if (field == "active") out = go->activeInHierarchy();
        else if (field == "activeSelf") out = go->activeSelf();
        else if (field == "name") out = go->name();
        else if (field == "tag") out = go->tag();
        else if (field == "position") out = Vec(go->transform()->position());
        else if (field == "localPosition") out = Vec(go->transform()->localPosition());
        else if (field == "eulerAngles") out = Vec(go->transform()->eulerAngles());
        else return error = "without a component, fields are active, activeSelf, name, tag, position, localPosition, eulerAngles", false;
        return true;
    }
    Component* comp = FindComponentByType(go, type);
    if (!comp) return error = "'" + path + "' has no " + type, false;
    // Without a field name the answer is every registered field of the component, which helps to
    // find out what can be read.
    if (field.empty()) {
        Json all = Json::object();
        for (const FieldInfo& f : comp->type().fields) all[f.name] = f.write(comp);
        out = all;
        return true;
    }
    const FieldInfo* f = comp->type().FindField(field);
    if (!f) return error = type + " has no registered field '" + field + "'", false;
    out = f->write(comp);
    return true;
}

// Contact numbers of the driver's touches count up from here. Each new touch takes the next one,
// so a tap made while the joystick is held stays a separate finger.
long ContactBase() { return 7000; }

}  // namespace

// Registering a name a second time replaces the earlier function.
void Driver::RegisterStatic(const std::string& name, StaticFn fn) { StaticTable()[name] = std::move(fn); }
const std::map<std::string, Driver::StaticFn>& Driver::Statics() { return StaticTable(); }

Driver::Driver(DriverHost host) : host_(std::move(host)), nextContact_(ContactBase()) {
    // The sink captures this, so the destructor must remove it or later log lines would reach a
    // dead object. Past 20000 lines the oldest 10000 go in one move, which bounds the memory
    // without shifting the list on every line.
    logSink_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        if (log_.size() > 20000) log_.erase(log_.begin(), log_.begin() + 10000);
        log_.push_back({level, std::string(text)});
    });
    Log::SetEcho(true);
    autoplay_ = std::make_unique<Autoplay>(*this);
}

Driver::~Driver() { Log::RemoveSink(logSink_); }

void Driver::SetRecorder(std::unique_ptr<Recorder> r) { recorder_ = std::move(r); }

// Parsing is told not to throw, so a broken line comes back as a discarded value and gets an
// ordinary failed answer.
Json Driver::HandleLine(const std::string& line) {
    Json c = Json::parse(line, nullptr, false);
    if (c.is_discarded()) return Fail("not a JSON line");
    return Handle(c);
}

// Commands read their arguments with typed JSON getters that throw on a wrong type. The catch
// turns that into a failed answer, so one bad argument does not end the session.
Json Driver::Handle(const Json& c) {
    if (!c.is_object()) return Fail("a command is a JSON object");
    if (!c.contains("cmd") || !c["cmd"].is_string()) return Fail("a command needs \"cmd\"");
    Json answer;
    try {
        answer = Dispatch(c["cmd"].get<std::string>(), c);
    } catch (const std::exception& e) {
        answer = Fail(e.what());
    }
    // The caller's "id" is copied back on success and failure alike, so answers can be paired with
    // commands.
    if (c.contains("id")) answer["id"] = c["id"];
    return answer;
}

// Returns false once the game has ended, whether before the call or during it. Step(0) runs
// nothing and just reports whether the game is still going.
bool Driver::Step(long frames) {
    for (long i = 0; i < frames; ++i) {
        if (finished_) return false;
        ApplyHeld();
        if (recorder_) recorder_->SetFrame(Time::frameCount());
        const bool going = host_.frame(0);
        // Events injected from here on come before the next frame.
        if (recorder_) recorder_->SetFrame(Time::frameCount());
        if (!going) {
            finished_ = true;
            return false;
        }
    }
    return !finished_;
}

bool Driver::StepSeconds(double seconds) {
    // Rounds up so that at least the asked time passes: 0.05 s at 0.02 s a frame is 2.5, so 3
    // frames. The small subtraction keeps a quotient that lands a hair above a whole number from
    // costing an extra frame. Negative times give 0 frames.
    const long frames = std::max(0L, static_cast<long>(std::ceil(seconds / host_.frameTime - 1e-6)));
    return Step(frames);
}

// Step calls this before each frame. The first frame puts the finger down at the stick's centre
// and the next moves it to the target, so a push takes two frames to arrive and the game sees a
// real drag.
void Driver::ApplyHeld() {
    if (!joystick_) return;
    if (!joystick_->began) {
        InputInjector::TouchEvent(joystick_->contact, TouchPhase::Began, joystick_->origin);
        joystick_->began = true;
        joystick_->current = joystick_->origin;
        return;
    }
    // A finger that has not moved sends nothing, so holding a steady direction does not produce an
    // event every frame.
    if ((joystickTarget_ - joystick_->current).magnitude() > 0.01f) {
        InputInjector::TouchEvent(joystick_->contact, TouchPhase::Moved, joystickTarget_);
        joystick_->current = joystickTarget_;
    }
}

// Sets the direction to hold and injects no press or move itself; ApplyHeld does that in the next
// Step. The direction stays until it is changed or released. A zero direction releases and
// succeeds even with nothing held.
bool Driver::HoldJoystick(const Vector2& dirIn) {
    BaseJoystick* stick = InputManager<BaseJoystick>::GetInput();
    const bool live = stick && stick->isLive();
    // A stick that has gone from the screen also drops the touch, but a real push then returns
    // false so the caller knows it had no effect.
    if (dirIn.magnitude() < 1e-3f || !live) {
        if (joystick_) {
            // A touch whose Began was not sent yet is cancelled rather than ended, since the game
            // has not seen it start.
            InputInjector::TouchEvent(joystick_->contact, joystick_->began ? TouchPhase::Ended : TouchPhase::Canceled,
                                      joystick_->current);
            joystick_.reset();
        }
        return dirIn.magnitude() < 1e-3f;
    }
    // Longer directions are cut to length 1, while shorter ones stay as partial pushes.
    Vector2 dir = dirIn.magnitude() > 1 ? dirIn.normalized() : dirIn;
    // While a touch is held, its contact and origin are kept and a new direction just moves the
    // target, so turning does not lift the finger.
    if (!joystick_) {
        Vector2 origin;
        if (!ScreenPoint(stick->gameObject(), origin)) return false;
        joystick_ = HeldTouch{nextContact_++, origin, origin, false};
    }
    // Used when the stick has no background or its rectangle is empty.
    float rx = 100, ry = 100;
    if (stick->background) {
        const Vector2 r = stick->background->rect().size() / 2.0f;
        Canvas* canvas = stick->gameObject()->GetComponentInParent<Canvas>(true);
        const float k = canvas && canvas->rootCanvas() ? canvas->rootCanvas()->scaleFactor() : 1.0f;
        // Half the background's size, scaled from canvas units to pixels. A width of 200 at scale
        // 1.5 gives 150, so a half push right lands 75 pixels from the origin and a full push 153
        // with the factor below.
        if (r.x > 0 && r.y > 0) rx = r.x * k, ry = r.y * k;
    }
    // A hair past the ring for a full push, so rounding never leaves it short of 1.
    const float over = dir.magnitude() > 0.999f ? 1.02f : 1.0f;
    joystickTarget_ = joystick_->origin + Vector2(dir.x * rx * over, dir.y * ry * over);
    return true;
}

bool Driver::HoldKey(const std::string& name, bool down, std::string& error) {
    KeyCode code;
    if (!KeyboardTouch::KeyFromName(name, code)) return error = "unknown key '" + name + "'", false;
    InputInjector::Key(code, down);
    // The name is taken out before it may be added again, so a key pressed twice is listed once
    // and one release clears it.
    std::erase(heldKeys_, name);
    if (down) heldKeys_.push_back(name);
    return true;
}

// Puts a finger down, holds it for the given time, lifts it and runs one more frame so the game
// handles the release. Success means the touch was delivered, not that anything reacted to it.
bool Driver::TapObject(const std::string& path, double seconds, std::string& error, Json* answer) {
    GameObject* go = FindObject(path);
    if (!go) return error = "no object at '" + path + "'", false;
    if (!go->activeInHierarchy()) return error = "'" + path + "' is not active", false;
    Vector2 at;
    if (!ScreenPoint(go, at)) return error = "'" + path + "' is not on screen", false;
    // For UI the touch goes to whatever lies on top at that point, so the object must be what is
    // hit. World objects get no such test.
    if (go->GetComponent<RectTransform>()) {
        UIWorld* ui = UIWorld::Find();
        GameObject* hit = ui ? ui->RaycastTop(at) : nullptr;
        if (!hit) return error = "nothing under '" + path + "' takes a touch at its centre", false;
        // Both directions count: the hit may be a label inside the asked button, or the button
        // around the asked label. Anything else is covering it, and its path goes into the error.
        if (!IsUnder(hit, go) && !IsUnder(go, hit))
            return error = "'" + path + "' is covered by '" + PathOf(hit) + "'", false;
        if (answer) (*answer)["hit"] = PathOf(hit);
    }
    if (answer) (*answer)["at"] = Vec(at);
    const long contact = nextContact_++;
    InputInjector::TouchEvent(contact, TouchPhase::Began, at);
    // At least one frame passes between down and up, however short the time. A press of 0.5 s at
    // 0.02 s a frame is 25 frames.
    if (!Step(std::max(1L, static_cast<long>(std::lround(seconds / host_.frameTime))))) return error = "the game ended", false;
    InputInjector::TouchEvent(contact, TouchPhase::Ended, at);
    if (!Step(1)) return error = "the game ended", false;
    return true;
}

// Drags across the track pad from its centre. It returns false when there is no live pad, when the
// pad has no screen point and when the game ends on the way.
bool Driver::Look(const Vector2& delta, double seconds) {
    TouchTrackPad* pad = InputManager<TouchTrackPad>::GetInput();
    if (!pad || !pad->isLive()) return false;
    Vector2 at;
    if (!ScreenPoint(pad->gameObject(), at)) return false;
    const long contact = nextContact_++;
    InputInjector::TouchEvent(contact, TouchPhase::Began, at);
    if (!Step(1)) return false;
    const long n = std::max(1L, static_cast<long>(std::lround(seconds / host_.frameTime)));
    for (long i = 0; i < n; ++i) {
        // The drag is split into equal moves, one a frame: 100 pixels over 0.2 s at 0.02 s a frame
        // is 10 moves of 10.
        at += delta / static_cast<float>(n);
        InputInjector::TouchEvent(contact, TouchPhase::Moved, at);
        if (!Step(1)) return false;
    }
    InputInjector::TouchEvent(contact, TouchPhase::Ended, at);
    return Step(1);
}

// Lets go of the joystick, the keys and the pointer touches. The events are injected here but take
// effect in the caller's next Step.
void Driver::ReleaseAll() {
    HoldJoystick(Vector2::zero);
    std::string ignored;
    // Walks a copy, because HoldKey removes names from heldKeys_ as it goes.
    for (const std::string& k : std::vector<std::string>(heldKeys_)) HoldKey(k, false, ignored);
    for (auto& [id, contact] : pointerContacts_) InputInjector::TouchEvent(contact, TouchPhase::Ended, Vector2::zero);
    pointerContacts_.clear();
}

// Tests one condition and puts into seen what was found, or an error text, for the answer. The
// kinds are tried in the order below, and the first key present decides when a condition holds
// several.
bool Driver::Evaluate(const Json& cond, Json& seen) {
    if (!cond.is_object()) {
        seen = "a condition is a JSON object";
        return false;
    }
    if (cond.contains("not")) {
        Json inner;
        const bool v = Evaluate(cond["not"], inner);
        seen = {{"not", inner}};
        return !v;
    }
    // Stops at the first entry that settles the result, so seen holds the entries up to that one.
    // An empty "all" holds and an empty "any" does not. If both keys are given, "all" is used.
    if (cond.contains("all") || cond.contains("any")) {
        const bool all = cond.contains("all");
        const Json& list = cond[all ? "all" : "any"];
        if (!list.is_array()) {
            seen = "all/any take a list";
            return false;
        }
        seen = Json::array();
        for (const Json& c : list) {
            Json s;
            const bool v = Evaluate(c, s);
            seen.push_back(s);
            if (all && !v) return false;
            if (!all && v) return true;
        }
        return all;
    }
    if (cond.contains("panel")) {
        const std::string name = cond["panel"].get<std::string>();
        auto it = UIManager::Panels.find(name);
        const bool shown = UIManager::UIRoot && it != UIManager::Panels.end() && it->second &&
                           it->second->gameObject()->activeInHierarchy();
        // Lists every open panel, not just the asked one, so a failed wait shows what was up
        // instead.
        std::vector<std::string> open;
        if (UIManager::UIRoot)
            for (auto& [n, p] : UIManager::Panels)
                if (p && p->gameObject()->activeInHierarchy()) open.push_back(n);
        seen = {{"shown", open}};
        return shown;
    }
    // A text under "active" is a path here. The object must exist and, for "active", its parents
    // must be active too.
    if (cond.contains("exists") || (cond.contains("active") && cond["active"].is_string())) {
        const bool wantActive = cond.contains("active");
        const std::string path = cond[wantActive ? "active" : "exists"].get<std::string>();
        GameObject* go = FindObject(path);
        seen = {{"exists", go != nullptr}, {"active", go && go->activeInHierarchy()}};
        return go && (!wantActive || go->activeInHierarchy());
    }
    if (cond.contains("sequence")) {
        // These events, each after the one before (others may come between).
        const auto& events = sdk::AnalyticsSdk::Events();
        // "since" is an index into the event list, such as the "next" of an earlier events answer,
        // which leaves out what happened before it.
        size_t at = cond.value("since", 0);
        int matched = 0;
        for (const Json& name : cond["sequence"]) {
            while (at < events.size() && events[at].name != name.get<std::string>()) ++at;
            if (at >= events.size()) {
                seen = {{"matched", matched}, {"missing", name}};
                return false;
            }
            // Steps past the matched event, so one event cannot serve two names: a sequence that
            // names the same event twice needs two of them.
            ++at;
            ++matched;
        }
        seen = {{"matched", matched}};
        return true;
    }
    if (cond.contains("event")) {
        const std::string name = cond["event"].get<std::string>();
        const size_t since = cond.value("since", 0);
        const auto& events = sdk::AnalyticsSdk::Events();
        for (size_t i = since; i < events.size(); ++i) {
            if (events[i].name != name) continue;
            bool match = true;
            if (cond.contains("params") && cond["params"].is_object())
                for (auto it = cond["params"].begin(); it != cond["params"].end(); ++it) {
                    const sdk::AnalyticsParameter* p = events[i].Find(it.key());
                    // A parameter the event lacks reads as null, so it matches only a wanted null.
                    // Numbers go through Compare and get its tolerance.
                    Json v = !p ? Json()
                             : p->kind == sdk::AnalyticsParameter::Kind::Integer ? Json(p->integer)
                             : p->kind == sdk::AnalyticsParameter::Kind::Double  ? Json(p->number)
                                                                                 : Json(p->text);
                    std::string ignored;
                    if (!Compare(v, "==", it.value(), ignored)) match = false;
                }
            if (match) {
                // The index lets a later condition start after this event by passing index + 1 as
                // "since".
                seen = {{"index", i}};
                return true;
            }
        }
        seen = {{"events", events.size()}, {"last", events.empty() ? "" : events.back().name}};
        return false;
    }
    // The kinds from here on read a value first and compare it below. "log" is the exception: it
    // is settled by finding the text in a kept line.
    const std::string op = cond.value("op", "==");
    Json value;
    std::string error;
    if (cond.contains("field")) {
        if (!ReadField(cond, value, error)) {
            seen = error;
            return false;
        }
    } else if (cond.contains("call")) {
        auto it = Statics().find(cond["call"].get<std::string>());
        if (it == Statics().end()) {
            seen = "no static entry point '" + cond["call"].get<std::string>() + "'";
            return false;
        }
        value = it->second(cond.value("args", Json()));
    } else if (cond.contains("prefs")) {
        Json answer = Prefs({{"key", cond["prefs"]}});
        // A key that is not stored reads as null, which fails the plain test below and can be
        // compared with a null "value".
        value = answer.value("value", Json());
    } else if (cond.contains("log")) {
        const std::string fragment = cond["log"].get<std::string>();
        for (const LogLine& l : log_)
            if (l.text.find(fragment) != std::string::npos) {
                seen = l.text;
                return true;
            }
        seen = {{"lines", log_.size()}};
        return false;
    } else {
        seen = "unknown condition (panel, exists, active, event, field, call, prefs, log, not, all, any)";
        return false;
    }
    seen = value;
    // Without a "value" the condition asks whether there is something: null and false fail, while
    // 0 and an empty text hold.
    if (!cond.contains("value")) return !value.is_null() && value != false;
    Json want = cond["value"];
    // The value to compare with may itself be read: {"path": ..., "field": ...} or {"call": ...}.
    if (want.is_object() && (want.contains("field") || want.contains("call") || want.contains("var"))) {
        Json read;
        if (want.contains("var")) {
            auto it = vars_.find(want["var"].get<std::string>());
            if (it == vars_.end()) {
                seen = {{"seen", value}, {"error", "nothing remembered as '" + want["var"].get<std::string>() + "'"}};
                return false;
            }
            read = it->second;
            // "plus" shifts a remembered number: 4 kept earlier with "plus": 1 asks for 5, which
            // checks that a counter rose by one. It has no effect on other kinds of value.
            if (read.is_number() && want.contains("plus")) read = read.get<double>() + want["plus"].get<double>();
        } else if (want.contains("field")) {
            if (!ReadField(want, read, error)) {
                seen = {{"seen", value}, {"error", error}};
                return false;
            }
        } else {
            auto it = Statics().find(want["call"].get<std::string>());
            if (it == Statics().end()) {
                seen = {{"seen", value}, {"error", "no static entry point '" + want["call"].get<std::string>() + "'"}};
                return false;
            }
            read = it->second(want.value("args", Json()));
        }
        want = read;
        seen = {{"seen", value}, {"value", want}};
    }
    if (op == "near") {
        // Points (or numbers) within `within` of each other (default 1).
        if (value.is_number()) value = Json::array({value});
        // A single number becomes a list of one, so numbers and points share the loop below.
        if (want.is_number()) want = Json::array({want});
        if (!value.is_array() || !want.is_array() || value.size() != want.size()) {
            seen = {{"seen", value}, {"error", "near compares points of the same size"}};
            return false;
        }
        // Straight-line distance over all coordinates: [0,0,0] and [3,4,0] are 5 apart, which
        // needs "within" of 5 or more to hold.
        double d2 = 0;
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number() || !want[i].is_number()) return false;
            const double d = value[i].get<double>() - want[i].get<double>();
            d2 += d * d;
        }
        seen = {{"seen", value}, {"value", want}, {"distance", std::sqrt(d2)}};
        return std::sqrt(d2) <= cond.value("within", 1.0);
    }
    const bool held = Compare(value, op, want, error);
    // An error text means the comparison itself could not be made, so it is reported beside the
    // value to tell it from a plain mismatch.
    if (!error.empty()) seen = {{"seen", value}, {"error", error}};
    return held;
}

Json Driver::Dispatch(const std::string& cmd, const Json& c) {
    // State changes that are not inputs go into a recording as they are.
    static const char* kRecorded[] = {"set", "call", "prefs", "sdk", "app"};
    // Written before the command runs, so even "app" with "kill" is handed to the recorder. A
    // "prefs" without "value" is just a read and is left out.
    if (recorder_ && recorder_->active())
        for (const char* r : kRecorded)
            if (cmd == r && !(cmd == "prefs" && !c.contains("value"))) recorder_->Command(c);

    if (cmd == "step") {
        const long frames = c.value("frames", 1L);
        if (frames < 0 || frames > 10000000) return Fail("frames must be 0..10000000");
        if (!Step(frames)) return Fail("the game ended");
        return {{"ok", true}, {"frame", Time::frameCount()}, {"time", Time::timeAsDouble()}};
    }
    if (cmd == "wait") return Wait(c, false);
    if (cmd == "wait_until") return Wait(c, true);
    // A missed expectation answers ok: false, which is what stops a script at that line.
    if (cmd == "expect") {
        if (!c.contains("cond")) return Fail("expect needs \"cond\"");
        Json seen;
        if (Evaluate(c["cond"], seen)) return {{"ok", true}, {"seen", seen}};
        return {{"ok", false}, {"error", "expectation not met"}, {"seen", seen}};
    }
    if (cmd == "find") return Find(c);
    if (cmd == "remember") {
        // Keeps what a field, a static entry point or a stored key reads now, for later
        // comparisons ({"value": {"var": name, "plus": 1}}).
        const std::string name = c.value("name", "");
        if (name.empty()) return Fail("remember needs \"name\"");
        // The rest of the command has the form of a condition, so Evaluate can do the reading. Its
        // true or false is ignored, because what matters is the value left in seen.
        Json probe = c;
        probe.erase("cmd");
        probe.erase("name");
        Json seen;
        Evaluate(probe, seen);
        // A text that came from none of the three readable sources is a message from Evaluate or a
        // log line, not a value worth keeping.
        if (seen.is_string() && !c.contains("field") && !c.contains("call") && !c.contains("prefs"))
            return Fail("remember reads a field, a call or a prefs key");
        vars_[name] = seen;
        return {{"ok", true}, {"value", seen}};
    }
    if (cmd == "tap" || cmd == "press") {
        std::string error;
        Json answer = Ok();
        // A tap holds for one frame; a press holds for "seconds", half a second by default.
        const double seconds = cmd == "tap" ? host_.frameTime : c.value("seconds", 0.5);
        if (!TapObject(c.value("path", ""), seconds, error, &answer)) return Fail(error);
        return answer;
    }
    if (cmd == "pointer") return Pointer(c);
    if (cmd == "key") {
        const std::string name = c.value("name", "");
        std::string error;
        // With "down" the key stays as set until another command changes it. Without it, the
        // command presses, waits two frames by default, and releases.
        if (c.contains("down")) {
            if (!HoldKey(name, c["down"].get<bool>(), error)) return Fail(error);
            if (!Step(1)) return Fail("the game ended");
            return Ok();
        }
        if (!HoldKey(name, true, error)) return Fail(error);
        const double seconds = c.value("seconds", 2 * host_.frameTime);
        if (!Step(std::max(1L, static_cast<long>(std::lround(seconds / host_.frameTime))))) return Fail("the game ended");
        HoldKey(name, false, error);
        if (!Step(1)) return Fail("the game ended");
        return Ok();
    }
    if (cmd == "joystick") {
        const Vector2 dir(c.value("x", 0.0f), c.value("y", 0.0f));
        if (!HoldJoystick(dir)) return Fail("no joystick on screen");
        // With "seconds" the push is released afterwards and one frame lets the game see that. The
        // first of those frames is spent on putting the finger down.
        if (c.contains("seconds")) {
            if (!StepSeconds(c["seconds"].get<double>())) return Fail("the game ended");
            HoldJoystick(Vector2::zero);
            if (!Step(1)) return Fail("the game ended");
        } else if (!Step(2)) {
            return Fail("the game ended");
        }
        return Ok();
    }
    if (cmd == "look") {
        if (!Look(Vector2(c.value("dx", 0.0f), c.value("dy", 0.0f)), c.value("seconds", 0.25)))
            return Fail("no track-pad on screen");
        return Ok();
    }
    if (cmd == "release") {
        ReleaseAll();
        if (!Step(1)) return Fail("the game ended");
        return Ok();
    }
    if (cmd == "get" || cmd == "set" || cmd == "call") return GetSet(cmd, c);
    if (cmd == "app") return App(c);
    if (cmd == "events") return Events(c);
    if (cmd == "prefs") return Prefs(c);
    if (cmd == "log") return LogLines(c);
    if (cmd == "sdk") return Sdk(c);
    if (cmd == "screenshot") {
        if (!host_.screenshot) return Fail("screenshots need the window build with a display");
        std::string error;
        if (!host_.screenshot(c.value("file", "shot.png"), error)) return Fail(error);
        return Ok();
    }
    if (cmd == "frame_stats") {
        if (!host_.frameStats) return Fail("frame statistics need the window build with --frame-stats");
        return host_.frameStats(c.value("reset", false));
    }
    // These run many frames inside one command, so the answer comes only when the walk or the
    // whole run is over.
    if (cmd == "goto") return Goto(c);
    if (cmd == "path") return autoplay_->Path(c);
    if (cmd == "autoplay") {
        const Autoplay::Report r = autoplay_->PlayMode(c.value("mode", 0), c.value("timeout", 900.0));
        Json answer{{"ok", r.won}, {"simulated", r.simulatedSeconds}, {"wall", r.wallSeconds},
                    {"checkpoints", r.checkpointsReached}, {"of", r.checkpoints}, {"deaths", r.deaths}};
        if (!r.won) answer["error"] = r.failure;
        return answer;
    }
    if (cmd == "record") return RecordCmd(c);
    if (cmd == "replay") return ReplayCmd(c);
    if (cmd == "status") {
        Runtime& rt = Runtime::Current();
        Json seen;
        // Run just for seen, which the panel condition fills with the open panels whatever name is
        // asked for.
        Evaluate({{"panel", ""}}, seen);
        return {{"ok", true},
                {"frame", Time::frameCount()},
                {"time", Time::timeAsDouble()},
                {"scene", rt.activeScene() ? rt.activeScene()->name() : ""},
                {"panels", seen["shown"]},
                {"hash", StateHash()}};
    }
    // One frame gives the game the chance to act on the quit. finished_ is then set whatever that
    // frame returned, so the command loop stops.
    if (cmd == "quit") {
        Application::Quit();
        Step(1);
        finished_ = true;
        return Ok();
    }
    return Fail("unknown command '" + cmd + "'");
}

// Waits in game time, stepping frames, not by the clock.
Json Driver::Wait(const Json& c, bool until) {
    if (!until) {
        const double s = c.value("seconds", 1.0);
        if (s < 0 || s > 1e5) return Fail("seconds must be 0..100000");
        if (!StepSeconds(s)) return Fail("the game ended");
        return {{"ok", true}, {"time", Time::timeAsDouble()}};
    }
    if (!c.contains("cond")) return Fail("wait_until needs \"cond\"");
    const double timeout = c.value("timeout", 10.0);
    // Rounded up to whole frames: 10 s at 0.02 s is 500.
    const long limit = static_cast<long>(std::ceil(timeout / host_.frameTime));
    Json seen;
    for (long i = 0;; ++i) {
        // Tested before the first step, so a condition that holds already answers with 0 seconds
        // and no frame run. The test also comes before the limit check, so the last frame's result
        // still counts.
        if (Evaluate(c["cond"], seen)) return {{"ok", true}, {"seconds", i * host_.frameTime}, {"seen", seen}};
        if (i >= limit) break;
        if (!Step(1)) return {{"ok", false}, {"error", "the game ended while waiting"}, {"seen", seen}};
    }
    return {{"ok", false}, {"error", "timed out after " + std::to_string(timeout) + " s"}, {"seen", seen}};
}

// Not finding the object is a proper answer, ok with exists false, so a script can ask without
// stopping.
Json Driver::Find(const Json& c) {
    const std::string path = c.value("path", "");
    auto all = FindObjects(path);
    if (all.empty()) return {{"ok", true}, {"exists", false}};
    // The details describe the first match. With several matches, "count" and "matches" show that
    // the path was ambiguous.
    GameObject* go = all.front();
    Json answer{{"ok", true},
                {"exists", true},
                {"count", all.size()},
                {"path", PathOf(go)},
                {"active", go->activeInHierarchy()},
                {"activeSelf", go->activeSelf()},
                {"position", Vec(go->transform()->position())},
                {"components", ComponentNames(go)}};
    Vector2 at;
    // Null when the object has no screen point, otherwise the same point a tap would use.
    answer["screen"] = ScreenPoint(go, at) ? Vec(at) : Json();
    Json children = Json::array();
    for (Transform* t : go->transform()->children()) children.push_back(t->gameObject()->name());
    answer["children"] = children;
    if (all.size() > 1) {
        Json paths = Json::array();
        for (GameObject* g : all) paths.push_back(PathOf(g));
        answer["matches"] = paths;
    }
    return answer;
}

// Static calls and reads are answered first, since they do not need the object lookup that set and
// method calls share below.
Json Driver::GetSet(const std::string& cmd, const Json& c) {
    if (cmd == "call" && c.contains("static")) {
        const std::string name = c["static"].get<std::string>();
        auto it = Statics().find(name);
        if (it == Statics().end()) {
            // The known names go into the error, so a mistyped one can be put right from the
            // answer.
            std::string known;
            for (auto& [n, f] : Statics()) known += (known.empty() ? "" : ", ") + n;
            return Fail("no static entry point '" + name + "' (" + known + ")");
        }
        Json result = it->second(c.value("args", Json()));
        // An entry point reports failure by returning an object with "error", which becomes a
        // failed answer here.
        if (result.is_object() && result.contains("error")) return Fail(result["error"].get<std::string>());
        return {{"ok", true}, {"value", result}};
    }
    if (cmd == "get") {
        Json value;
        std::string error;
        if (!ReadField(c, value, error)) return Fail(error);
        return {{"ok", true}, {"value", value}};
    }
    const std::string path = c.value("path", "");
    GameObject* go = FindObject(path);
    if (!go) return Fail("no object at '" + path + "'");
    const std::string type = c.value("component", "");
    // Activity belongs to the object and not to a component, so it is handled before the component
    // lookup.
    if (cmd == "set" && (type.empty() || type == "GameObject")) {
        if (c.value("field", "") != "active") return Fail("without a component only \"active\" can be set");
        go->SetActive(c.value("value", true));
        return Ok();
    }
    Component* comp = FindComponentByType(go, type);
    if (!comp) return Fail("'" + path + "' has no " + type);
    if (cmd == "set") {
        const std::string field = c.value("field", "");
        const FieldInfo* f = comp->type().FindField(field);
        if (!f) return Fail(type + " has no registered field '" + field + "'");
        if (!c.contains("value")) return Fail("set needs \"value\"");
        LoadContext ctx("driver");
        try {
            // Goes through the field's own reader, so the value takes the form that reader
            // accepts. A ContentError becomes a failed answer.
            f->read(c["value"], comp, ctx);
        } catch (const ContentError& e) {
            return Fail(e.what());
        }
        // Reads the field back, so the answer shows what it holds now rather than what was sent.
        return {{"ok", true}, {"value", f->write(comp)}};
    }
    const std::string method = c.value("method", "");
    const MethodInfo* m = comp->type().FindMethod(method);
    if (!m) return Fail(type + " has no registered method '" + method + "'");
    // A method's result is not passed back; use get afterwards to see its effect.
    m->invoke(comp, ToValue(c.value("arg", Json())));
    return Ok();
}

// Pass the "next" of one answer as "since" to the following call to get just the new events.
Json Driver::Events(const Json& c) {
    const auto& events = sdk::AnalyticsSdk::Events();
    const size_t since = c.value("since", 0);
    const std::string only = c.value("name", "");
    Json list = Json::array();
    for (size_t i = since; i < events.size(); ++i) {
        const auto& e = events[i];
        if (!only.empty() && e.name != only) continue;
        Json params = Json::object();
        for (const auto& p : e.parameters) {
            using K = sdk::AnalyticsParameter::Kind;
            params[p.name] = p.kind == K::Integer ? Json(p.integer) : p.kind == K::Double ? Json(p.number) : Json(p.text);
        }
        // "i" is the place in the full list, not among the filtered ones, so it can be used as
        // "since".
        list.push_back({{"i", i}, {"name", e.name}, {"params", params}, {"time", e.time}});
    }
    return {{"ok", true}, {"events", list}, {"next", events.size()}};
}

Json Driver::Prefs(const Json& c) {
    const std::string key = c.value("key", "");
    if (key.empty()) return Fail("prefs needs \"key\"");
    if (c.contains("value")) {
        const Json& v = c["value"];
        // Whole numbers are tested first because they are numbers too. A JSON 2 is stored as an
        // int and 2.0 as a float.
        if (v.is_number_integer()) PlayerPrefs::SetInt(key, static_cast<int>(v.get<int64_t>()));
        else if (v.is_number()) PlayerPrefs::SetFloat(key, v.get<float>());
        else if (v.is_string()) PlayerPrefs::SetString(key, v.get<std::string>());
        else if (v.is_null()) PlayerPrefs::DeleteKey(key);
        else return Fail("a stored value is a whole number, a number or a text (null deletes)");
        // Saved at once, deletions included, so the change does not wait for a later save by the
        // game.
        PlayerPrefs::Save();
        return Ok();
    }
    // Tries each type in turn and reports which one answered. A key that is not stored gives a
    // null value without a "type", and still ok.
    if (auto i = PlayerPrefs::TryGetInt(key)) return {{"ok", true}, {"value", *i}, {"type", "int"}};
    if (auto f = PlayerPrefs::TryGetFloat(key)) return {{"ok", true}, {"value", *f}, {"type", "float"}};
    if (auto s = PlayerPrefs::TryGetString(key)) return {{"ok", true}, {"value", *s}, {"type", "string"}};
    return {{"ok", true}, {"value", nullptr}};
}

Json Driver::LogLines(const Json& c) {
    const size_t since = c.value("since", 0);
    const std::string level = c.value("level", "info");
    const LogLevel min = level == "error" ? LogLevel::Error : level == "warning" ? LogLevel::Warning : LogLevel::Info;
    Json lines = Json::array();
    for (size_t i = since; i < log_.size(); ++i) {
        // Relies on LogLevel running from Info through Warning to Error, so asking for warnings
        // brings errors too. An unknown level name reads as info.
        if (log_[i].level < min) continue;
        const char* l = log_[i].level == LogLevel::Error ? "error" : log_[i].level == LogLevel::Warning ? "warning" : "info";
        lines.push_back({{"i", i}, {"level", l}, {"text", log_[i].text}});
    }
    return {{"ok", true}, {"lines", lines}, {"next", log_.size()}};
}

// Most settings are turned into command-line options and handed to the SDK's own parser, so they
// follow the same checks as at start-up.
Json Driver::Sdk(const Json& c) {
    std::vector<std::string> options;
    if (c.contains("options")) {
        if (!c["options"].is_array()) return Fail("options is a list of command-line options");
        for (const Json& o : c["options"]) options.push_back(o.get<std::string>());
    }
    // Writes the JSON value out as text: "fill": 0.5 becomes --ads-fill-rate=0.5. Keys that are
    // absent add no option.
    auto number = [&](const char* key, const char* option) {
        if (c.contains(key)) options.push_back(std::string(option) + "=" + c[key].dump());
    };
    number("fill", "--ads-fill-rate");
    number("latency", "--ads-latency");
    number("length", "--ads-length");
    if (c.contains("fail")) options.push_back("--ads-fail=" + c["fail"].get<std::string>());
    if (c.contains("remote_fetch")) options.push_back("--remote-config-fetch=" + c["remote_fetch"].get<std::string>());
    if (c.contains("offline")) {
        const bool off = c["offline"].get<bool>();
        // Both sides are told, the SDKs and the game's own reachability, or one would act online
        // while the other is offline.
        sdk::SetInternetReachable(!off);
        Application::SetInternetReachability(off ? NetworkReachability::NotReachable
                                                  : NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    if (c.contains("remote")) {
        if (!c["remote"].is_object()) return Fail("remote is an object of keys and values");
        // One fixed file in the data folder, so each "remote" replaces the values of the one
        // before.
        const std::string file = Application::persistentDataPath() + "/driver-remote-config.json";
        std::ofstream out(file);
        out << c["remote"].dump();
        if (!out) return Fail("cannot write " + file);
        sdk::RemoteConfigSdk::Settings().source = file;
    }
    std::string error;
    // Applied together at the end. "offline" and "remote" have already taken effect by then, even
    // if an option is refused here.
    if (!options.empty() && !sdk::ApplyCommandLine(options, &error)) return Fail(error);
    return Ok();
}

Json Driver::App(const Json& c) {
    const std::string what = c.value("do", "");
    if (what == "kill") {
        // As the system ends a process: no quit sequence, nothing flushed.
        std::fflush(stdout);
        // SIGKILL cannot be caught, so no destructor or exit handler runs after it. Standard
        // output is flushed just before, or text still in its buffer would be lost.
        std::raise(SIGKILL);
    }
    if (what == "quit") {
        Application::Quit();
        Step(1);
        finished_ = true;
        return Ok();
    }
    if (what != "focus_lost" && what != "focus_gained" && what != "pause" && what != "resume")
        return Fail("app takes focus_lost, focus_gained, pause, resume, quit or kill");
    // Fingers and keys are let go before the host is told, so nothing stays pressed while the game
    // is out of focus.
    if (what == "focus_lost") ReleaseAll();
    // A host without this hook skips it; the frame below still runs and the answer is ok.
    if (host_.app) host_.app(what);
    if (!Step(1)) return Fail("the game ended");
    return Ok();
}

// Raw pointer input at screen pixels, one event per command. Several ids can be down at once to
// act as several fingers.
Json Driver::Pointer(const Json& c) {
    const std::string action = c.value("action", c.value("do", ""));
    const Vector2 at(c.value("x", 0.0f), c.value("y", 0.0f));
    const int id = c.value("id", 0);
    if (action != "down" && action != "move" && action != "up") return Fail("pointer takes down, move or up");
    if (id < 0) {  // the mouse
        InputInjector::MouseMove(at);
        // Moves the mouse first, so the button goes down or up at the new place.
        if (action != "move") InputInjector::MouseButton(0, action == "down");
    } else {
        // Maps the caller's id to a contact number, which is new for every press, so reusing an id
        // does not continue the old touch.
        auto it = pointerContacts_.find(id);
        if (action == "down") {
            // A second "down" without an "up" ends the first touch, which would otherwise stay
            // pressed with nobody able to release it.
            if (it != pointerContacts_.end()) InputInjector::TouchEvent(it->second, TouchPhase::Ended, at);
            pointerContacts_[id] = nextContact_++;
            InputInjector::TouchEvent(pointerContacts_[id], TouchPhase::Began, at);
        } else {
            if (it == pointerContacts_.end()) return Fail("pointer " + std::to_string(id) + " is not down");
            InputInjector::TouchEvent(it->second, action == "up" ? TouchPhase::Ended : TouchPhase::Moved, at);
            if (action == "up") pointerContacts_.erase(it);
        }
    }
    if (!Step(1)) return Fail("the game ended");
    Json answer = Ok();
    // Looked up after the frame, so it names what lies under the point once the game has reacted,
    // which may be a popup the press just opened.
    if (UIWorld* ui = UIWorld::Find())
        if (GameObject* hit = ui->RaycastTop(at)) answer["hit"] = PathOf(hit);
    return answer;
}

Json Driver::Goto(const Json& c) { return autoplay_->Goto(c); }

Json Driver::RecordCmd(const Json& c) {
    if (c.value("stop", false)) {
        if (!recorder_ || !recorder_->active()) return Fail("not recording");
        // The hash of the final state goes into the recording, and ReplayCmd compares its own
        // result with it.
        const std::string hash = StateHash();
        recorder_->SetFrame(Time::frameCount());
        if (!recorder_->Finish(hash)) return Fail("the recording could not be written");
        return {{"ok", true}, {"hash", hash}};
    }
    if (recorder_ && recorder_->active()) return Fail("already recording");
    auto r = std::make_unique<Recorder>();
    std::string error;
    r->SetFrame(Time::frameCount());
    if (!r->Start(c.value("file", "run.rec"), {{"startFrame", Time::frameCount()}, {"partial", true}}, error))
        return Fail(error);
    // Kept only once Start has succeeded, so a file that cannot be opened leaves no half-started
    // recorder behind.
    recorder_ = std::move(r);
    return Ok();
}

// Feeds the recorded inputs and commands back at their frames, then compares the final state with
// the recorded one. "same" tells whether the two runs ended alike; a difference still answers ok,
// so a script must check it.
Json Driver::ReplayCmd(const Json& c) {
    Recording rec;
    std::string error;
    if (!Recording::Load(c.value("file", ""), rec, error)) return Fail(error);
    const long start = rec.header.value("startFrame", 0L);
    // How far the current frame number is from the one at which the recording began; it is
    // reported, not used to shift the entries.
    const long offset = Time::frameCount() - start;
    size_t next = 0;
    for (long f = start; f < rec.endFrame; ++f) {
        // Everything due by frame f goes in before that frame runs, in recorded order. With a
        // start of 100 and an end of 103 three frames run, and an entry at 101 is applied before
        // the second.
        for (; next < rec.entries.size() && rec.entries[next].frame <= f; ++next) {
            const auto& e = rec.entries[next];
            if (e.isInput) InputInjector::Apply(e.input);
            else if (!e.command.is_null()) Handle(e.command);
        }
        if (!Step(1)) return Fail("the game ended during the replay");
    }
    const std::string hash = StateHash();
    return {{"ok", true}, {"hash", hash}, {"same", hash == rec.hash}, {"frames", rec.endFrame - start},
            {"offset", offset}};
}

// One answer line for each command, flushed at once so a program at the other end can wait for it
// before sending the next. Blank lines get no answer. The loop ends with the input or with the
// game.
void RunDriveLoop(Driver& d, std::istream& in, std::ostream& out) {
    std::string line;
    while (!d.finished() && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << d.HandleLine(line).dump() << "\n" << std::flush;
    }
}

namespace {

bool RunScriptFile(Driver& d, const std::filesystem::path& file, std::string& failure, std::ostream* trace,
                   int depth) {
    // The first file is at depth 0, so 16 levels of includes are allowed. This also ends a file
    // that includes itself.
    if (depth > 16) return failure = file.string() + ": includes nest deeper than 16", false;
    std::ifstream in(file);
    if (!in) return failure = "cannot read the script " + file.string(), false;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const size_t first = line.find_first_not_of(" \t\r");
        // Blank lines and lines starting with # are skipped before the finished check below, so
        // they may follow a quit without failing the script.
        if (first == std::string::npos || line[first] == '#') continue;
        const std::string where = file.string() + ":" + std::to_string(n);
        if (d.finished()) return failure = where + ": the game ended before this line", false;
        Json c = Json::parse(line, nullptr, false);
        // The object test comes first because value() throws on anything else, a line that failed
        // to parse included.
        if (c.is_object() && c.value("cmd", "") == "include") {
            // Looked up beside the file that holds the include, not in the working folder, so a
            // set of scripts can be moved together.
            const std::filesystem::path inc = file.parent_path() / c.value("file", "");
            if (!RunScriptFile(d, inc, failure, trace, depth + 1)) {
                // Each level adds its own place as the failure travels up, so the text shows the
                // whole chain of includes.
                failure += "\n  included from " + where;
                return false;
            }
            continue;
        }
        const Json answer = c.is_discarded() ? Json{{"ok", false}, {"error", "not a JSON line"}} : d.Handle(c);
        if (trace) *trace << where << ": " << answer.dump() << "\n" << std::flush;
        // The first answer that is not ok ends the script, and an answer without "ok" counts as
        // failed. The failure text holds the line and the full answer.
        if (!answer.value("ok", false)) {
            failure = where + ": " + line.substr(first) + "\n  -> " + answer.dump();
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns true when every line was answered ok. On false, failure says where and why; trace, when
// given, gets each answer as it comes.
bool RunScript(Driver& d, const std::string& file, std::string& failure, std::ostream* trace) {
    return RunScriptFile(d, file, failure, trace, 0);
}

}  // namespace vorn
