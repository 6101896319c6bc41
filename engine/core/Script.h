// Script: the base of scripted components. Override the hooks you need; the engine
// calls only the hooks a type overrides (found when the type is first used, from the type of
// `&T::Update`), so an object that does not override Update costs nothing in that pass.
// Hooks must be public in subclasses.
//
//   class Door : public Script {
//   public:
//       void Start() override { StartCoroutine(Open()); }
//       Routine Open() { co_await WaitForSeconds(1); transform()->Translate({0, 2, 0}); }
//   };
#pragma once

#include <string>
#include <string_view>

#include "engine/coro/Routine.h"
#include "engine/core/Behaviour.h"

namespace vorn {

class Collider;
struct Collision;
struct ControllerColliderHit;

enum EngineHook : uint32_t {
    kHookStart = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
    kHookLateUpdate = 1u << 3,
    kHookAppFocus = 1u << 4,
    kHookAppPause = 1u << 5,
    kHookAppQuit = 1u << 6,
};

class Script : public Behaviour {
public:
    ~Script() override;

    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    // Physics messages; also delivered while the behaviour is disabled.
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter(const Collision& c) {}
    virtual void OnCollisionStay(const Collision& c) {}
    virtual void OnCollisionExit(const Collision& c) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit& hit) {}

    // Routines run up to their first wait inside StartCoroutine. They stop when the object is
    // deactivated or destroyed, not when the behaviour is disabled. On an inactive object
    // nothing starts and an error is logged.
    CoroutineHandle StartCoroutine(Routine routine, std::string_view name = {});
    void StopCoroutine(const CoroutineHandle& handle);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

    // Calls a registered method by name after `delay` seconds of game time. Pending calls
    // survive deactivation and disabling; Destroy cancels them.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    static void Reflect(Reflector& r);

private:
    friend class Runtime;
    friend class GameObject;
    int listIndex_[4] = {-1, -1, -1, -1};  // update, fixed, late, app-event lists
    bool started_ = false;
    bool startQueued_ = false;
};

// Which hooks T overrides: a hook's member-pointer type names the class that declares it.
template <class T>
constexpr uint32_t EngineHooksOf() {
    if constexpr (!std::is_base_of_v<Script, T>) {
        return 0;
    } else {
        uint32_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::Start), void (Script::*)()>) m |= kHookStart;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Script::*)()>) m |= kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Script::*)()>) m |= kHookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Script::*)()>) m |= kHookLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnApplicationFocus), void (Script::*)(bool)>)
            m |= kHookAppFocus;
        if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Script::*)(bool)>)
            m |= kHookAppPause;
        if constexpr (!std::is_same_v<decltype(&T::OnApplicationQuit), void (Script::*)()>)
            m |= kHookAppQuit;
        return m;
    }
}

}  // namespace vorn
