#include "game/level/ItemTakeSkinCharacter.h"

#include "game/flow/DataManager.h"
#include "game/flow/ProfileRules.h"

namespace vorn {

void ItemTakeSkinCharacter::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("idSkin", &ItemTakeSkinCharacter::idSkin);
}

void ItemTakeSkinCharacter::HideSkinUnlock() {
    UtilityShop* shop = DataManager::ShopUtility();
    if (!shop) return;
    const auto& unlocked = shop->Profile.ListSkinUnlocked;
    if (profile::InRange(unlocked, idSkin) && unlocked[idSkin]) gameObject()->SetActive(false);
}

VORN_COMPONENT(ItemTakeSkinCharacter)

}  // namespace vorn
