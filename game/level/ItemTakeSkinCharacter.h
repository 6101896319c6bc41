// ItemTakeSkinCharacter: a figure on the course offering a skin.
// Stand-in for the flow: the skin id and the hiding the map asks for after a skin is
// unlocked; the items' work replaces it.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class ItemTakeSkinCharacter : public TickBehaviour {
public:
    int idSkin = 0;

    void SetID(int id) { idSkin = id; }
    // Hides the figure if its skin is already unlocked.
    void HideSkinUnlock();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
