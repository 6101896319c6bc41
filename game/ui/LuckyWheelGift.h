// LuckyWheelGift: one slot of the lucky wheel: a coloured wedge with the gift's icon and
// "x<amount>". The icon and the label are authored turned by 45 degrees; Init turns them back
// so they read along the slot's middle line.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class LuckyWheelGift : public TickBehaviour {
public:
    std::string NameGift;
    int ValueGift = 0;
    Ref<Image> imgIconGift;
    Ref<Text> txtNameValueGift;
    // The slot's wedge of the wheel (a filled circle), sized by the panel to one slot's angle.
    Ref<Image> wedge;

    void Init(int valueGift, const std::string& nameGift, Sprite* iconGift);
    // Fills the wedge to `degrees` of the circle, centred on the slot's middle line.
    void SetWedge(float degrees, const Color& color);

    static void Reflect(Reflector& r);
};

}  // namespace vorn
