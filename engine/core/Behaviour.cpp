/*
 * Switches a behaviour on or off and tells the runtime when that matters.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace vorn {

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    ++s_enabledWrites;
    GameObject* go = gameObject();
    // The flag is already stored; objects that cannot be live now get no notification.
    if (!go || go->isTemplate() || !go->activeInHierarchy() || go->destroying_) return;
    Runtime::Current().ComponentLive(this, value);
}

void Behaviour::Reflect(Reflector& r) { r.Field("enabled", &Behaviour::enabled_); }

}  // namespace vorn
