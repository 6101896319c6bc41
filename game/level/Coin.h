// Coin: a coin pickup of the map; its id is its index in the map's coin list. Collecting it
// adds valueCoin to the profile, marks it taken (it stays hidden on later loads) and
// refreshes the HUD's counter.
#pragma once

#include "engine/physics/Collider.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class Coin : public TickBehaviour {
public:
    int idCoin = 0;
    int valueCoin = 10;

    void OnTriggerEnter(Collider* other) override;

    void SetIDCoin(int id) { idCoin = id; }
    int GetIDCoin() const { return idCoin; }

    static void Reflect(Reflector& r);
};

}  // namespace vorn
