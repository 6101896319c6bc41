// ChooseMode: one mode card of the menu: picture, name, checkpoint progress, an online count,
// and for a mode not ready yet a greyed card with a coming-soon badge that cannot be chosen.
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
