// ProfileRate ("rate_data"): the rate popup's history.
#pragma once

#include "framework/data/DataUtility.h"

namespace vorn {

struct ProfileRate {
    bool IsRated = false;    // the player gave a star rating
    int NumberShowRate = 0;  // times the rate popup has been shown

    template <class V>
    static void Fields(V& v) {
        v("IsRated", &ProfileRate::IsRated)("NumberShowRate", &ProfileRate::NumberShowRate);
    }
};

class UtilityRate : public DataUtility<ProfileRate> {
public:
    using DataUtility::DataUtility;
};

}  // namespace vorn
