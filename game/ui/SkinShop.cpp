/*
 * Fills one shop card and keeps its look in step with the profile. LoadData binds the card to a
 * skin once and then calls Reload, which can run again whenever the selection or the profile
 * changes. The selected skin comes in as an argument, while the worn and the owned ones are read
 * from the shop data. A click locks the button and hands the id to the live ShopPanel.
 */
#include "game/ui/SkinShop.h"

#include "framework/ui/UIManager.h"
#include "framework/ui/UIProgress.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/DataManager.h"
#include "game/flow/ProfileRules.h"
#include "game/ui/ShopPanel.h"

namespace vorn {

void SkinShop::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("skinData", &SkinShop::skinData)
        .Field("bgSelectedOutline", &SkinShop::bgSelectedOutline)
        .Field("bgSkin", &SkinShop::bgSkin)
        .Field("imageSkin", &SkinShop::imageSkin)
        .Field("spriteSelected", &SkinShop::spriteSelected)
        .Field("spriteNotSelected", &SkinShop::spriteNotSelected)
        .Field("btnSelectSkin", &SkinShop::btnSelectSkin)
        .Field("idSkin", &SkinShop::idSkin)
        .Field("isInit", &SkinShop::isInit)
        .Field("priceTag", &SkinShop::priceTag)
        .Field("txtPrice", &SkinShop::txtPrice)
        .Field("ownedTag", &SkinShop::ownedTag);
}

void SkinShop::Awake() {
    TickBehaviour::Awake();
    if (btnSelectSkin) {
        btnSelectSkin->onClick.AddListener(this, [this] { OnClickBtnSelectSkin(); });
        UIUtilities::AddResizeEffect(btnSelectSkin.get());
    }
}

void SkinShop::LoadData(SkinCharacterData* data, int id, bool /*isUnlocked*/, int skinCurrent) {
    // A reused card keeps its skin: cards come back in the same order, so card i stays skin i.
    if (isInit) return;
    skinData = data;
    idSkin = id;
    isInit = true;
    if (imageSkin && data && data->SpriteSkin) {
        imageSkin->sprite = data->SpriteSkin;
        imageSkin->SetNativeSize();
    }
    Reload(false, skinCurrent);
}

void SkinShop::Reload(bool /*isUnlocked*/, int selectedSkin) {
    const bool selected = selectedSkin == idSkin;
    // Also unlocks a button that OnClickBtnSelectSkin locked, once another skin is the selected
    // one.
    if (btnSelectSkin) btnSelectSkin->interactable = !selected;
    if (bgSkin) bgSkin->sprite = selected ? spriteSelected : spriteNotSelected;
    const UtilityShop* shop = DataManager::ShopUtility();
    // Without shop data skin 0 counts as worn and no skin as owned.
    const int worn = shop ? shop->Profile.SkinCurrent : 0;
    if (bgSelectedOutline) bgSelectedOutline->SetActive(worn == idSkin);
    // An id outside the unlocked list counts as not owned.
    const bool owned = shop && profile::InRange(shop->Profile.ListSkinUnlocked, idSkin) && shop->Profile.ListSkinUnlocked[idSkin];
    if (priceTag) priceTag->SetActive(!owned);
    if (ownedTag) ownedTag->SetActive(owned && worn != idSkin);
    if (txtPrice && skinData) txtPrice->text = skinData->CostSkin > 0 ? std::to_string(skinData->CostSkin) : "FREE";
}

void SkinShop::OnClickBtnSelectSkin() {
    ManagerAudio::AudioClickBtn();
    // Locked at once, so a second click cannot ask for the same skin before the next Reload.
    if (btnSelectSkin) btnSelectSkin->interactable = false;
    if (ShopPanel* shop = UIManager::Panel<ShopPanel>()) shop->OnChangedSkinPreview3D(idSkin);
}

VORN_COMPONENT(SkinShop)

}  // namespace vorn
