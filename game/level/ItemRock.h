// ItemRock: a pile of rocks blocking the way. A player carrying the TNT charge places it: a
// 5 s fuse, the blast throws the rocks (50 impulse each, outwards and up), its effect shows
// for 2 s, and 5 s after the blast the rocks and the pile are gone.
#pragma once

#include <vector>

#include "engine/physics/Rigidbody.h"
#include "game/level/Items.h"

namespace vorn {

class ItemRock : public Items {
public:
    static constexpr float kTimeFuse = 5;
    static constexpr float kTimeVfx = 2;
    static constexpr float kTimeRocksGone = 5;
    static constexpr float kForce = 50;

    std::vector<Ref<Rigidbody>> listRock;
    Ref<GameObject> TNTExplosion;
    Ref<GameObject> TNTPick;
    Ref<GameObject> vfxExplosion;
    Ref<GameObject> spriteSuggest;

    void Interact() override;

    // The blast direction for the pile's axes and three draws: s > 0.5 gives +side, f in
    // [0.3, 1] forward, u in [0.2, 0.6] up; zero when the sum is too short to normalise.
    static Vector3 BlastDirection(const Vector3& side, const Vector3& forward, const Vector3& up, float s, float f,
                                  float u);

    static void Reflect(Reflector& r);

private:
    Routine IEFuse();
    Routine IEBlast();
};

}  // namespace vorn
