#include "game/level/Coin.h"

namespace vorn {

void Coin::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("idCoin", &Coin::idCoin);
    r.Field("valueCoin", &Coin::valueCoin);
}

VORN_COMPONENT(Coin)

}  // namespace vorn
