/*
 * Hands coroutine and delayed-call requests to the current Runtime, passing this script as the
 * owner so that later stops, cancels and queries find only its own entries. Coroutines go straight
 * to the routine scheduler, while a delayed call is first resolved by name in the script's
 * reflected type.
 */
#include "engine/core/Script.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace vorn {

Script::~Script() = default;

void Script::Reflect(Reflector& r) { Behaviour::Reflect(r); }

CoroutineHandle Script::StartCoroutine(Routine routine, std::string_view name) {
    GameObject* go = gameObject();
    if (!go || !go->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + (go ? go->name() : std::string()) +
                   "' is inactive!");
        return {};
    }
    return Runtime::Current().routines().Start(std::move(routine), this, name);
}

void Script::StopCoroutine(const CoroutineHandle& handle) { Runtime::Current().routines().Stop(handle); }

void Script::StopCoroutine(std::string_view name) { Runtime::Current().routines().StopByName(this, name); }

void Script::StopAllCoroutines() { Runtime::Current().routines().StopAll(this); }

// A single call is a repeating one with rate 0, so both share the lookup and its error.
void Script::Invoke(std::string_view method, float delay) { InvokeRepeating(method, delay, 0.0f); }

void Script::InvokeRepeating(std::string_view method, float delay, float rate) {
    const MethodInfo* m = type().FindMethod(method);
    if (!m) {
        Log::Error("Trying to Invoke method: " + type().name + "." + std::string(method) + " couldn't be called.");
        return;
    }
    Runtime::Current().AddInvoke(this, m, std::string(method), delay, rate);
}

void Script::CancelInvoke() { Runtime::Current().CancelInvokes(this, {}); }
void Script::CancelInvoke(std::string_view method) {
    // The overload without a name passes an empty one to mean every pending call, so an empty name
    // is stopped here: CancelInvoke("") cancels nothing.
    if (!method.empty()) Runtime::Current().CancelInvokes(this, method);
}
bool Script::IsInvoking(std::string_view method) const {
    return !method.empty() && Runtime::Current().HasInvoke(this, method);
}
bool Script::IsInvoking() const { return Runtime::Current().HasInvoke(this, {}); }

}  // namespace vorn
