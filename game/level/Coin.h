// Coin: a coin pickup of the map; its id is its index in the map's coin list.
// Stand-in for the flow: the id the map assigns; the level objects' work replaces it.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class Coin : public TickBehaviour {
public:
    int idCoin = 0;
    int valueCoin = 10;

    void SetIDCoin(int id) { idCoin = id; }
    int GetIDCoin() const { return idCoin; }

    static void Reflect(Reflector& r);
};

}  // namespace vorn
