#include "framework/core/TickBehaviour.h"

#include "framework/core/TickUpdateManager.h"

namespace vorn {

TickBehaviour::~TickBehaviour() {
    // A subclass that skipped the base hooks must still never leave a dangling entry.
    if (isRegister) TickUpdateManager::RemoveSpecificItem(this);
}

void TickBehaviour::Register() {
    if (isRegister) return;
    TickUpdateManager::AddItem(this);
    isRegister = true;
    OnRegisterCallback.Invoke(true);
}

void TickBehaviour::Unregister() {
    if (!isRegister) return;
    TickUpdateManager::RemoveSpecificItem(this);
    isRegister = false;
    OnRegisterCallback.Invoke(false);
}

Transform* TickBehaviour::CachedTransform() {
    if (!m_cachedTransform) m_cachedTransform = transform();
    return m_cachedTransform;
}

}  // namespace vorn
