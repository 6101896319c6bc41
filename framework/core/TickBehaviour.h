// TickBehaviour: the base of every scheduled game object. It joins the tick scheduler's
// lists when created or enabled and leaves them when disabled or destroyed; the scheduler
// calls only the tick operations the class overrides. Subclasses that override Awake,
// OnEnable, OnDisable or OnDestroy call the base operation first.
//
//   class Saw : public TickBehaviour {
//   public:
//       void OnUpdate() override { CachedTransform()->Rotate({0, 0, 360 * Time::deltaTime()}); }
//   };
//   VORN_COMPONENT(Saw)   // required: the scheduler reads which ticks a type overrides here
#pragma once

#include <concepts>

#include "engine/core/Core.h"

namespace vorn {

class TickBehaviour : public Script {
public:
    ~TickBehaviour() override;

    void Awake() override { Register(); }
    void OnEnable() override { Register(); }
    void OnDisable() override { Unregister(); }
    void OnDestroy() override { Unregister(); }

    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnSlowUpdate() {}

    Transform* CachedTransform();

    bool isRegister = false;
    // Told true after each registration and false after each unregistration.
    Event<bool> OnRegisterCallback;

    static void Reflect(Reflector& r) { Script::Reflect(r); }

private:
    friend class TickList;
    void Register();
    void Unregister();
    Transform* m_cachedTransform = nullptr;
    int tickSlot_[4] = {-1, -1, -1, -1};  // position in each scheduler list (regular, fixed, slow, late)
};

enum TickFlag : uint32_t {
    kTickUpdate = 1u << 0,
    kTickFixedUpdate = 1u << 1,
    kTickLateUpdate = 1u << 2,
    kTickSlowUpdate = 1u << 3,
    kTickTypeRegistered = 1u << 31,
};

// Which tick operations T overrides: a member pointer's type names the declaring class.
template <class T>
constexpr uint32_t TickMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (TickBehaviour::*)()>) m |= kTickUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (TickBehaviour::*)()>) m |= kTickFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (TickBehaviour::*)()>) m |= kTickLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnSlowUpdate), void (TickBehaviour::*)()>) m |= kTickSlowUpdate;
    return m;
}

template <class T>
    requires std::derived_from<T, TickBehaviour>
void OnTypeRegistered(const T*, TypeInfo& info) {
    info.userFlags = TickMaskOf<T>() | kTickTypeRegistered;
}

}  // namespace vorn
