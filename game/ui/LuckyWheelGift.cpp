/*
 * Dresses one copy of the slot template: Init writes the gift's data, picture and amount, and
 * SetWedge sizes and colours its slice.
 */
#include "game/ui/LuckyWheelGift.h"

namespace vorn {

void LuckyWheelGift::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("NameGift", &LuckyWheelGift::NameGift)
        .Field("ValueGift", &LuckyWheelGift::ValueGift)
        .Field("imgIconGift", &LuckyWheelGift::imgIconGift)
        .Field("txtNameValueGift", &LuckyWheelGift::txtNameValueGift)
        .Field("wedge", &LuckyWheelGift::wedge);
}

void LuckyWheelGift::Init(int valueGift, const std::string& nameGift, Sprite* iconGift) {
    NameGift = nameGift;
    ValueGift = valueGift;
    if (imgIconGift) {
        if (iconGift) {
            imgIconGift->sprite = iconGift;
            imgIconGift->SetNativeSize();
        }
        // Rotate adds to the current turn, so a second Init on the same slot would tilt the icon
        // and label another 45 degrees.
        imgIconGift->transform()->Rotate(Vector3(0, 0, -45));
    }
    if (txtNameValueGift) {
        txtNameValueGift->transform()->Rotate(Vector3(0, 0, -45));
        txtNameValueGift->text = "x" + std::to_string(valueGift);
    }
}

void LuckyWheelGift::SetWedge(float degrees, const Color& color) {
    if (!wedge) return;
    wedge->type = ImageType::Filled;
    wedge->fillMethod = FillMethod::Radial360;
    wedge->fillOrigin = 2;  // from the top, clockwise
    wedge->fillClockwise = true;
    // 45 degrees gives a fill of 0.125, from the top clockwise to -45; the turn by 22.5 below
    // moves it to between 22.5 and -22.5.
    wedge->SetFillAmount(degrees / 360.0f);
    wedge->color = color;
    // Back by half the wedge, so the wedge straddles the slot's middle line.
    wedge->transform()->SetLocalRotation(Quaternion::Euler(0, 0, degrees / 2));
}

VORN_COMPONENT(LuckyWheelGift)

}  // namespace vorn
