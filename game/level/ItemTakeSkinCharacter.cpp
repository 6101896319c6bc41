/*
 * Puts a figure on the course as long as its skin can still be offered, and opens the offer when
 * the player touches it. Start() asks IsOffered() and either switches the object off or has
 * SetCharacter() build the figure from the catalogue entry of idSkin. Interact() uses colliderNext
 * as a lock that a delayed ContinueColliderNext() opens again. idSkin has to be right before
 * Start(), which reads it once to choose the figure.
 */
#include "game/level/ItemTakeSkinCharacter.h"

#include "engine/math/Random.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/ProfileRules.h"
#include "game/level/LevelSeams.h"

namespace vorn {

void ItemTakeSkinCharacter::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("anim", &ItemTakeSkinCharacter::anim)
        .Field("parentSkin", &ItemTakeSkinCharacter::parentSkin)
        .Field("idSkin", &ItemTakeSkinCharacter::idSkin);
    r.Method("ContinueColliderNext", &ItemTakeSkinCharacter::ContinueColliderNext);
    r.Method("HideSkinUnlock", &ItemTakeSkinCharacter::HideSkinUnlock);
}

bool ItemTakeSkinCharacter::IsOffered() const {
    if (idSkin < 0) return false;
    // The upper bound is tested only once the catalogue exists; before that an id of 0 or more
    // passes this step.
    if (ManagerGame::isInitialized() && idSkin >= static_cast<int>(ManagerGame::Instance()->ListSkinCharacterData.size()))
        return false;
    const UtilityShop* shop = DataManager::ShopUtility();
    if (!shop) return true;
    const auto& unlocked = shop->Profile.ListSkinUnlocked;
    // An id outside the unlock list counts as not unlocked, so a skin the profile has no entry for
    // is still offered.
    return !(profile::InRange(unlocked, idSkin) && unlocked[idSkin]);
}

void ItemTakeSkinCharacter::Start() {
    if (!IsOffered()) {
        gameObject()->SetActive(false);
        return;
    }
    SetCharacter();
}

void ItemTakeSkinCharacter::SetCharacter() {
    if (!gameObject()->activeInHierarchy() || !ManagerGame::isInitialized()) return;
    const auto& skins = ManagerGame::Instance()->ListSkinCharacterData;
    if (idSkin < 0 || idSkin >= static_cast<int>(skins.size()) || !skins[idSkin] || !skins[idSkin]->SkinTakeMe) return;
    // Without parentSkin the figure hangs directly under the item.
    Transform* parent = parentSkin ? parentSkin.get() : transform();
    GameObject* figure = Instantiate(skins[idSkin]->SkinTakeMe.get(), parent, false);
    if (!figure) return;
    anim = figure->GetComponentInChildren<Animator>(true);
    if (anim) anim->SetFloat("Foot", static_cast<float>(Random::Range(0, 4)));
}

void ItemTakeSkinCharacter::Interact() {
    if (colliderNext) return;
    // Locked before the popup opens, so repeated contacts within the 5 s log and show nothing
    // more.
    colliderNext = true;
    AnalyticFirebase::LogPopupTakeMe(ControllerMap::CurrentCheckPoint(), ManagerGame::CurrentNameMode());
    LevelSeams::ShowTakeMe(idSkin);
    // The string repeats the name registered in Reflect(); change both together.
    Invoke("ContinueColliderNext", kTimeColliderNext);
}

void ItemTakeSkinCharacter::HideSkinUnlock() {
    UtilityShop* shop = DataManager::ShopUtility();
    if (!shop) return;
    const auto& unlocked = shop->Profile.ListSkinUnlocked;
    if (profile::InRange(unlocked, idSkin) && unlocked[idSkin]) gameObject()->SetActive(false);
}

VORN_COMPONENT(ItemTakeSkinCharacter)

}  // namespace vorn
