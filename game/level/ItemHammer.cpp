/*
 * Records the pickup in the player's profile and hides the hammer; Awake reads the same flag to
 * hide one already taken.
 */
#include "game/level/ItemHammer.h"

#include "game/audio/ManagerAudio.h"
#include "game/flow/DataManager.h"

namespace vorn {

void ItemHammer::Awake() {
    Items::Awake();
    const UtilitySelf* self = DataManager::SelfUtility();
    if (self && self->Profile.Hammer) gameObject()->SetActive(false);
}

void ItemHammer::Interact() {
    ManagerAudio::PlaySoundOne("CollectItem");
    // Without a profile the hammer still disappears, but nothing is recorded.
    if (UtilitySelf* self = DataManager::SelfUtility()) self->Profile.Hammer = true;
    gameObject()->SetActive(false);
}

VORN_COMPONENT(ItemHammer)

}  // namespace vorn
