/*
 * Adds coins to the balance and records which coins of a mode are taken. The shorter IncreaseCoin
 * picks the mode and hands over to the longer one, which never grows the lists and so relies on
 * FitToModes having run.
 */
#include "game/flow/ProfileCoin.h"

#include <algorithm>

#include "game/flow/DataManager.h"
#include "game/flow/ProfileRules.h"

namespace vorn {

void ProfileCoin::IncreaseCoin(int idcoin, int coin) {
    const UtilityGamePlay* gameplay = DataManager::GamePlayUtility();
    // Without the gameplay section the coin is booked under mode 0.
    IncreaseCoin(idcoin, coin, gameplay ? gameplay->Profile.Map : 0);
}

void ProfileCoin::IncreaseCoin(int idcoin, int coin, int map) {
    // The coins are the player's even if the flag cannot be recorded.
    Coin = profile::SaturatingAdd(Coin, coin);
    if (!profile::InRange(ListCoin, map) || !ListCoin[map])
        return profile::OutOfRange("ProfileCoin", "mode", map, ListCoin.size());
    std::vector<bool>& flags = ListCoin[map]->ListCoinMap;
    if (!profile::InRange(flags, idcoin))
        return profile::OutOfRange("ProfileCoin", "coin", idcoin, flags.size());
    flags[idcoin] = true;
}

void ProfileCoin::FitToModes(const std::vector<int>& coinsPerMode) {
    const size_t modes = coinsPerMode.size();
    if (ListCoin.size() < modes) ListCoin.resize(modes);
    for (size_t m = 0; m < modes; ++m) {
        if (!ListCoin[m]) ListCoin[m] = CoinMap{};
        std::vector<bool>& flags = ListCoin[m]->ListCoinMap;
        // A negative count becomes 0 before the cast, since -1 as a size_t would ask for an
        // enormous list.
        const auto coins = static_cast<size_t>(std::max(coinsPerMode[m], 0));
        if (flags.size() < coins) flags.resize(coins, false);
    }
}

}  // namespace vorn
