/*
 * Builds the slots once from the template, then spins the wheel to a gift chosen before it starts
 * to turn. SetPositionGift fills the weight list that RotateWheel checks and Spin draws from, so
 * the slots must be built before a spin can start. Spin locks both buttons, follows the curve to
 * the drawn slot, unlocks them and hands the index to GetReward. One index therefore names the
 * authored gift, its weight and its slot, and these lists must keep the same order.
 */
#include "game/ui/LuckyWheelPanel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/ui/UIManager.h"
#include "game/flow/DataManager.h"
#include "game/ui/CustomPercentRandom.h"
#include "game/ui/GamePlayPanel.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/ShopPanelAds.h"

namespace vorn {

void LuckyWheelPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnSpin", &LuckyWheelPanel::btnSpin)
        .Field("btnClose", &LuckyWheelPanel::btnClose)
        .Field("giftTemplate", &LuckyWheelPanel::giftTemplate)
        .Field("currentReward", &LuckyWheelPanel::currentReward)
        .Field("imgIconCurrentReward", &LuckyWheelPanel::imgIconCurrentReward)
        .Field("txtValueReward", &LuckyWheelPanel::txtValueReward)
        .Field("parentGifts", &LuckyWheelPanel::parentGifts)
        .Field("wheel", &LuckyWheelPanel::wheel)
        .Field("animCurve", &LuckyWheelPanel::animCurve)
        .Field("lstWheelGift", &LuckyWheelPanel::lstWheelGift)
        .Field("numberOfGifts", &LuckyWheelPanel::numberOfGifts)
        .Field("timeRotate", &LuckyWheelPanel::timeRotate)
        .Field("numberCircleRotate", &LuckyWheelPanel::numberCircleRotate)
        .Field("slotColors", &LuckyWheelPanel::slotColors);
}

// A negative count becomes 0, which leaves the panel without slots.
int LuckyWheelPanel::SlotCount() const { return std::max(0, std::min(numberOfGifts, static_cast<int>(lstWheelGift.size()))); }

void LuckyWheelPanel::Awake() {
    BaseUI::Awake();
    shopui::Wire(this, btnSpin, [this] { BtnSpin(); });
    shopui::Wire(this, btnClose, [this] { BtnClose(); });
    const int n = SlotCount();
    if (n != numberOfGifts)
        Log::Warning("[VORN] |LuckyWheelPanel| numberOfGifts is " + std::to_string(numberOfGifts) + " but " +
                     std::to_string(lstWheelGift.size()) + " gifts are authored; the wheel has " + std::to_string(n) + " slots");
    // 8 slots give 45 degrees each; 0 marks a wheel with no slots, which RotateWheel refuses.
    angeOfOneGift = n > 0 ? 360.0f / n : 0.0f;
    if (giftTemplate) giftTemplate->SetActive(false);
}

void LuckyWheelPanel::SetInfo() {
    SetPositionGift();
    // A spin cut short by the panel being hidden (its routine stops with it) leaves no locked buttons.
    if (!IsSpinning()) InteractableBtn(true);
}

void LuckyWheelPanel::SetPositionGift() {
    // Slots already built are kept, so a repeated call neither doubles them nor adds the weights
    // again.
    if (!lstLuckyWheelGift.empty() || !giftTemplate || !parentGifts) return;
    const int n = SlotCount();
    if (n == 0) return;
    // The won slot stops one slot's angle round from the top: the slots sit one slot back, so
    // it stops under the pointer.
    parentGifts->SetLocalRotation(Quaternion::Euler(0, 0, -angeOfOneGift));
    for (int i = 0; i < n; ++i) {
        GameObject* copy = Instantiate(giftTemplate.get(), parentGifts.get(), false);
        copy->SetName("Gift " + std::to_string(i));
        copy->SetActive(true);
        auto* slot = copy->GetComponent<LuckyWheelGift>();
        if (!slot) {
            Log::Error("[VORN] |LuckyWheelPanel| the gift template carries no LuckyWheelGift");
            return;
        }
        lstLuckyWheelGift.emplace_back(slot);
        const WheelGift& gift = lstWheelGift[i];
        // Together with the parent's turn, slot i sits i slots clockwise from the top: at 45
        // degrees each, slot 3 is at -90 under a parent at -45, so -135 in all.
        copy->transform()->SetLocalRotation(Quaternion::Euler(0, 0, -(360.0f / n) * (i - 1)));
        slot->Init(gift.ValueGift, gift.NameGift, gift.IconGift.get());
        // Fewer colours than slots repeat in order: with 3 colours, slot 3 takes colour 0 again.
        const Color c = slotColors.empty() ? Color::white : slotColors[i % slotColors.size()];
        slot->SetWedge(360.0f / n, c);
        lstRandomPercentageGift.push_back(gift.percentageGift);
    }
}

