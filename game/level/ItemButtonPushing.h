// ItemButtonPushing: a push button (ButtonCircle) or a lever that the player operates once.
// The player pushes, the button lights green (or the lever handle slides in 0.5 s), and the
// effect runs: an object moves or turns in 2 s, or objects are shown and hidden.
#pragma once

#include <string>

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/level/Items.h"

namespace vorn {

enum class TypeButton { None = 0, Lever = 1, ButtonCircle = 2 };
enum class TypeActiveButton { None = 0, MoveObject = 1, RotateObject = 2, ActiveObject = 3, RotateTwoDoor = 4 };

class ItemButtonPushing : public Items {
public:
    static constexpr float kTimeLever = 0.5f;
    static constexpr float kTimeActive = 2;

    TypeButton typeButton = TypeButton::None;
    std::string soundButton;
    Ref<MeshRenderer> meshButton;
    Ref<GameObject> arrowTut;
    Ref<Transform> lever;
    Vector3 distanceMoveLever;
    TypeActiveButton typeActiveButton = TypeActiveButton::None;
    std::string soundActive;
    Ref<Transform> objectMove;
    Ref<Transform> targetMove;
    Vector3 rotateObject;
    Ref<GameObject> objectActive;
    Ref<GameObject> objectTwoDoor;
    Ref<BoxCollider> boxCollider;

    void Awake() override;
    void Interact() override;
    void ActiveButton3dOrLever();
    void ActiveButton();

    static void Reflect(Reflector& r);
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::TypeButton, {"None", vorn::TypeButton::None}, {"Lever", vorn::TypeButton::Lever},
                {"ButtonCircle", vorn::TypeButton::ButtonCircle})
VORN_ENUM_NAMES(vorn::TypeActiveButton, {"None", vorn::TypeActiveButton::None},
                {"MoveObject", vorn::TypeActiveButton::MoveObject}, {"RotateObject", vorn::TypeActiveButton::RotateObject},
                {"ActiveObject", vorn::TypeActiveButton::ActiveObject},
                {"RotateTwoDoor", vorn::TypeActiveButton::RotateTwoDoor})
