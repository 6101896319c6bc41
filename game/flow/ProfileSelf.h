// ProfileSelf ("self_data"): per-run item state of the player.
#pragma once

#include "framework/data/DataUtility.h"

namespace vorn {

struct ProfileSelf {
    bool Hammer = false;  // the current mode's hammer has been taken (its pickup stays hidden)

    template <class V>
    static void Fields(V& v) {
        v("Hammer", &ProfileSelf::Hammer);
    }
};

class UtilitySelf : public DataUtility<ProfileSelf> {
public:
    using DataUtility::DataUtility;
};

}  // namespace vorn
