/*
 * Shows the skins as cards and turns a press into a change of the shop and coin profiles. SetInfo
 * rebuilds the row and selects the worn skin; OnChangedSkinPreview3D then sets numberSelectedSkin
 * and derives the action button, the hint and the preview from it. Equipping, buying and claiming
 * by advertisement all end in OnClickButton, which applies the profile change, puts the skin on
 * and reloads the cards. The helpers read the profiles afresh at each call, so no copy of coins or
 * ownership is kept here.
 */
#include "game/ui/ShopPanel.h"

#include "engine/input/Input.h"
#include "framework/ui/UIManager.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/flow/ProfileRules.h"
#include "game/player/ControllerPlayer.h"
#include "game/ui/CointText.h"
#include "game/ui/GamePlayPanel.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/ShopPanelAds.h"
#include "services/remoteconfig/FirebaseManager.h"

namespace vorn {

namespace {
// Gives the catalogue's own list, not a copy, or null before ManagerGame exists.
const std::vector<Ref<SkinCharacterData>>* Skins() {
    return ManagerGame::isInitialized() ? &ManagerGame::Instance()->ListSkinCharacterData : nullptr;
}
// Null covers both an id out of range and an empty slot, so callers need a single check.
SkinCharacterData* SkinAt(int id) {
    const auto* skins = Skins();
    return skins && profile::InRange(*skins, id) ? (*skins)[id].get() : nullptr;
}
// An id past the end of the stored list counts as locked, which covers a catalogue longer than the
// profile's list.
bool Unlocked(int id) {
    const UtilityShop* shop = DataManager::ShopUtility();
    return shop && profile::InRange(shop->Profile.ListSkinUnlocked, id) && shop->Profile.ListSkinUnlocked[id];
}
int Worn() {
    const UtilityShop* shop = DataManager::ShopUtility();
    return shop ? shop->Profile.SkinCurrent : 0;
}
int Coins() {
    const UtilityCoin* coins = DataManager::CoinUtility();
    return coins ? coins->Profile.Coin : 0;
}
// Returns the HUD only while it is on screen, which tells a shop opened in play from one opened
// over the menu.
GamePlayPanel* LiveHud() {
    GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>();
    return hud && hud->gameObject()->activeInHierarchy() ? hud : nullptr;
}
}  // namespace

void ShopPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnEquip", &ShopPanel::btnEquip)
        .Field("btnEquipped", &ShopPanel::btnEquipped)
        .Field("btnClaimAds", &ShopPanel::btnClaimAds)
        .Field("btnClaimCoin", &ShopPanel::btnClaimCoin)
        .Field("txtCharacter", &ShopPanel::txtCharacter)
        .Field("txtCoinSkin", &ShopPanel::txtCoinSkin)
        .Field("skinPreview3D", &ShopPanel::skinPreview3D)
        .Field("cameraCharacter", &ShopPanel::cameraCharacter)
        .Field("skinPreview", &ShopPanel::skinPreview)
        .Field("numberSelectedSkin", &ShopPanel::numberSelectedSkin)
        .Field("btnBack", &ShopPanel::btnBack)
        .Field("scrollRect", &ShopPanel::scrollRect)
        .Field("skinShopTemplate", &ShopPanel::skinShopTemplate)
        .Field("content", &ShopPanel::content)
        .Field("textCoin", &ShopPanel::textCoin)
        .Field("txtHint", &ShopPanel::txtHint);
}

void ShopPanel::Awake() {
    BaseUI::Awake();
    // btnEquipped gets no listener, as it is only the marker of the worn skin.
    shopui::Wire(this, btnBack, [this] { OnClickBtnBack(); });
    shopui::Wire(this, btnEquip, [this] { OnClickBtnEquip(); });
    shopui::Wire(this, btnClaimAds, [this] { OnClickBtnClaimAds(); });
    shopui::Wire(this, btnClaimCoin, [this] { OnClickBtnClaimCoin(); });
    if (skinShopTemplate) skinShopTemplate->gameObject()->SetActive(false);
}

void ShopPanel::SetInfo() {
    // The row has to exist before the selection is made, because OnChangedSkinPreview3D ends by
    // reloading the cards in ListSkin.
    RebuildRow();
    OnChangedTextCoin();
    numberSelectedSkin = Worn();
    OnChangedSkinPreview3D(numberSelectedSkin);
    if (scrollRect) {
        // Stops leftover scrolling first, so that it does not carry the row away from its start.
        scrollRect->StopMovement();
        scrollRect->SetHorizontalNormalizedPosition(0);
    }
    shopui::SetState(GameState::Pause);
}

