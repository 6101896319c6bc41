/*
 * Turns an animation state machine authored as JSON into the index-based form an animator steps
 * through. The reflection functions at the top register how definitions are read, written and
 * copied, and refuse bad values at load. On first use compiled() resolves state, parameter and
 * clip names to indices, logs the references it cannot resolve and caches the result. That form
 * keeps pointers into the controller's own definitions, so editing them calls for Invalidate()
 * before the next use. The event codec at the end is written by hand because an event's argument
 * has one of several types.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TypeOf.h"
#include "engine/text/Format.h"

namespace vorn {

namespace {

// A float field that content may not set below zero.
template <class S>
void NonNegativeField(StructReflector<S>& r, const char* name, float S::*member, std::string what) {
    // The isfinite test also turns away NaN, which would pass a plain "less than zero" check. The
    // lambdas capture the member pointer and text by value because the entry outlives this call.
    r.entries.push_back({name,
                         [member, what](const Json& j, S& s, LoadContext& c) {
                             Codec<float>::Read(j, s.*member, c);
                             if (!std::isfinite(s.*member) || s.*member < 0) c.Fail(what + " cannot be negative");
                         },
                         [member](const S& s) { return Json(s.*member); },
                         [member](const S& a, S& b, const Remap&) { b.*member = a.*member; }});
}

constexpr const char* kOneMotion = "a state plays a clip or a blend tree, not both";

}  // namespace

void BlendChildDef::Reflect(StructReflector<BlendChildDef>& r) {
    r.Field("clip", &BlendChildDef::clip).Field("threshold", &BlendChildDef::threshold);
}

void BlendTreeDef::Reflect(StructReflector<BlendTreeDef>& r) {
    r.Field("parameter", &BlendTreeDef::parameter);
    // Thresholds must rise strictly: 0, 0.5, 0.5 is refused at the third child. The nested scopes
    // put the child's index and the field into the error's context.
    r.entries.push_back({"children",
                         [](const Json& j, BlendTreeDef& t, LoadContext& c) {
                             Codec<std::vector<BlendChildDef>>::Read(j, t.children, c);
                             for (size_t i = 0; i < t.children.size(); ++i) {
                                 LoadContext::Scope s(c, i);
                                 if (!t.children[i].clip) c.Fail("a blend tree child needs a clip");
                                 LoadContext::Scope th(c, "threshold");
                                 if (i > 0 && t.children[i].threshold <= t.children[i - 1].threshold)
                                     c.Fail("thresholds must rise: " + FormatFloat(t.children[i].threshold) +
                                            " follows " + FormatFloat(t.children[i - 1].threshold));
                             }
                         },
                         [](const BlendTreeDef& t) { return Codec<std::vector<BlendChildDef>>::Write(t.children); },
                         [](const BlendTreeDef& a, BlendTreeDef& b, const Remap& m) {
                             Codec<std::vector<BlendChildDef>>::Copy(a.children, b.children, m);
                         }});
}

// Leaves a equal to b with weight 0 when one child plays alone. With thresholds 0, 1, 3 and value
// 2, the search stops at k = 1, giving a = 1, b = 2 and weightB = (2 - 1) / (3 - 1) = 0.5. With no
// thresholds a and b are still 0, so a caller must check that there are children before indexing
// with them.
void AnimatorController::Motion::Weights(float value, int& a, int& b, float& weightB) const {
    const int n = static_cast<int>(thresholds.size());
    a = b = 0;
    weightB = 0;
    if (n == 0) return;
    // Written as a negation so that NaN, for which every comparison is false, ends at the first
    // child instead of reaching the division.
    if (!(value > thresholds[0])) return;  // also NaN
    if (value >= thresholds[n - 1]) {
        a = b = n - 1;
        return;
    }
    // The bound k + 2 < n keeps k + 1 a valid index. Since the value is already known to lie below
    // the last threshold, the loop ends with thresholds[k] <= value < thresholds[k + 1], so the
    // divisor below is above zero even if two thresholds are equal.
    int k = 0;
    while (k + 2 < n && value >= thresholds[k + 1]) ++k;
    a = k;
    b = k + 1;
    weightB = (value - thresholds[k]) / (thresholds[k + 1] - thresholds[k]);
}

void AnimatorParameterDef::Reflect(StructReflector<AnimatorParameterDef>& r) {
    r.Field("name", &AnimatorParameterDef::name)
        .Field("type", &AnimatorParameterDef::type)
        .Field("defaultFloat", &AnimatorParameterDef::defaultFloat)
        .Field("defaultInt", &AnimatorParameterDef::defaultInt)
        .Field("defaultBool", &AnimatorParameterDef::defaultBool);
}

void AnimatorConditionDef::Reflect(StructReflector<AnimatorConditionDef>& r) {
    r.Field("parameter", &AnimatorConditionDef::parameter)
        .Field("mode", &AnimatorConditionDef::mode)
        .Field("threshold", &AnimatorConditionDef::threshold);
}

void AnimatorStateDef::Reflect(StructReflector<AnimatorStateDef>& r) {
    using S = AnimatorStateDef;
    r.Field("name", &S::name).Field("tag", &S::tag);
    // The default of -1, meaning "take the motion's length", cannot be written in content; leaving
    // the field out is the way to get it.
    NonNegativeField(r, "length", &S::length, "a state's length");
    r.Field("speed", &S::speed).Field("speedParameter", &S::speedParameter);
    // Reading the field at all switches off loopFromMotion, so "loop": true also overrides a clip
    // that does not loop. The copy carries both flags, or a copied state would go back to
    // following its motion.
    r.entries.push_back({"loop",
                         [](const Json& j, S& s, LoadContext& c) {
                             Codec<bool>::Read(j, s.loop, c);
                             s.loopFromMotion = false;
                         },
                         [](const S& s) { return Json(s.loop); },
                         [](const S& a, S& b, const Remap&) {
                             b.loop = a.loop;
                             b.loopFromMotion = a.loopFromMotion;
                         }});
    // Each motion field checks the other, whichever the file gives first.
    r.entries.push_back({"clip",
                         [](const Json& j, S& s, LoadContext& c) {
                             Codec<Ref<AnimationClip>>::Read(j, s.clip, c);
                             if (s.clip && !s.blendTree.children.empty()) c.Fail(kOneMotion);
                         },
                         [](const S& s) { return Codec<Ref<AnimationClip>>::Write(s.clip); },
                         [](const S& a, S& b, const Remap& m) { Codec<Ref<AnimationClip>>::Copy(a.clip, b.clip, m); }});
    r.entries.push_back({"blendTree",
                         [](const Json& j, S& s, LoadContext& c) {
                             Codec<BlendTreeDef>::Read(j, s.blendTree, c);
                             if (s.clip && !s.blendTree.children.empty()) c.Fail(kOneMotion);
                             if (s.blendTree.children.empty()) c.Fail("a blend tree needs at least one child");
                             if (s.blendTree.parameter.empty()) c.Fail("a blend tree names its float parameter");
                         },
                         [](const S& s) { return Codec<BlendTreeDef>::Write(s.blendTree); },
                         [](const S& a, S& b, const Remap& m) { Codec<BlendTreeDef>::Copy(a.blendTree, b.blendTree, m); }});
    r.Field("events", &S::events);
}

void AnimatorTransitionDef::Reflect(StructReflector<AnimatorTransitionDef>& r) {
    r.Field("from", &AnimatorTransitionDef::from)
        .Field("to", &AnimatorTransitionDef::to)
        .Field("conditions", &AnimatorTransitionDef::conditions)
        .Field("hasExitTime", &AnimatorTransitionDef::hasExitTime)
        .Field("exitTime", &AnimatorTransitionDef::exitTime);
    NonNegativeField(r, "duration", &AnimatorTransitionDef::duration, "a transition's duration");
    r.Field("hasFixedDuration", &AnimatorTransitionDef::hasFixedDuration)
        .Field("offset", &AnimatorTransitionDef::offset)
        .Field("canTransitionToSelf", &AnimatorTransitionDef::canTransitionToSelf);
}

void AnimatorController::Reflect(Reflector& r) {
    r.Field("layerName", &AnimatorController::layerName)
        .Field("defaultState", &AnimatorController::defaultState)
        .Field("parameters", &AnimatorController::parameters)
        .Field("states", &AnimatorController::states)
        .Field("transitions", &AnimatorController::transitions);
}
VORN_ASSET(AnimatorController)

int AnimatorController::FindState(std::string_view name) const {
    // Strips the layer prefix only when something follows the dot: "Base Layer.Run" becomes "Run",
    // while "Base Layer." is searched for as it stands.
    if (name.size() > layerName.size() + 1 && name.substr(0, layerName.size()) == layerName &&
        name[layerName.size()] == '.')
        name = name.substr(layerName.size() + 1);
    // With duplicate names the first state wins, so later ones cannot be reached by name.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// The returned reference holds until Invalidate() drops the cached form. Everything per state is
// indexed by the state's position in `states`, and parameters by their position in `parameters`,
// so reordering either also needs a rebuild.
const AnimatorController::Compiled& AnimatorController::compiled() const {
    if (compiled_) return *compiled_;
    auto c = std::make_shared<Compiled>();
    const std::string who = "AnimatorController '" + name() + "': ";
    c->defaultState = defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState);
    if (c->defaultState < 0 && !defaultState.empty()) {
        Log::Error(who + "unknown default state '" + defaultState + "'; the first state is used");
        c->defaultState = states.empty() ? -1 : 0;
    }
    // One counter serves all controllers, so two controllers never share a revision and a rebuild
    // gets a new one. It is raised before use, so the first form has 1 and the default 0 matches
    // no built form.
    static uint64_t revisions = 0;
    c->revision = ++revisions;
    c->speedParameter.assign(states.size(), -1);
    c->fromState.resize(states.size());
    c->motions.resize(states.size());
    // Gives a clip used by several states or children a single index, so data kept per clip is
    // shared between them.
    auto clipIndex = [&](const AnimationClip* clip) {
        auto it = std::find(c->clips.begin(), c->clips.end(), clip);
        if (it != c->clips.end()) return static_cast<int>(it - c->clips.begin());
        c->clips.push_back(clip);
        return static_cast<int>(c->clips.size()) - 1;
    };
    for (size_t i = 0; i < states.size(); ++i) {
        const auto& s = states[i];
        Motion& m = c->motions[i];
        // If code set both a clip and a blend tree, the clip wins and the tree is ignored.
        if (const AnimationClip* clip = s.clip.get()) {
            m.clip = clipIndex(clip);
            continue;
        }
        std::vector<std::pair<float, const AnimationClip*>> children;
        for (const auto& ch : s.blendTree.children)
            if (ch.clip) children.emplace_back(ch.threshold, ch.clip.get());
        // The state then has neither clip nor children, which is how a state without a motion
        // looks in this form.
        if (children.empty()) continue;
        // Weights() relies on ascending thresholds, and definitions edited from code have not been
        // through the load check. Each clip moves with its threshold, and the stable sort keeps
        // the authored order among equal ones.
        std::stable_sort(children.begin(), children.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [threshold, clip] : children) {
            m.thresholds.push_back(threshold);
            m.children.push_back(clipIndex(clip));
        }
        const int p = FindParameter(s.blendTree.parameter);
        if (p < 0 || parameters[p].type != AnimatorControllerParameterType::Float)
            Log::Error(who + "state '" + s.name + "': blend parameter '" + s.blendTree.parameter +
                       "' is not a float parameter; the first child plays");
        else
            m.parameter = p;
    }
    // This needs its own loop: the one above moves on early for states with a single clip or no
    // motion, and those can have a speed parameter too. After an error the entry stays -1 and the
    // state itself is kept.
    for (size_t i = 0; i < states.size(); ++i) {
        const auto& s = states[i];
        if (s.speedParameter.empty()) continue;
        const int p = FindParameter(s.speedParameter);
        if (p < 0 || parameters[p].type != AnimatorControllerParameterType::Float)
            Log::Error(who + "state '" + s.name + "': speed parameter '" + s.speedParameter +
                       "' is not a float parameter");
        else
            c->speedParameter[i] = p;
    }
    // Transitions are appended in authored order, which decides the one that fires when several
    // hold at once.
    for (const auto& def : transitions) {
        Transition t;
        // Points into the `transitions` vector without owning it, so adding or removing entries
        // there can leave it dangling until the form is rebuilt.
        t.def = &def;
        const bool any = def.from == "AnyState";
        t.from = any ? -1 : FindState(def.from);
        t.to = FindState(def.to);
        // A source of -1 is valid for an any-state transition, hence the test on `any` before it
        // counts as unknown.
        if ((!any && t.from < 0) || t.to < 0) {
            Log::Error(who + "transition '" + def.from + "' -> '" + def.to +
                       "' names an unknown state; dropped");
            continue;
        }
        bool ok = true;
        for (const auto& cd : def.conditions) {
            Condition cond{FindParameter(cd.parameter), cd.mode, cd.threshold};
            if (cond.parameter < 0) {
                // One unresolved condition drops the whole transition; without that condition it
                // would fire more readily than authored.
                Log::Error(who + "transition '" + def.from + "' -> '" + def.to + "': unknown parameter '" +
                           cd.parameter + "'; dropped");
                ok = false;
                break;
            }
            t.conditions.push_back(cond);
        }
        if (!ok) continue;
        if (any)
            c->fromAny.push_back(std::move(t));
        else
            c->fromState[t.from].push_back(std::move(t));
    }
    compiled_ = std::move(c);
    return *compiled_;
}

void Codec<AnimationEventDef>::Read(const Json& j, AnimationEventDef& v, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an event {\"time\", \"function\", ...}");
    // Starts from defaults so that nothing from an earlier value survives; an event without "time"
    // gets 0.
    v = AnimationEventDef();
    int arguments = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        const std::string& k = it.key();
        if (k == "time") {
            Codec<float>::Read(it.value(), v.time, ctx);
        } else if (k == "function" || k == "functionName") {
            Codec<std::string>::Read(it.value(), v.functionName, ctx);
        } else if (k == "intParameter") {
            int i = 0;
            Codec<int>::Read(it.value(), i, ctx);
            // Storing a typed local fixes which alternative the argument holds, and Write picks
            // the field name from that.
            v.argument = i;
            ++arguments;
        } else if (k == "floatParameter") {
            float f = 0;
            Codec<float>::Read(it.value(), f, ctx);
            v.argument = f;
            ++arguments;
        } else if (k == "stringParameter") {
            std::string t;
            Codec<std::string>::Read(it.value(), t, ctx);
            v.argument = std::move(t);
            ++arguments;
        } else {
            ctx.Fail("unknown field '" + k + "'");
        }
        // Checked inside the loop, while the scope still names the argument that was one too many.
        if (arguments > 1) ctx.Fail("an event passes one argument at most");
    }
    if (v.functionName.empty()) ctx.Fail("the event names no function");
}

// Writes "function" even when the event was read with "functionName", and no parameter field when
// there is no argument.
Json Codec<AnimationEventDef>::Write(const AnimationEventDef& v) {
    Json o = {{"time", v.time}, {"function", v.functionName}};
    if (auto* i = std::get_if<int>(&v.argument)) o["intParameter"] = *i;
    if (auto* f = std::get_if<float>(&v.argument)) o["floatParameter"] = *f;
    if (auto* s = std::get_if<std::string>(&v.argument)) o["stringParameter"] = *s;
    return o;
}

}  // namespace vorn
