// ProfileSettings ("settings_data"): the player's settings panel choices.
#pragma once

#include "framework/data/DataUtility.h"

namespace vorn {

struct ProfileSettings {
    float Sensivity = 0.5f;  // camera turning sensitivity
    bool Music = true;
    bool Sound = true;
    bool Vibrate = true;

    template <class V>
    static void Fields(V& v) {
        v("Sensivity", &ProfileSettings::Sensivity)("Music", &ProfileSettings::Music)(
            "Sound", &ProfileSettings::Sound)("Vibrate", &ProfileSettings::Vibrate);
    }
};

class UtilitySettings : public DataUtility<ProfileSettings> {
public:
    using DataUtility::DataUtility;
};

}  // namespace vorn
