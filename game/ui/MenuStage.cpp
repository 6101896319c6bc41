/*
 * Places the model of the skin stored in the shop profile under this object at start, then rotates
 * the object every frame.
 */
#include "game/ui/MenuStage.h"

#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/ProfileRules.h"

namespace vorn {

void MenuStage::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("turnSpeed", &MenuStage::turnSpeed);
}

void MenuStage::Start() {
    if (!ManagerGame::isInitialized()) return;
    const auto& skins = ManagerGame::Instance()->ListSkinCharacterData;
    const UtilityShop* shop = DataManager::ShopUtility();
    int worn = shop ? shop->Profile.SkinCurrent : 0;
    if (!profile::InRange(skins, worn)) worn = 0;
    // The fallback index 0 is still invalid in an empty list, so emptiness is tested before
    // indexing.
    if (skins.empty() || !skins[worn] || !skins[worn]->SkinTakeMe) return;
    Instantiate(skins[worn]->SkinTakeMe.get(), transform());
}

// Scaling by the frame time keeps the speed independent of frame rate: 25 degrees per second over
// 0.02 s is 0.5 degrees.
void MenuStage::OnUpdate() { CachedTransform()->Rotate(Vector3(0, turnSpeed * Time::deltaTime(), 0)); }

VORN_COMPONENT(MenuStage)

}  // namespace vorn
