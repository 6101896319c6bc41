// LuckyWheelPanel: a wheel of gifts. Spin turns the wheel for `timeRotate` seconds along the
// authored easing curve (on unscaled time: full speed in slow motion) and stops it with the
// gift drawn by weight under the pointer at the top; the won gift's icon and amount then show.
// A rewarded advertisement is asked for as the wheel starts; the spin does not wait for it.
// A won "Coin" gift is added to the player's coins. Enter spins, Escape closes.
#pragma once

#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/ui/Controls.h"
#include "framework/ui/BaseUI.h"
#include "game/ui/LuckyWheelGift.h"
#include "game/ui/WheelGift.h"

namespace vorn {

class LuckyWheelPanel : public BaseUI {
public:
    Ref<Button> btnSpin;
    Ref<Button> btnClose;
    Ref<GameObject> giftTemplate;
    Ref<GameObject> currentReward;
    Ref<Image> imgIconCurrentReward;
    Ref<Text> txtValueReward;
    Ref<Transform> parentGifts;
    Ref<Transform> wheel;
    AnimationCurve animCurve;
    std::vector<WheelGift> lstWheelGift;
    std::vector<Ref<LuckyWheelGift>> lstLuckyWheelGift;
    std::vector<int> lstRandomPercentageGift;
    int numberOfGifts = 8;
    float timeRotate = 5;
    float numberCircleRotate = 5;
    CoroutineHandle corRotateWheel;
    float angeOfOneGift = 0;
    float currentTime = 0;
    // Wedge colours, in turn around the wheel.
    std::vector<Color> slotColors;

    void Awake() override;
    void SetInfo() override;
    void SetPositionGift();
    // False (with an error line) when no gift can be drawn: the wheel stays still.
    bool RotateWheel();
    void GetReward(int indexGift);
    void InteractableBtn(bool interactable);
    void BtnSpin();
    void BtnClose();
    // The slots the wheel has: numberOfGifts, but never more than there are gifts.
    int SlotCount() const;
    bool IsSpinning() const { return corRotateWheel.IsRunning(); }
    // The gift the running or last spin drew (-1 before the first).
    int lastDrawn() const { return lastDrawn_; }

    static void Reflect(Reflector& r);

private:
    Routine Spin();
    int lastDrawn_ = -1;
};

}  // namespace vorn
