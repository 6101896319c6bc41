// TakeMePanel: the offer of a skin found in the level, the skin turning on its stand. Take now
// asks for a rewarded advertisement and, granted, the player owns and wears the skin and the
// level hides its pickups of owned skins; Later goes through an interstitial. Either way the
// popup closes and play goes on. Enter is Take now, Escape is Later.
#pragma once

#include "engine/ui/Controls.h"
#include "framework/ui/BaseUI.h"
#include "game/ui/SkinPreview3D.h"

namespace vorn {

class TakeMePanel : public BaseUI {
public:
    Ref<vorn::SkinPreview3D> SkinPreview3D;
    Ref<Transform> cameraView3D;
    int idSkin = 0;
    Ref<Button> btnLater;
    Ref<Button> btnTakeNow;
    // The offered skin's name on the card.
    Ref<Text> txtNameSkin;

    void Awake() override;
    void SetInfo() override;
    void SetIdAndActiveSkin3D(int id);
    void OnClickLater();
    void OnClickTakeNow();
    void Close();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
