// CointText: the animated coin label. A label counts up or down to a coin count over 0.5 s on
// unscaled time; one animation runs at a time across all labels that use IncreaseCoin.
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"

namespace vorn {

class CointText {
public:
    static inline Tween tweenCoin;
    // Stops the previous IncreaseCoin animation, whichever label it was on, and animates
    // `txtCoin` from the number it shows to `coin`.
    static void IncreaseCoin(Text* txtCoin, int coin);
    // The animation itself: from the whole number written in `label` to `to`. A label that does
    // not hold a whole number jumps to `to` with a warning and no tween is made.
    static Tween AnimateLabel(Text* label, int to);
};

}  // namespace vorn