// Reuses the cards already under content: they are queued in ListTemp, switched off, and taken
// from the front. With 5 cards and 3 skins, two stay hidden; with 8 skins, three more are made
// from the template. A card's place in ListSkin is its skin id, which SelectBy relies on.
void ShopPanel::RebuildRow() {
    ListSkin.clear();
    ListTemp.clear();
    if (!content) return;
    for (Transform* child : content->transform()->children())
        if (SkinShop* card = child->gameObject()->GetComponent<SkinShop>()) {
            ListTemp.emplace_back(card);
            card->gameObject()->SetActive(false);
        }
    const auto* skins = Skins();
    if (!skins) return;
    for (int i = 0; i < static_cast<int>(skins->size()); ++i) {
        SkinShop* card = nullptr;
        // Skips queued references that have become null.
        while (!card && !ListTemp.empty()) {
            card = ListTemp.front().get();
            ListTemp.pop_front();
        }
        if (!card) {
            if (!skinShopTemplate) return;
            card = Instantiate(skinShopTemplate.get(), content->transform());
            if (!card) return;
            card->gameObject()->SetName("Skin " + std::to_string(i));
        }
        ListSkin.emplace_back(card);
        card->gameObject()->SetActive(true);
        card->LoadData((*skins)[i].get(), i, Unlocked(i), Worn());
    }
}

void ShopPanel::OnChangedTextCoin() {
    tweenCoin.Kill();
    tweenCoin = CointText::AnimateLabel(textCoin.get(), Coins());
}

void ShopPanel::OnChangedSkinPreview3D(int idSkin) {
    numberSelectedSkin = idSkin;
    const SkinCharacterData* data = SkinAt(idSkin);
    if (!data) return;
    const bool unlocked = Unlocked(idSkin);
    const int worn = Worn();
    // Exactly one of the four buttons ends up active: a locked skin gets the advertisement button
    // at a cost of 0 or less and the coin button above that; an owned one gets equip or the worn
    // marker.
    ActiveBtnSkin(btnClaimAds, !unlocked && data->CostSkin <= 0);
    ActiveBtnSkin(btnClaimCoin, !unlocked && data->CostSkin > 0);
    ActiveBtnSkin(btnEquip, unlocked && idSkin != worn);
    ActiveBtnSkin(btnEquipped, unlocked && idSkin == worn);
    if (data->CostSkin > 0) {
        if (btnClaimCoin) btnClaimCoin->interactable = Coins() >= data->CostSkin;
        if (txtCoinSkin) txtCoinSkin->text = std::to_string(data->CostSkin);
    }
    if (txtHint) {
        // Used only for a locked skin with a price: at a cost of 500 and 320 coins, 180 are
        // missing and the buy button is greyed; at 500 coins or more the hint offers the purchase.
        const int missing = data->CostSkin - Coins();
        txtHint->text = unlocked ? (idSkin == worn ? "You are wearing this skin." : "You own this skin: wear it!")
                        : data->CostSkin <= 0 ? "Watch a short video to unlock it for free."
                        : missing > 0         ? "You need " + std::to_string(missing) + " more coins."
                                              : "Buy it with your coins and wear it at once.";
    }
    if (skinPreview) skinPreview->SetCharacter(idSkin);
    if (cameraCharacter) cameraCharacter->transform()->SetLocalPosition(data->PosCameraShop);
    if (txtCharacter) txtCharacter->text = UIUtilities::ToTitleCaseWithUnderscore(data->NameSkin);
    Reload();
}

// Passes the selection on to the cards only; the action buttons and the hint are not touched.
void ShopPanel::Reload() {
    for (const auto& card : ListSkin)
        if (card) card->Reload(false, numberSelectedSkin);
}

// The profile action runs first, so a claimed skin is already recorded as owned when it is put on
// and the cards reload. A negative id skips the wearing step.
void ShopPanel::OnClickButton(const std::function<void()>& updateProfileAction, int newSkinId) {
    if (updateProfileAction) updateProfileAction();
    if (newSkinId >= 0) {
        if (UtilityShop* shop = DataManager::ShopUtility()) shop->Profile.SkinCurrent = newSkinId;
        // Without a player only the profile changes.
        if (ControllerPlayer* player = PlayerManager::GetPlayer<ControllerPlayer>()) player->OnChangedSkinCharacter(newSkinId);
    }
    if (ShopPanel* live = UIManager::Panel<ShopPanel>()) live->Reload();
}

// Changes the buttons only; ownership is recorded by MarkUnlocked. The worn marker is shown at
// once because OnClickButton puts a claimed skin on straight after.
void ShopPanel::UnlockSkin() {
    ActiveBtnSkin(btnClaimAds, false);
    ActiveBtnSkin(btnClaimCoin, false);
    ActiveBtnSkin(btnEquip, false);
    ActiveBtnSkin(btnEquipped, true);
}

