// Components of the UI demo scene: two panels that switch with fades, a countdown ring and a
// capsule driven by the joystick and the track-pad.
#pragma once

#include "engine/ui/Controls.h"
#include "framework/input/Joystick.h"
#include "framework/ui/BaseUI.h"
#include "framework/ui/UIProgress.h"

namespace vorn {

class DemoPanel : public BaseUI {};

class UiDemo : public TickBehaviour {
public:
    Ref<BaseUI> first, second;
    Ref<Button> switchButton;
    float fade = 0.3f;
    void Start() override;
    void Switch();
    static void Reflect(Reflector& r);

private:
    bool showingFirst_ = true;
};

// A radial ring that empties over `seconds` and starts again, with the seconds left.
class CountdownRing : public TickBehaviour {
public:
    Ref<Image> ring;
    Ref<Text> label;
    float seconds = 10;
    void OnUpdate() override;
    static void Reflect(Reflector& r);

private:
    float left_ = -1;
    int shown_ = -1;
};

// Moves on the joystick's direction and turns with the track-pad.
class CapsuleMover : public TickBehaviour {
public:
    float speed = 4;
    float turnPerPixel = 0.25f;
    void OnUpdate() override;
    static void Reflect(Reflector& r);
};

}  // namespace vorn
