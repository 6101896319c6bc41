// ItemSwitchChain: a lever that raises a platform for a while. One pull: lever 0.5 s,
// platform up 5 s, a 2 s pause (real time), lever back 0.5 s, platform down 2 s; it can be
// pulled again once the platform is down, 10 s after the pull.
#pragma once

#include <functional>

#include "game/level/Items.h"

namespace vorn {

class ItemSwitchChain : public Items {
public:
    static constexpr float kTimeLever = 0.5f;
    static constexpr float kTimeUp = 5;
    static constexpr float kTimeWait = 2;
    static constexpr float kTimeDown = 2;

    Ref<Transform> swtich;
    float rotate = 0;
    Ref<Transform> transMove;
    float distanceMove = 0;
    bool isOpen = false;

    void Awake() override;
    void Interact() override;
    void MoveTransform(float timeMove, bool moveBack, std::function<void()> comple);

    static void Reflect(Reflector& r);

private:
    float leverRestX_ = 0;
};

}  // namespace vorn
