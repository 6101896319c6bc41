/*
 * Plays a controller's states over time and writes the resulting pose to the animator's transform
 * hierarchy. AnimatorWorld calls Update on the registered animators: Step takes up a pending
 * request, advances time, fires events and tests transitions, then ApplyPose samples the playing
 * states and writes the channels. Play and the CrossFade calls just record a request, so they take
 * effect in the next Step. Parameter values are matched to the controller by index, and bindings
 * hold for one compiled revision and one hierarchy version. Events and activation can run other
 * code in mid-step, so the work after them first checks that the animator is still live.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeOf.h"
#include "engine/math/Mathf.h"

namespace vorn {

namespace {

// Live animators of one runtime, stepped in FramePhase::Animators.
class AnimatorWorld {
public:
    AnimatorWorld() {
        Runtime::Current().AddSystem(FramePhase::Animators, 0, [this] { Update(); });
    }
    void Add(Animator* a) { list_.push_back(a); }
    // During Update the slot is only set to null, because erasing would shift the later animators
    // under the running index and one would miss its step. Update erases the null slots once its
    // loop is done.
    void Remove(Animator* a) {
        for (auto& e : list_)
            if (e == a) e = nullptr;
        if (!updating_) std::erase(list_, nullptr);
    }
    void Update() {
        updating_ = true;
        const float dt = Time::deltaTime(), udt = Time::unscaledDeltaTime();
        // Animators enabled by an event of another wait for the next frame.
        const size_t n = list_.size();
        // The loop goes by index because an Add from inside a step may reallocate the list and
        // would invalidate iterators.
        for (size_t i = 0; i < n; ++i)
            if (Animator* a = list_[i])
                a->Update(a->updateMode() == AnimatorUpdateMode::UnscaledTime ? udt : dt);
        updating_ = false;
        std::erase(list_, nullptr);
    }

private:
    std::vector<Animator*> list_;
    bool updating_ = false;
};

// Tolerance for comparing times that are sums of many rounded frame steps. Event windows, exit
// times and the end of a fade all use it.
constexpr double kSlack = 1e-6;

}  // namespace

namespace {
// Updates a running CRC-32 bit by bit, without the initial value and final inversion, which the
// callers supply. Calls can therefore be chained: feeding "a" and then "b" gives the same state as
// feeding "ab". The mask 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, which
// replaces a branch.
uint32_t Crc(uint32_t crc, std::string_view text) {
    for (unsigned char ch : text) {
        crc ^= ch;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}
}  // namespace

int Animator::StringToHash(std::string_view name) {
    return static_cast<int>(~Crc(0xFFFFFFFFu, name));
}

// Accepts the bare state name or the layer name, a dot and the state name. For layer "Base" and
// state "Run", "Base.Run" has the needed length 4 + 1 + 3 = 8. Comparing the length first keeps
// the index of the dot in range, and no joined string has to be built.
bool AnimatorStateInfo::IsName(std::string_view n) const {
    if (!valid) return false;
    if (n == name) return true;
    return n.size() == layerName.size() + 1 + name.size() && n.substr(0, layerName.size()) == layerName &&
           n[layerName.size()] == '.' && n.substr(layerName.size() + 1) == name;
}

void Animator::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("controller", &Animator::controller_)
        .Field("speed", &Animator::speed_)
        .Field("updateMode", &Animator::updateMode_)
        .Field("keepAnimatorStateOnDisable", &Animator::keepState_);
}
VORN_COMPONENT(Animator)

const AnimatorController::Compiled* Animator::Machine() const {
    AnimatorController* c = controller_.get();
    if (!c || c->states.empty()) return nullptr;
    return &c->compiled();
}

void Animator::SetRuntimeAnimatorController(AnimatorController* controller) {
    controller_ = controller;
    // Clearing this makes InitParameters reset the values to their defaults even when the same
    // controller is assigned again.
    paramsFor_ = nullptr;
    InitParameters();
    Restart();
}

// Builds one value per controller parameter, in the controller's order, so an index from
// FindParameter also fits params_. It returns at once while the controller is the same, which lets
// Awake, OnEnable and Step all call it without losing values that were set in the meantime. A new
// controller also clears the record of names already warned about.
void Animator::InitParameters() {
    AnimatorController* c = controller_.get();
    if (c == paramsFor_) return;
    paramsFor_ = c;
    params_.clear();
    warned_.clear();
    if (!c) return;
    for (const auto& d : c->parameters) {
        Param p;
        p.type = d.type;
        p.f = d.defaultFloat;
        p.i = d.defaultInt;
        // A trigger starts unset whatever its definition says, since a set one could fire a
        // transition in the first step.
        p.b = d.type != AnimatorControllerParameterType::Trigger && d.defaultBool;
        params_.push_back(p);
    }
}

// Goes back to the default state and drops any running fade and pending request. Parameter values
// are left alone. Without a playable controller the state index stays at its initial value, and
// Step tries again once there is one.
void Animator::Restart() {
    current_ = Playing{};
    next_ = Playing{};
    inTransition_ = false;
    request_ = Request{};
    if (const auto* m = Machine()) current_.state = m->defaultState;
}

void Animator::Awake() {
    InitParameters();
}

void Animator::OnEnable() {
    InitParameters();
    // With keepState_ set, playback resumes where it stopped, unless no state was ever entered.
    if (!keepState_ || current_.state < 0) Restart();
    if (!registered_) {
        Runtime::Current().Module<AnimatorWorld>().Add(this);
        registered_ = true;
    }
}

void Animator::OnDisable() {
    // The flag pairs each Add with one Remove, so enabling twice cannot put the animator in the
    // list twice and have it stepped twice per frame.
    if (registered_) {
        // FindModule may give null, in which case there is no list to leave.
        if (auto* w = Runtime::Current().FindModule<AnimatorWorld>()) w->Remove(this);
        registered_ = false;
    }
    if (!keepState_) Restart();
}

// ---- parameters --------------------------------------------------------------------------------

void Animator::Warn(std::string_view name, const char* what) const {
    for (const auto& w : warned_)
        if (w == name) return;
    warned_.emplace_back(name);
    Log::Warning("Animator on '" + gameObject()->name() + "': parameter '" + std::string(name) + "' " + what);
}

Animator::Param* Animator::FindParam(std::string_view name, AnimatorControllerParameterType type,
                                     bool forWrite) const {
    AnimatorController* c = controller_.get();
    // The index is only meaningful while params_ was built from this very controller. If the
    // controller has changed and InitParameters has not run yet, the lookup counts as a miss.
    const int i = c && paramsFor_ == c ? c->FindParameter(name) : -1;
    if (i < 0 || i >= static_cast<int>(params_.size())) {
        Warn(name, "does not exist");
        return nullptr;
    }
    auto* p = const_cast<Param*>(&params_[i]);
    if (p->type != type) {
        Warn(name, "has another type");
        return nullptr;
    }
    return p;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Param* p = FindParam(name, AnimatorControllerParameterType::Bool, true)) p->b = value;
}
bool Animator::GetBool(std::string_view name) const {
    const Param* p = FindParam(name, AnimatorControllerParameterType::Bool, false);
    return p && p->b;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (Param* p = FindParam(name, AnimatorControllerParameterType::Float, true)) {
        p->f = value;
        // A direct set also stops the damping, or the next damped call would start with the
        // velocity of an earlier movement.
        p->velocity = 0;
    }
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    Param* p = FindParam(name, AnimatorControllerParameterType::Float, true);
    if (!p) return;
    if (dampTime <= 0) {
        p->f = value;
        p->velocity = 0;
        return;
    }
    // SmoothDamp updates the velocity kept in the parameter, so the caller has to repeat this call
    // each frame with the same target to approach it smoothly.
    p->f = Mathf::SmoothDamp(p->f, value, p->velocity, dampTime, Mathf::Infinity, deltaTime);
}
float Animator::GetFloat(std::string_view name) const {
    const Param* p = FindParam(name, AnimatorControllerParameterType::Float, false);
    return p ? p->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Param* p = FindParam(name, AnimatorControllerParameterType::Int, true)) p->i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const Param* p = FindParam(name, AnimatorControllerParameterType::Int, false);
    return p ? p->i : 0;
}
void Animator::SetTrigger(std::string_view name) {
    if (Param* p = FindParam(name, AnimatorControllerParameterType::Trigger, true)) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Param* p = FindParam(name, AnimatorControllerParameterType::Trigger, true)) p->b = false;
}
bool Animator::HasParameter(std::string_view name) const {
    AnimatorController* c = controller_.get();
    return c && c->FindParameter(name) >= 0;
}

// ---- state info ----------------------------------------------------------------------------------

AnimatorStateInfo Animator::Info(const Playing& p) const {
    AnimatorStateInfo info;
    AnimatorController* c = controller_.get();
    if (!c || p.state < 0 || p.state >= static_cast<int>(c->states.size())) return info;
    const AnimatorStateDef& s = c->states[p.state];
    info.valid = true;
    info.name = s.name;
    info.tag = s.tag;
    info.layerName = c->layerName;
    const double length = Length(p);
    info.length = static_cast<float>(std::max(0.0, length));
    // Whole loops stay in the number: 5 seconds into a looping state of length 2 gives 2.5,
    // halfway through the third loop.
    info.normalizedTime = length > 0 ? static_cast<float>(p.time / length) : 0.0f;
    info.speed = s.speed;
    // Divides the state's own speed back out to leave the parameter's share: speed 2 and parameter
    // 1.5 multiply to 3, and 3 / 2 gives 1.5. A speed of 0 is divided by 1 instead.
    info.speedMultiplier = static_cast<float>(Multiplier(p.state) / (s.speed != 0 ? s.speed : 1));
    info.loop = StateLoops(p.state);
    info.shortNameHash = StringToHash(s.name);
    // Chaining the three parts gives the same number as StringToHash on the joined "layer.state"
    // text, without building that text.
    info.fullPathHash = static_cast<int>(~Crc(Crc(Crc(0xFFFFFFFFu, c->layerName), "."), s.name));
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
    return layerIndex == 0 ? Info(current_) : AnimatorStateInfo{};
}
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layerIndex) const {
    return layerIndex == 0 && inTransition_ ? Info(next_) : AnimatorStateInfo{};
}
bool Animator::IsInTransition(int layerIndex) const {
    return layerIndex == 0 && inTransition_;
}
bool Animator::HasState(int layerIndex, std::string_view stateName) const {
    AnimatorController* c = controller_.get();
    return layerIndex == 0 && c && c->FindState(stateName) >= 0;
}

// ---- playback ------------------------------------------------------------------------------------

void Animator::Request_(std::string_view stateName, float normalizedTime, double fade, bool normalized,
                        float amount) {
    AnimatorController* c = controller_.get();
    const int s = c ? c->FindState(stateName) : -1;
    if (s < 0) {
        Log::Warning("Animator on '" + gameObject()->name() + "': state '" + std::string(stateName) +
                     "' could not be found");
        return;
    }
    request_ = Request{s, normalizedTime, fade, normalized, amount, true};
}

void Animator::Play(std::string_view stateName, int, float normalizedTime) {
    Request_(stateName, normalizedTime, 0, false, 0);
}
void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int, float normalizedTime) {
    // The fade is a fraction of the current state's length, which Step turns into seconds when it
    // takes up the request: 0.25 of a 2 second state is 0.5 seconds.
    Request_(stateName, normalizedTime, 0, true, normalizedDuration);
}
void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int, float normalizedTime) {
    Request_(stateName, normalizedTime, std::max(0.0f, seconds), false, 0);
}

// Effective speed of a state: its own speed times its speed parameter, if it has one. The index
// must be a valid state of the current controller, as nothing is checked here.
double Animator::Multiplier(int state) const {
    AnimatorController* c = controller_.get();
    double m = c->states[state].speed;
    const auto& sp = c->compiled().speedParameter;
    if (sp[state] >= 0 && sp[state] < static_cast<int>(params_.size())) m *= params_[sp[state]].f;
    return m;
}

// Starts a state either at once or as the target of a fade. With a fade, current_ keeps playing as
// the outgoing side. A fade begun during another replaces next_ and restarts the fade clock, so
// the earlier target is dropped.
void Animator::Begin(int state, float normalizedTime, double fadeSeconds) {
    Playing p;
    p.state = state;
    p.length = std::max(0.0, StateLength(state));
    p.time = std::max(0.0f, normalizedTime) * p.length;
    // Marks that the state has not been advanced yet, which lets Advance fire an event at time 0
    // on entry.
    p.fresh = true;
    if (fadeSeconds <= 0) {
        current_ = p;
        inTransition_ = false;
        return;
    }
    next_ = p;
    inTransition_ = true;
    transitionTime_ = 0;
    transitionDuration_ = fadeSeconds;
}

// Fires the events passed between two times, in the order playback meets them, and returns false
// when a receiver left the animator unable to go on. Times are not wrapped, so each loop k shifts
// the events by k * len: with length 1 and an event at 0.25, a step from 0.9 to 1.3 covers loops 0
// and 1 and hits at 1.25. Playing backwards visits both loops and events in reverse.
bool Animator::FireEvents(const AnimatorStateDef& s, double len, bool loop, double from, double to) {
    if (s.events.empty() || len <= 0 || from == to) return true;
    const bool forward = to > from;
    const double lo = forward ? from : to, hi = forward ? to : from;
    long first = static_cast<long>(std::floor(lo / len)), last = static_cast<long>(std::floor(hi / len));
    // A state that does not loop has one pass, so its events cannot fire again however far time
    // runs past the end.
    if (!loop) first = last = 0;
    last = std::min(last, first + 1000);  // a tiny clip at a huge step: bounded work
    // A receiver may destroy this animator, so the reference is tested after each message before
    // any member is used again.
    Ref<Animator> self(this);
    for (long k = forward ? first : last; forward ? k <= last : k >= first; k += forward ? 1 : -1) {
        for (size_t e = 0; e < s.events.size(); ++e) {
            const AnimationEventDef& ev = s.events[forward ? e : s.events.size() - 1 - e];
            const double at = k * len + std::clamp<double>(ev.time, 0, len);
            // Windows are shifted by the slack so an event on a boundary fires exactly once.
            const bool hit = forward ? (at > from + kSlack || (at == 0 && from == 0)) && at <= to + kSlack
                                     : at < from - kSlack && at >= to - kSlack;
            if (!hit) continue;
            if (!gameObject()->SendMessage(ev.functionName, ev.argument))
                Log::Error("AnimationEvent '" + ev.functionName + "' on state '" + s.name + "' of '" +
                           gameObject()->name() + "' has no receiver");
            if (!self || !isLive() || controller_.get() == nullptr) return false;
        }
    }
    return true;
}

// Moves one state on by delta seconds, scaled by the state's speed, and fires the events on the
// way. False tells Step to stop, because a receiver ended the animator or took its controller
// away.
bool Animator::Advance(Playing& p, double delta) {
    const AnimatorStateDef& s = controller_->states[p.state];
    // A blend tree's length follows its parameter; the normalized time carries on through it.
    const double len = std::max(0.0, StateLength(p.state));
    // If the length goes from 2 to 1 at time 1, the time becomes 0.5 and the state stays halfway
    // through.
    if (p.length > 0 && len > 0 && len != p.length) p.time *= len / p.length;
    p.length = len;
    const bool loop = StateLoops(p.state);
    const double before = p.time;
    p.time += delta * Multiplier(p.state);
    const bool fresh = p.fresh;
    p.fresh = false;
    if (fresh && before == 0 && p.time == 0) return true;
    const double from = fresh && before == 0 ? 0 : before;
    if (!fresh && from == 0 && p.time > 0) {
        // Events at time 0 of a state already running fire only on later loops.
        return FireEvents(s, len, loop, 1e-12, p.time);
    }
    return FireEvents(s, len, loop, from, p.time);
}

// True when every condition holds, so a transition without conditions always passes here. Triggers
// are only read; Step clears them once the transition really fires, so one blocked by its exit
// time does not use them up.
bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    for (const auto& c : t.conditions) {
        const Param& p = params_[c.parameter];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = p.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !p.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = p.type == AnimatorControllerParameterType::Int ? p.i > c.threshold : p.f > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = p.type == AnimatorControllerParameterType::Int ? p.i < c.threshold : p.f < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // For an integer parameter the threshold is cut to a whole number first, so 2.7
                // compares as 2.
                ok = p.type == AnimatorControllerParameterType::Int ? p.i == static_cast<int>(c.threshold)
                                                                    : p.f == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = p.type == AnimatorControllerParameterType::Int ? p.i != static_cast<int>(c.threshold)
                                                                    : p.f != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorController::Transition& t, double prevNormalized) const {
    const double len = Length(current_);
    const double now = len > 0 ? current_.time / len : 0;
    const double exit = t.def->exitTime;
    if (!StateLoops(current_.state) || exit >= 1) return now >= exit - kSlack;
    // Below 1 in a looping state: the point is checked once per loop, as it is passed.
    for (double k = std::floor(prevNormalized); k <= std::floor(now); k += 1) {
        const double point = k + exit;
        if (point > prevNormalized - kSlack && point <= now + kSlack) return true;
    }
    return false;
}

void Animator::Update(float deltaTime) {
    // Events fired in Step may destroy or disable this animator, and the pose must not be written
    // after that.
    Ref<Animator> self(this);
    Step(deltaTime);
    if (self && isLive()) ApplyPose();
}

void Animator::Step(float deltaTime) {
    InitParameters();
    const auto* m = Machine();
    if (!m) return;
    // Covers a controller that got its states late or now has fewer of them than the index needs.
    if (current_.state < 0 || current_.state >= static_cast<int>(controller_->states.size())) Restart();
    if (current_.state < 0) return;
    if (request_.active) {
        const Request r = request_;
        request_.active = false;
        float nt = r.normalizedTime;
        // A negative start time means carrying on: a request for the state already playing keeps
        // its normalized time, another state starts at 0.
        if (nt < 0) nt = r.state == current_.state ? static_cast<float>(Info(current_).normalizedTime) : 0.0f;
        const double fade = r.fadeNormalized ? r.fadeAmount * std::max(0.0, Length(current_)) : r.fadeSeconds;
        Begin(r.state, nt, fade);
        if (fade <= 0) return;  // the state starts at the asked time this frame
    }
    const double delta = static_cast<double>(deltaTime) * speed_;
    const double prevLength = Length(current_);
    // Has to be read before Advance moves the time, since it is the start of the window in which
    // ExitTimeReached looks for the exit point.
    const double prevNormalized = prevLength > 0 ? current_.time / prevLength : 0;
    if (!Advance(current_, delta)) return;
    if (inTransition_) {
        if (!Advance(next_, delta)) return;
        // The absolute value lets a fade finish during backward playback too, while a speed of 0
        // holds it.
        transitionTime_ += std::abs(delta);
        if (transitionTime_ >= transitionDuration_ - kSlack) {
            current_ = next_;
            inTransition_ = false;
        }
        // No transition is tested during a fade, nor in the step that ends it, so triggers set
        // meanwhile stay set for a later step. Only a request can cut in.
        return;
    }
    auto tryFire = [&](const AnimatorController::Transition& t) {
        // A negative from marks a transition from any state. Without this test, one whose
        // conditions stay true would restart its own target again and again.
        if (t.from < 0 && t.to == current_.state && !t.def->canTransitionToSelf) return false;
        if (!ConditionsHold(t)) return false;
        if (t.def->hasExitTime && !ExitTimeReached(t, prevNormalized)) return false;
        // Only the triggers this transition names are cleared, and only now that every test has
        // passed.
        for (const auto& c : t.conditions)
            if (params_[c.parameter].type == AnimatorControllerParameterType::Trigger)
                params_[c.parameter].b = false;
        const double fade =
            t.def->hasFixedDuration ? t.def->duration : t.def->duration * std::max(0.0, Length(current_));
        Begin(t.to, t.def->offset, fade);
        return true;
    };
    // Transitions from any state come before those of the current state, and the first one that
    // passes ends the step.
    for (const auto& t : m->fromAny)
        if (tryFire(t)) return;
    for (const auto& t : m->fromState[current_.state])
        if (tryFire(t)) return;
}

// ---- motion lengths ------------------------------------------------------------------------------

double Animator::StateLength(int state) const {
    const AnimatorStateDef& s = controller_->states[state];
    if (s.length >= 0) return s.length;
    const auto& c = controller_->compiled();
    const auto& m = c.motions[state];
    if (m.clip >= 0) return std::max(0.0f, c.clips[m.clip]->length);
    if (!m.children.empty()) {
        int a, b;
        float w;
        const bool hasParam = m.parameter >= 0 && m.parameter < static_cast<int>(params_.size());
        m.Weights(hasParam ? params_[m.parameter].f : m.thresholds[0], a, b, w);
        const double la = std::max(0.0f, c.clips[m.children[a]]->length);
        const double lb = std::max(0.0f, c.clips[m.children[b]]->length);
        return la + (lb - la) * w;
    }
    return 1;
}

bool Animator::StateLoops(int state) const {
    const AnimatorStateDef& s = controller_->states[state];
    if (!s.loopFromMotion) return s.loop;
    const auto& c = controller_->compiled();
    const auto& m = c.motions[state];
    if (m.clip >= 0) return c.clips[m.clip]->loop;
    // The first child decides for the whole blend.
    if (!m.children.empty()) return c.clips[m.children[0]]->loop;
    return s.loop;
}

// ---- pose ----------------------------------------------------------------------------------------

namespace {

glm::vec4 ReadChannel(const Transform* t, ClipProperty property) {
    switch (property) {
        case ClipProperty::LocalPosition: {
            const Vector3 p = t->localPosition();
            return {p.x, p.y, p.z, 0};
        }
        case ClipProperty::LocalRotation: {
            const Quaternion q = t->localRotation();
            return {q.x, q.y, q.z, q.w};
        }
        case ClipProperty::LocalScale: {
            const Vector3 s = t->localScale();
            return {s.x, s.y, s.z, 0};
        }
        case ClipProperty::Active:
        default:
            return {t->gameObject()->activeSelf() ? 1.0f : 0.0f, 0, 0, 0};
    }
}

const char* PropertyName(ClipProperty p) {
    for (const auto& [name, value] : EnumNames<ClipProperty>::List())
        if (value == p) return name;
    return "?";
}

}  // namespace

void Animator::Rebind() {
    if (const auto* m = Machine()) Bind(*m);
}

// Links each clip curve to a channel, one per pair of transform and property, so curves of
// different clips that drive the same thing share a slot in the pose buffers. A curve whose path
// finds nothing keeps -1 and is skipped when sampling. The compiled revision and hierarchy version
// are stored last, for ApplyPose to see when the links are out of date.
void Animator::Bind(const AnimatorController::Compiled& m) {
    // Buffers keep their capacity, so rebinding for a part that comes and goes allocates nothing.
    std::vector<Channel>& previous = previousChannels_;
    previous.swap(channels_);
    channels_.clear();
    curveChannel_.resize(m.clips.size());
    curveHint_.resize(m.clips.size());
    Transform* root = transform();
    for (size_t ci = 0; ci < m.clips.size(); ++ci) {
        const AnimationClip* clip = m.clips[ci];
        auto& map = curveChannel_[ci];
        map.assign(clip->curves.size(), -1);
        curveHint_[ci].assign(clip->curves.size(), 0);
        for (size_t k = 0; k < clip->curves.size(); ++k) {
            const ClipCurve& curve = clip->curves[k];
            Transform* t = curve.path.empty() ? root : root->Find(curve.path);
            if (!t) continue;
            int index = -1;
            for (size_t i = 0; i < channels_.size() && index < 0; ++i)
                if (channels_[i].transform == t && channels_[i].property == curve.property) index = static_cast<int>(i);
            if (index < 0) {
                Channel ch{t, curve.property, ReadChannel(t, curve.property)};
                // A part bound before keeps its first rest value, not the pose written since.
                for (const Channel& old : previous)
                    if (old.transform == t && old.property == curve.property) ch.rest = old.rest;
                index = static_cast<int>(channels_.size());
                channels_.push_back(ch);
            }
            map[k] = index;
        }
    }
    pose_.resize(channels_.size());
    poseNext_.resize(channels_.size());
    poseScratch_.resize(channels_.size());
    bound_ = true;
    boundRevision_ = m.revision;
    boundHierarchy_ = root->hierarchyVersion();

    // Each unresolved path once per state that plays it, for the life of this animator.
    const AnimatorController* c = controller_.get();
    for (size_t si = 0; si < c->states.size() && si < m.motions.size(); ++si) {
        const auto& motion = m.motions[si];
        auto report = [&](int ci) {
            const AnimationClip* clip = m.clips[ci];
            for (size_t k = 0; k < clip->curves.size(); ++k) {
                if (curveChannel_[ci][k] >= 0) continue;
                const ClipCurve& curve = clip->curves[k];
                const Reported key{c, static_cast<int>(si), clip, static_cast<int>(k)};
                if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) continue;
                reported_.push_back(key);
                std::string where = curve.file.empty() ? std::string()
                                                       : " (" + curve.file + ": " + curve.jsonPath + "/path)";
                Log::Error("Animator on '" + gameObject()->name() + "': controller '" + c->name() + "', state '" +
                           c->states[si].name + "': path '" + curve.path + "' of clip '" + clip->name() +
                           "' resolves to nothing" + where + "; its " + PropertyName(curve.property) +
                           " curve is skipped");
            }
        };
        if (motion.clip >= 0) report(motion.clip);
        for (int ci : motion.children) report(ci);
    }
}

void Animator::SampleClip(const AnimatorController::Compiled& m, int clip, double phase,
                          std::vector<glm::vec4>& pose) const {
    const AnimationClip* c = m.clips[clip];
    // The phase is a fraction of this clip's own length, so phase 0.5 is 1 second into a 2 second
    // clip.
    const float t = static_cast<float>(phase * c->length);
    const auto& map = curveChannel_[clip];
    uint32_t* hints = curveHint_[clip].data();
    for (size_t k = 0; k < map.size(); ++k)
        if (map[k] >= 0) pose[map[k]] = c->curves[k].Sample(t, hints[k]);
}

// Blends b into a channel by channel, with weight 0 keeping a. Rotations need a slerp, as mixing
// their four numbers separately would not keep unit length. An active flag has no middle value and
// switches over at 0.5.
void Animator::BlendInto(std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b, float w) const {
    for (size_t i = 0; i < channels_.size(); ++i) {
        switch (channels_[i].property) {
            case ClipProperty::LocalRotation: {
                const Quaternion q = Quaternion::SlerpUnclamped({a[i].x, a[i].y, a[i].z, a[i].w},
                                                                {b[i].x, b[i].y, b[i].z, b[i].w}, w);
                a[i] = {q.x, q.y, q.z, q.w};
                break;
            }
            case ClipProperty::Active:
                if (w >= 0.5f) a[i] = b[i];
                break;
            default:
                a[i] += (b[i] - a[i]) * w;
        }
    }
}

void Animator::SampleState(const AnimatorController::Compiled& m, const Playing& p, std::vector<glm::vec4>& pose) {
    // Channels this state does not animate fall back to their rest value, so nothing of the
    // previous state's pose lingers in them.
    for (size_t i = 0; i < channels_.size(); ++i) pose[i] = channels_[i].rest;
    const auto& motion = m.motions[p.state];
    const double len = Length(p);
    const double n = len > 0 ? p.time / len : 0;
    // Subtracting the floor also works for negative times: -0.25 becomes 0.75, so backward
    // playback loops as well. Without looping, the pose holds at the first or last frame.
    const double phase = StateLoops(p.state) ? n - std::floor(n) : std::clamp(n, 0.0, 1.0);
    if (motion.clip >= 0) {
        SampleClip(m, motion.clip, phase, pose);
    } else if (!motion.children.empty()) {
        int a, b;
        float w;
        const bool hasParam = motion.parameter >= 0 && motion.parameter < static_cast<int>(params_.size());
        motion.Weights(hasParam ? params_[motion.parameter].f : motion.thresholds[0], a, b, w);
        // Both children are sampled at the same phase, which keeps clips of different length in
        // step, such as a walk and a run.
        SampleClip(m, motion.children[a], phase, pose);
        if (b != a && w > 0) {
            for (size_t i = 0; i < channels_.size(); ++i) poseScratch_[i] = channels_[i].rest;
            SampleClip(m, motion.children[b], phase, poseScratch_);
            BlendInto(pose, poseScratch_, w);
        }
    }
}

// Writes only values that differ from what the transform holds, so a pose at rest causes no
// transform changes.
void Animator::WritePose(const std::vector<glm::vec4>& pose) {
    Ref<Animator> self(this);
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& ch = channels_[i];
        Transform* t = ch.transform;
        const glm::vec4& v = pose[i];
        switch (ch.property) {
            case ClipProperty::LocalPosition: {
                const Vector3 cur = t->localPosition();
                if (cur.x != v.x || cur.y != v.y || cur.z != v.z) t->SetLocalPosition(Vector3(v.x, v.y, v.z));
                break;
            }
            case ClipProperty::LocalRotation: {
                const Quaternion cur = t->localRotation();
                if (cur.x == v.x && cur.y == v.y && cur.z == v.z && cur.w == v.w) break;
                // The transform may hand back a slightly different rotation than it was given, so
                // comparing with the sampled value alone could write every frame. The value
                // written and the value read back are both remembered, and if neither has changed
                // the write is skipped.
                if (ch.hasWritten && ch.written.x == v.x && ch.written.y == v.y && ch.written.z == v.z &&
                    ch.written.w == v.w && cur.x == ch.kept.x && cur.y == ch.kept.y &&
                    cur.z == ch.kept.z && cur.w == ch.kept.w)
                    break;  // the same value again: the write would keep what is there
                t->SetLocalRotation(Quaternion(v.x, v.y, v.z, v.w));
                const Quaternion now = t->localRotation();
                ch.written = v;
                ch.kept = {now.x, now.y, now.z, now.w};
                ch.hasWritten = true;
                break;
            }
            case ClipProperty::LocalScale: {
                const Vector3 cur = t->localScale();
                if (cur.x != v.x || cur.y != v.y || cur.z != v.z) t->SetLocalScale(Vector3(v.x, v.y, v.z));
                break;
            }
            case ClipProperty::Active: {
                GameObject* go = t->gameObject();
                const bool on = v.x >= 0.5f;
                if (go->activeSelf() == on) break;
                go->SetActive(on);
                // Activation hooks may change the world: stop at anything that spoils the bindings.
                if (!self || !isLive() || transform()->hierarchyVersion() != boundHierarchy_) return;
                break;
            }
        }
    }
}

void Animator::ApplyPose() {
    const auto* m = Machine();
    if (!m || current_.state < 0 || current_.state >= static_cast<int>(m->motions.size())) return;
    // Channels hold plain transform pointers, so they are bound again before use whenever the
    // hierarchy or the compiled data has changed.
    if (!bound_ || boundRevision_ != m->revision || boundHierarchy_ != transform()->hierarchyVersion()) Bind(*m);
    if (channels_.empty()) return;
    SampleState(*m, current_, pose_);
    if (inTransition_ && next_.state >= 0) {
        SampleState(*m, next_, poseNext_);
        // A fade of 1 second that has run for 0.25 gives the next state a weight of 0.25.
        const double w = transitionDuration_ > 0 ? std::clamp(transitionTime_ / transitionDuration_, 0.0, 1.0) : 1.0;
        BlendInto(pose_, poseNext_, static_cast<float>(w));
    }
    WritePose(pose_);
}

}  // namespace vorn
