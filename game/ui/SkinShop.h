// SkinShop: one card of the shop's row: the skin's picture on a background that tells whether
// it is the selected one, an outline on the card of the skin being worn, and the price while
// the skin is not owned. Clicking the card selects its skin in the live shop.
#pragma once

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "framework/core/TickBehaviour.h"
#include "game/flow/SkinCharacterData.h"

namespace vorn {

class SkinShop : public TickBehaviour {
public:
    Ref<SkinCharacterData> skinData;
    Ref<GameObject> bgSelectedOutline;
    Ref<Image> bgSkin;
    Ref<Image> imageSkin;
    Ref<Sprite> spriteSelected;
    Ref<Sprite> spriteNotSelected;
    Ref<Button> btnSelectSkin;
    int idSkin = 0;
    bool isInit = false;
    // The price tag shown while the skin is not owned (its label: the price, or "FREE" for a
    // skin unlocked by an advertisement).
    Ref<GameObject> priceTag;
    Ref<Text> txtPrice;
    // Shown on an owned skin that is not the one worn.
    Ref<GameObject> ownedTag;

    void Awake() override;
    void LoadData(SkinCharacterData* data, int id, bool isUnlocked, int skinCurrent);
    void Reload(bool isUnlocked, int selectedSkin);
    void OnClickBtnSelectSkin();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
