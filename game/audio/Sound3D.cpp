/*
 * Recomputes the mute from the sound setting and the pause state on every fixed update; with no
 * settings available, sound counts as on.
 */
#include "game/audio/Sound3D.h"

#include "game/flow/ControllerGame.h"
#include "game/flow/DataManager.h"

namespace vorn {

void Sound3D::Awake() {
    TickBehaviour::Awake();
    audioSource = GetComponent<AudioSource>();
}

void Sound3D::OnFixedUpdate() {
    if (!audioSource) return;
    const UtilitySettings* s = DataManager::SettingsUtility();
    const bool soundOff = s && !s->Profile.Sound;
    audioSource->mute = soundOff || ControllerGame::IsPause();
}

VORN_COMPONENT(Sound3D)

}  // namespace vorn