void ShopPanel::ActiveBtnSkin(const Ref<Button>& button, bool active) {
    if (button) button->gameObject()->SetActive(active);
}

void ShopPanel::MarkUnlocked(int idSkin) {
    if (UtilityShop* shop = DataManager::ShopUtility()) shop->Profile.SetUnlockSkin(idSkin);
    if (LiveHud())
        if (ControllerMap* map = ControllerMap::Current()) map->HideTakeSkinCharacterUnlocked();
}

void ShopPanel::OnClickBtnEquip() {
    // No profile action is needed for an owned skin. Reload does not cover the action buttons, so
    // they are switched by hand below.
    OnClickButton(nullptr, numberSelectedSkin);
    ActiveBtnSkin(btnEquip, false);
    ActiveBtnSkin(btnEquipped, true);
}

void ShopPanel::OnClickBtnClaimCoin() {
    const int id = numberSelectedSkin;
    const SkinCharacterData* data = SkinAt(id);
    // The button is greyed below the price; a press that still gets here buys nothing.
    if (!data || data->CostSkin <= 0 || Coins() < data->CostSkin || Unlocked(id)) return;
    // Price and name are copied, so the lambda holds no pointer into the catalogue.
    const int cost = data->CostSkin;
    const std::string name = data->NameSkin;
    OnClickButton(
        [this, id, cost, name] {
            UnlockSkin();
            // The coins go down before the labels are refreshed, because the shop and menu labels
            // count to the profile's value: 750 coins less a cost of 500 makes them run to 250.
            if (UtilityCoin* coins = DataManager::CoinUtility()) coins->Profile.Coin -= cost;
            OnChangedTextCoin();
            if (GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>()) hud->OnChangedTextCoin();
            if (MenuPanel* menu = UIManager::Panel<MenuPanel>()) menu->OnChangedTextCoin();
            AnalyticFirebase::LogShopClaim(name, "coin");
            MarkUnlocked(id);
        },
        id);
}

void ShopPanel::OnClickBtnClaimAds() {
    // Taken at the press, so the claim goes to this skin even if the selection moves before the
    // reward arrives.
    const int id = numberSelectedSkin;
    shopui::Rewarded(this, "shop_btn_claim", [this, id] {
        // Looked up again when the reward arrives; if the skin is no longer there, nothing is
        // claimed.
        const SkinCharacterData* data = SkinAt(id);
        if (!data) return;
        const std::string name = data->NameSkin;
        OnClickButton(
            [this, id, name] {
                UnlockSkin();
                AnalyticFirebase::LogShopClaim(name, "reward");
                MarkUnlocked(id);
            },
            id);
    });
}

void ShopPanel::OnClickBtnBack() {
    // One closure serves both paths, so the shop closes and play resumes in the same way with or
    // without an advertisement.
    auto close = [this] {
        OnHide();
        shopui::SetState(GameState::Playing);
    };
    if (FirebaseManager::GetValue<bool>("Show_Inter_Shop"))
        shopui::Interstitial(this, "shop_btn_back", close);
    else
        close();
}

void ShopPanel::SelectBy(int step) {
    const int n = static_cast<int>(ListSkin.size());
    if (n == 0) return;
    // Wraps at both ends. In C++ the remainder of a negative number is negative: with 5 skins,
    // going left from 0 gives -1, then -1 + 5 = 4, the last card. Going right from 4 gives 5 % 5 =
    // 0.
    const int next = ((numberSelectedSkin + step) % n + n) % n;
    if (!ListSkin[next]) return;
    // Goes through the card's own click handler, so keys and presses take the same path.
    ListSkin[next]->OnClickBtnSelectSkin();
    // The test n > 1 prevents a division by zero. Among 5 cards, index 2 scrolls to 0.5 and index
    // 4 to 1.
    if (scrollRect && n > 1) scrollRect->SetHorizontalNormalizedPosition(static_cast<float>(next) / (n - 1));
}

void ShopPanel::OnUpdate() {
    if (Input::GetKeyDown(KeyCode::RightArrow)) SelectBy(1);
    if (Input::GetKeyDown(KeyCode::LeftArrow)) SelectBy(-1);
    // The || binds tighter than the ?:, so either Shift key turns Tab into a step to the left.
    if (Input::GetKeyDown(KeyCode::Tab)) SelectBy(Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift) ? -1 : 1);
}

VORN_COMPONENT(ShopPanel)

}  // namespace vorn
