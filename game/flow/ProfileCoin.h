// ProfileCoin ("coin_data"): coins owned and, per mode, which of its coins have been taken.
#pragma once

#include <optional>
#include <vector>

#include "framework/data/DataUtility.h"

namespace vorn {

struct CoinMap {
    std::vector<bool> ListCoinMap;  // per coin of the mode, in the map's coin order: taken

    template <class V>
    static void Fields(V& v) {
        v("ListCoinMap", &CoinMap::ListCoinMap);
    }
};

struct ProfileCoin {
    int Coin = 0;
    std::vector<std::optional<CoinMap>> ListCoin;  // per mode; null entries are mended by fitting

    template <class V>
    static void Fields(V& v) {
        v("Coin", &ProfileCoin::Coin)("ListCoin", &ProfileCoin::ListCoin);
    }

    // Adds `coin` to Coin (again, for a coin already taken) and marks coin `idcoin` of the
    // current mode (the gameplay section's Map) as taken.
    void IncreaseCoin(int idcoin, int coin);
    // The same for a given mode.
    void IncreaseCoin(int idcoin, int coin, int map);

    // At least one entry per mode, each with at least coinsPerMode[m] flags; nothing is
    // shortened, so a mode whose coin count shrinks keeps its old flags.
    void FitToModes(const std::vector<int>& coinsPerMode);
};

class UtilityCoin : public DataUtility<ProfileCoin> {
public:
    using DataUtility::DataUtility;
};

}  // namespace vorn
