// ItemHelicopter: a helicopter that flies the parked player to targetMove: blades spinning,
// lift-off after 2 s, an 8 s flight easing in; then a new chapter or the end of the mode.
#pragma once

#include "engine/tween/Tween.h"
#include "game/flow/TypeTeleport.h"
#include "game/level/Items.h"

namespace vorn {

class ItemHelicopter : public Items {
public:
    static constexpr float kTimeBladeTurn = 1;
    static constexpr float kDelayFly = 2;
    static constexpr float kTimeFly = 8;

    TypeTeleport typeTeleport = TypeTeleport::None;
    Ref<GameObject> camHelicopter;
    Ref<Transform> helicopterBlades;
    Ref<Transform> helicopter;
    Ref<Transform> targetMove;
    Ref<Transform> targetTele;
    bool isStart = false;
    Tween tweenMoveHelicopter;

    void OnDisable() override;
    void Interact() override;

    void MoveEndHelicopter();
    void EndMap();
    void NewChapter();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
