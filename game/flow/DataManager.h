// DataManager: the six saved sections of the player profile, each a DataUtility under its own
// store key, created once before the first scene loads (a start-up hook) and then read and
// changed in place by everyone:
//
//   DataManager::GamePlayUtility()->Profile.OnChangedCheckPointInMap(id);
//   DataManager::CoinUtility()->Profile.IncreaseCoin(idcoin, 1);
//
// The sections are written back when the application loses focus, is paused or quits.
// Until OnInit has run every accessor returns null.
#pragma once

#include <memory>
#include <vector>

#include "game/flow/ProfileCoin.h"
#include "game/flow/ProfileGamePlay.h"
#include "game/flow/ProfileRate.h"
#include "game/flow/ProfileSelf.h"
#include "game/flow/ProfileSettings.h"
#include "game/flow/ProfileShop.h"

namespace vorn {

class DataManager {
public:
    static UtilitySelf* SelfUtility();
    static UtilityGamePlay* GamePlayUtility();
    static UtilitySettings* SettingsUtility();
    static UtilityShop* ShopUtility();
    static UtilityRate* RateUtility();
    static UtilityCoin* CoinUtility();
    static void SetSelfUtility(std::unique_ptr<UtilitySelf> u);
    static void SetGamePlayUtility(std::unique_ptr<UtilityGamePlay> u);
    static void SetSettingsUtility(std::unique_ptr<UtilitySettings> u);
    static void SetShopUtility(std::unique_ptr<UtilityShop> u);
    static void SetRateUtility(std::unique_ptr<UtilityRate> u);
    static void SetCoinUtility(std::unique_ptr<UtilityCoin> u);

    // Creates, in this order, the self, gameplay, settings, shop, rate and coin utilities;
    // each loads its section at once. Utilities made earlier are dropped (they stop listening).
    static void OnInit();

    // Fits the sections to the content catalogue: `coinsPerMode` has one coin count per mode,
    // `skins` is the number of skins. Gameplay, shop (the worn skin first), then coin lists. Sections
    // that do not exist yet are skipped.
    static void FitToCatalogue(const std::vector<int>& coinsPerMode, int skins);

    // Drops every section without saving (tests).
    static void Clear();
};

}  // namespace vorn
