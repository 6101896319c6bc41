// ChooseMode: one mode card of the menu: name, checkpoint progress, an online count, and a
// coming-soon badge instead of the button for modes not ready yet.
#pragma once

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class ChooseMode : public TickBehaviour {
public:
    Ref<Text> txtMode;
    Ref<Text> txtProgressCheckpoint;
    Ref<Text> txtOnline;
    Ref<Image> imageBGMode;
    Ref<Image> imageMode;
    Ref<GameObject> comingSoon;
    Ref<GameObject> bgPlayer;
    Ref<Button> btnChoose;
    int idMode = 0;

    void Awake() override;
    void OnEnable() override;

    void SetMode(int id);
    void OnChangedTextOnline();
    void OnChangedTextProgressCheckpoint();
    void OnClickChooseMode();
    bool IsChoosable() const;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
