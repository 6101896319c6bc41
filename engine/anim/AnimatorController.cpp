#include "engine/anim/AnimatorController.h"

#include "engine/core/Log.h"
#include "engine/core/TypeOf.h"

namespace vorn {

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
    r.Field("name", &AnimatorStateDef::name)
        .Field("tag", &AnimatorStateDef::tag)
        .Field("length", &AnimatorStateDef::length)
        .Field("speed", &AnimatorStateDef::speed)
        .Field("speedParameter", &AnimatorStateDef::speedParameter)
        .Field("loop", &AnimatorStateDef::loop)
        .Field("events", &AnimatorStateDef::events);
}

void AnimatorTransitionDef::Reflect(StructReflector<AnimatorTransitionDef>& r) {
    r.Field("from", &AnimatorTransitionDef::from)
        .Field("to", &AnimatorTransitionDef::to)
        .Field("conditions", &AnimatorTransitionDef::conditions)
        .Field("hasExitTime", &AnimatorTransitionDef::hasExitTime)
        .Field("exitTime", &AnimatorTransitionDef::exitTime)
        .Field("duration", &AnimatorTransitionDef::duration)
        .Field("hasFixedDuration", &AnimatorTransitionDef::hasFixedDuration)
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
    if (name.size() > layerName.size() + 1 && name.substr(0, layerName.size()) == layerName &&
        name[layerName.size()] == '.')
        name = name.substr(layerName.size() + 1);
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

const AnimatorController::Compiled& AnimatorController::compiled() const {
    if (compiled_) return *compiled_;
    auto c = std::make_shared<Compiled>();
    const std::string who = "AnimatorController '" + name() + "': ";
    c->defaultState = defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState);
    if (c->defaultState < 0 && !defaultState.empty()) {
        Log::Error(who + "unknown default state '" + defaultState + "'; the first state is used");
        c->defaultState = states.empty() ? -1 : 0;
    }
    c->speedParameter.assign(states.size(), -1);
    c->fromState.resize(states.size());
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
    for (const auto& def : transitions) {
        Transition t;
        t.def = &def;
        const bool any = def.from == "AnyState";
        t.from = any ? -1 : FindState(def.from);
        t.to = FindState(def.to);
        if ((!any && t.from < 0) || t.to < 0) {
            Log::Error(who + "transition '" + def.from + "' -> '" + def.to +
                       "' names an unknown state; dropped");
            continue;
        }
        bool ok = true;
        for (const auto& cd : def.conditions) {
            Condition cond{FindParameter(cd.parameter), cd.mode, cd.threshold};
            if (cond.parameter < 0) {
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
        if (arguments > 1) ctx.Fail("an event passes one argument at most");
    }
    if (v.functionName.empty()) ctx.Fail("the event names no function");
}

Json Codec<AnimationEventDef>::Write(const AnimationEventDef& v) {
    Json o = {{"time", v.time}, {"function", v.functionName}};
    if (auto* i = std::get_if<int>(&v.argument)) o["intParameter"] = *i;
    if (auto* f = std::get_if<float>(&v.argument)) o["floatParameter"] = *f;
    if (auto* s = std::get_if<std::string>(&v.argument)) o["stringParameter"] = *s;
    return o;
}

}  // namespace vorn
