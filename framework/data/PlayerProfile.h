// Small sample records of the saved-data layer; the game's own sections live in game/flow.
//   PlayerUtility settings("player_profile");  settings.Profile.Sound = false;
#pragma once

#include <string>
#include <string_view>

#include "engine/math/Vector.h"
#include "framework/data/DataUtility.h"
#include "framework/data/JsonRecord.h"

namespace vorn {

struct PlayerProfile {
    bool Sound = true;
    bool Light = true;

    template <class V>
    static void Fields(V& v) {
        v("Sound", &PlayerProfile::Sound)("Light", &PlayerProfile::Light);
    }
};

class PlayerUtility : public DataUtility<PlayerProfile> {
public:
    using DataUtility::DataUtility;
};

struct ItemInGameData {
    std::string Id;
    Vector3 Position;

    template <class V>
    static void Fields(V& v) {
        v("Id", &ItemInGameData::Id)("Position", &ItemInGameData::Position);
    }
};

// A JSON tree parsed from text; text that is not JSON gives null and a warning.
struct JsonData {
    RecordJson ObjectData;
    explicit JsonData(std::string_view text);
};

}  // namespace vorn
