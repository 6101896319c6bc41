// ShopPanel: every skin of the catalogue as a row of cards, the selected one as a live 3D model,
// and one action for it: buy with coins (gold; greyed while the coins do not reach the price),
// unlock a free skin with a rewarded advertisement (purple), wear an owned skin (green), or the
// worn marker. Opened from the HUD and from the menu; pauses the game while shown.
// Keys: Left/Right (or Tab / Shift+Tab) move the selection, Enter presses the action shown,
// Escape presses Back.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Controls.h"
#include "framework/ui/BaseUI.h"
#include "game/ui/SkinPreview3D.h"
#include "game/ui/SkinShop.h"

namespace vorn {

class ShopPanel : public BaseUI {
public:
    Ref<Button> btnEquip;
    Ref<Button> btnEquipped;
    Ref<Button> btnClaimAds;
    Ref<Button> btnClaimCoin;
    Ref<Text> txtCharacter;
    Ref<Text> txtCoinSkin;
    Ref<Transform> skinPreview3D;
    Ref<Camera> cameraCharacter;
    Ref<SkinPreview3D> skinPreview;
    int numberSelectedSkin = 0;
    Ref<Button> btnBack;
    Ref<ScrollRect> scrollRect;
    Ref<SkinShop> skinShopTemplate;
    Ref<RectTransform> content;
    Ref<Text> textCoin;
    std::vector<Ref<SkinShop>> ListSkin;
    std::deque<Ref<SkinShop>> ListTemp;
    Tween tweenCoin;
    // One line under the name saying what the action does for the selected skin.
    Ref<Text> txtHint;

    void Awake() override;
    void OnUpdate() override;
    void SetInfo() override;
    void OnChangedSkinPreview3D(int idSkin);
    void OnChangedTextCoin();
    void Reload();
    void OnClickButton(const std::function<void()>& updateProfileAction, int newSkinId);
    void UnlockSkin();
    static void ActiveBtnSkin(const Ref<Button>& button, bool active);
    void OnClickBtnBack();
    void OnClickBtnEquip();
    void OnClickBtnClaimAds();
    void OnClickBtnClaimCoin();

    static void Reflect(Reflector& r);

private:
    void RebuildRow();
    // After a claim: the skin owned, the map's pickup of it hidden when the shop was opened in play.
    void MarkUnlocked(int idSkin);
    void SelectBy(int step);
};

}  // namespace vorn
