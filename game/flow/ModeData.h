// ModeData: one mode of the catalogue (folder "ModeData"); its place in the loaded list is the
// mode index everywhere (profile lists, scene "M" + index).
#pragma once

#include "engine/core/Asset.h"
#include "engine/math/Geometry.h"
#include "engine/ui/Sprite.h"

namespace vorn {

class ModeData final : public Asset {
public:
    std::string NameMode;
    Ref<Sprite> SpriteBGMode;
    Ref<Sprite> SpriteMode;
    Ref<Sprite> SpriteLoadScene;
    int Checkpoint = 0;   // number of checkpoints
    int NumberCoin = 0;   // number of coins
    bool IsComingSoon = false;
    // The music loop of play in this mode (an AudioConfig music name).
    std::string Music = "BGIngame";

    int GetCheckpoint() const { return Checkpoint; }

    static void Reflect(Reflector& r);
};

}  // namespace vorn
