/*
 * Vibrates unless the settings section forbids it; with no settings section it still vibrates.
 */
#include "game/flow/Vibrate.h"

#include "engine/platform/Platform.h"
#include "game/flow/DataManager.h"

namespace vorn {

void Vibrate::PlayVibrate() {
    const UtilitySettings* s = DataManager::SettingsUtility();
    if (s && !s->Profile.Vibrate) return;
    Platform::Vibrate();
}

}  // namespace vorn