void LuckyWheelPanel::InteractableBtn(bool interactable) {
    if (btnSpin) btnSpin->interactable = interactable;
    if (btnClose) btnClose->interactable = interactable;
}

void LuckyWheelPanel::BtnSpin() {
    // A refused spin asks for no advertisement.
    if (!RotateWheel()) return;
    shopui::Rewarded(this, "lucky_wheel_btn_spin", [] {});
}

void LuckyWheelPanel::BtnClose() { OnHide(); }

bool LuckyWheelPanel::RotateWheel() {
    const bool drawable = std::any_of(lstRandomPercentageGift.begin(), lstRandomPercentageGift.end(), [](int w) { return w > 0; });
    if (!drawable || angeOfOneGift <= 0) {
        Log::Error("[VORN] |LuckyWheelPanel| no gift of the wheel has a positive weight; the spin is refused");
        return false;
    }
    // A spin under way is dropped without its reward, and the new one starts from the angle the
    // wheel had reached.
    if (corRotateWheel.IsRunning()) StopCoroutine(corRotateWheel);
    corRotateWheel = StartCoroutine(Spin(), "RotateWheel");
    return true;
}

Routine LuckyWheelPanel::Spin() {
    InteractableBtn(false);
    const float start = wheel ? wheel->localEulerAngles().z : 0.0f;
    currentTime = 0;
    const int k = CustomPercentRandom(lstRandomPercentageGift);
    lastDrawn_ = k;
    // Subtracting the start angle makes the wheel end on the full circles plus k slots. With 5
    // circles, 45 degrees, k = 3 and start 90 the target is 1800 + 135 - 90 = 1845, so it ends at
    // 1935, the same as 135, which undoes slot 3's -135 as the slots turn with the wheel.
    const float target = numberCircleRotate * 360 + (angeOfOneGift * k - start);
    const auto place = [&](float fraction) {
        if (wheel) wheel->SetLocalRotation(Quaternion::Euler(0, 0, start + target * fraction));
    };
    while (currentTime < timeRotate) {
        co_await nullptr;
        currentTime += Time::unscaledDeltaTime();
        // The elapsed share is capped at 1, so a long last frame does not read the curve past its
        // end.
        place(animCurve.Evaluate(std::min(1.0f, currentTime / std::max(timeRotate, 1e-4f))));
    }
    // Without keys the curve reads 0: the wheel still ends where the draw says.
    place(animCurve.length() > 0 ? animCurve.Evaluate(1) : 1.0f);
    InteractableBtn(true);
    // Reached only when the turn has finished, so a spin stopped midway pays nothing.
    GetReward(k);
}

void LuckyWheelPanel::GetReward(int indexGift) {
    if (indexGift < 0 || indexGift >= static_cast<int>(lstWheelGift.size())) return;
    const WheelGift& gift = lstWheelGift[indexGift];
    shopui::Show(currentReward, true);
    if (imgIconCurrentReward) {
        imgIconCurrentReward->sprite = gift.IconGift;
        imgIconCurrentReward->transform()->SetLocalScale(Vector3(2, 2, 1));
        imgIconCurrentReward->SetNativeSize();
    }
    if (txtValueReward) {
        txtValueReward->gameObject()->SetActive(true);
        txtValueReward->text = "x" + std::to_string(gift.ValueGift);
    }
    // Gifts with other names only show their picture and amount here.
    if (gift.NameGift == "Coin") {
        if (UtilityCoin* coins = DataManager::CoinUtility()) coins->Profile.Coin += gift.ValueGift;
        if (MenuPanel* menu = UIManager::Panel<MenuPanel>()) menu->OnChangedTextCoin();
        if (GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>()) hud->OnChangedTextCoin();
    }
}

VORN_COMPONENT(LuckyWheelPanel)

}  // namespace vorn
