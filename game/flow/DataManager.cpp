/*
 * Keeps the sections of the profile in one static object and hands out plain pointers to them. A
 * start-up hook fills it through OnInit, ManagerGame later has the sections fitted to the loaded
 * content, and Clear empties it. The objects are owned here and die on Clear, OnInit or the
 * matching setter, so callers should fetch a pointer anew instead of keeping it.
 */
#include "game/flow/DataManager.h"

#include "engine/core/Startup.h"
#include "engine/core/TypeOf.h"

namespace vorn {

namespace {

struct Sections {
    // The notifications the utilities listen to are made first, so they are destroyed after
    // the sections at exit and every utility can still unsubscribe.
    Sections() {
        Application::focusChanged();
        Application::quitting();
        TickUpdateManager::OnPause();
    }
    std::unique_ptr<UtilitySelf> self;
    std::unique_ptr<UtilityGamePlay> gamePlay;
    std::unique_ptr<UtilitySettings> settings;
    std::unique_ptr<UtilityShop> shop;
    std::unique_ptr<UtilityRate> rate;
    std::unique_ptr<UtilityCoin> coin;
};

// Built on the first call, so it is ready whichever start-up code asks first.
Sections& Stored() {
    static Sections s;
    return s;
}

}  // namespace

UtilitySelf* DataManager::SelfUtility() {
    return Stored().self.get();
}
UtilityGamePlay* DataManager::GamePlayUtility() {
    return Stored().gamePlay.get();
}
UtilitySettings* DataManager::SettingsUtility() {
    return Stored().settings.get();
}
UtilityShop* DataManager::ShopUtility() {
    return Stored().shop.get();
}
UtilityRate* DataManager::RateUtility() {
    return Stored().rate.get();
}
UtilityCoin* DataManager::CoinUtility() {
    return Stored().coin.get();
}
// Assigning deletes the previous utility, but by then the new one has already been constructed.
// OnInit therefore clears everything before it makes replacements. The other setters work the same
// way.
void DataManager::SetSelfUtility(std::unique_ptr<UtilitySelf> u) {
    Stored().self = std::move(u);
}
void DataManager::SetGamePlayUtility(std::unique_ptr<UtilityGamePlay> u) {
    Stored().gamePlay = std::move(u);
}
void DataManager::SetSettingsUtility(std::unique_ptr<UtilitySettings> u) {
    Stored().settings = std::move(u);
}
void DataManager::SetShopUtility(std::unique_ptr<UtilityShop> u) {
    Stored().shop = std::move(u);
}
void DataManager::SetRateUtility(std::unique_ptr<UtilityRate> u) {
    Stored().rate = std::move(u);
}
void DataManager::SetCoinUtility(std::unique_ptr<UtilityCoin> u) {
    Stored().coin = std::move(u);
}

void DataManager::OnInit() {
    // Old utilities go first, so each section has one listener and one writer.
    Clear();
    SetSelfUtility(std::make_unique<UtilitySelf>("self_data"));
    SetGamePlayUtility(std::make_unique<UtilityGamePlay>("gameplay_data"));
    SetSettingsUtility(std::make_unique<UtilitySettings>("settings_data"));
    SetShopUtility(std::make_unique<UtilityShop>("shop_data"));
    SetRateUtility(std::make_unique<UtilityRate>("rate_data"));
    SetCoinUtility(std::make_unique<UtilityCoin>("coin_data"));
}

// The length of coinsPerMode is the number of modes: {30, 12, 0} fits the gameplay section to 3
// modes and passes those three counts to the coin section.
void DataManager::FitToCatalogue(const std::vector<int>& coinsPerMode, int skins) {
    const int modes = static_cast<int>(coinsPerMode.size());
    if (UtilityGamePlay* g = GamePlayUtility()) g->Profile.FitToModes(modes);
    if (UtilityShop* s = ShopUtility()) s->Profile.FitToSkins(skins);
    if (UtilityCoin* c = CoinUtility()) c->Profile.FitToModes(coinsPerMode);
}

// Only the contents go; the holder itself stays, so OnInit can fill it again.
void DataManager::Clear() {
    Sections& s = Stored();
    s.self.reset();
    s.gamePlay.reset();
    s.settings.reset();
    s.shop.reset();
    s.rate.reset();
    s.coin.reset();
}

// Before the tick scheduler (10) and everything after it that reads the profile.
VORN_STARTUP_HOOK(BeforeSceneLoad, 0, "DataManager", [] { DataManager::OnInit(); })

}  // namespace vorn
