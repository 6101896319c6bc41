/*
 * Checks how the player's saved progress moves between the PlayerPrefs store and the six sections
 * that DataManager holds. Start-up reads the stored text into the sections, the catalogue fitting
 * brings their lists to size, and focus, pause or quit events sent through the runtime write them
 * back. The tests therefore fill the store before Start() when they check loading, and change the
 * sections after it when they check saving. Sections and store are both static, so the fixture
 * clears them around each test.
 */
#include "game/flow/DataManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "engine/prefs/PlayerPrefs.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Stored() looks at these keys alone, so the ".corrupt" copies never show up in its result.
const char* const kKeys[] = {"self_data", "gameplay_data", "settings_data",
                             "shop_data", "rate_data",     "coin_data"};

class DataManagerTest : public test::EngineTest {
protected:
    // Start-up loads whatever the store holds, so it has to be empty before a test puts in its own
    // text.
    DataManagerTest() { PlayerPrefs::DeleteAll(); }
    ~DataManagerTest() override {
        // The first test expects a null section before start-up, which would fail if sections
        // outlived the test that made them.
        DataManager::Clear();
        PlayerPrefs::DeleteAll();
    }
    // Start-up as the application does it, then the catalogue's fitting: three modes with
    // 2, 0 and 5 coins, four skins.
    void Start() {
        // A failed ASSERT returns from this helper only: the fitting is skipped but the calling
        // test goes on.
        ASSERT_TRUE(rt().Boot());
        DataManager::FitToCatalogue({2, 0, 5}, 4);
    }
    // Takes the raw text, so a comparison also covers field order and number format. The map has
    // six entries whatever was saved, because every key is assigned.
    std::map<std::string, std::string> Stored() const {
        std::map<std::string, std::string> out;
        for (const char* k : kKeys) out[k] = PlayerPrefs::GetString(k);
        return out;
    }
};

TEST_F(DataManagerTest, StartUpCreatesTheSixSectionsUnderTheirKeys) {
    EXPECT_EQ(DataManager::SelfUtility(), nullptr);
    Start();
    ASSERT_NE(DataManager::SelfUtility(), nullptr);
    EXPECT_EQ(DataManager::SelfUtility()->key, "self_data");
    EXPECT_EQ(DataManager::GamePlayUtility()->key, "gameplay_data");
    EXPECT_EQ(DataManager::SettingsUtility()->key, "settings_data");
    EXPECT_EQ(DataManager::ShopUtility()->key, "shop_data");
    EXPECT_EQ(DataManager::RateUtility()->key, "rate_data");
    EXPECT_EQ(DataManager::CoinUtility()->key, "coin_data");
}

TEST_F(DataManagerTest, FreshInstallSavesTheFittedDefaultsOnPause) {
    Start();
    // Booting and fitting change the sections in memory only; nothing is stored for this key until
    // the pause.
    EXPECT_FALSE(PlayerPrefs::HasKey("gameplay_data"));
    rt().NotifyPause(true);
    // The list lengths come from the fitting: three modes give three entries in each gameplay
    // list, {2, 0, 5} gives coin lists of two, none and five flags, and four skins give four
    // entries in both shop lists. A mode without coins keeps an empty list, so the mode index
    // still matches. Only the first skin starts unlocked.
    const std::map<std::string, std::string> expected = {
        {"self_data", R"({"Hammer":false})"},
        {"gameplay_data",
         R"({"Map":0,"ListCheckPointEachMap":[-1,-1,-1],"ListTimePlayGame":[0,0,0],"ListModeCompleted":[false,false,false]})"},
        {"settings_data", R"({"Sensivity":0.5,"Music":true,"Sound":true,"Vibrate":true})"},
        {"shop_data", R"({"SkinCurrent":0,"ListSkinUnlocked":[true,false,false,false],"ListShopData":[)"
                      R"({"NameSkin":"","isUnlocked":false},{"NameSkin":"","isUnlocked":false},)"
                      R"({"NameSkin":"","isUnlocked":false},{"NameSkin":"","isUnlocked":false}]})"},
        {"rate_data", R"({"IsRated":false,"NumberShowRate":0})"},
        {"coin_data", R"({"Coin":0,"ListCoin":[{"ListCoinMap":[false,false]},{"ListCoinMap":[]},)"
                      R"({"ListCoinMap":[false,false,false,false,false]}]})"},
    };
    EXPECT_EQ(Stored(), expected);
}

TEST_F(DataManagerTest, PlayChangesLandInTheStoreAtEveryBackgroundTransition) {
    const std::vector<std::pair<const char*, std::function<void(Runtime&)>>> sends = {
        {"focus lost", [](Runtime& r) { r.NotifyFocus(false); }},
        {"paused", [](Runtime& r) { r.NotifyPause(true); }},
        {"quit", [](Runtime& r) { r.NotifyQuit(); }},
    };
    Start();
    int coins = 0;
    // Every pass makes new changes before its event, so a save left by the previous event cannot
    // satisfy the coin check: the stored total must be 5, then 10, then 15.
    for (const auto& [name, send] : sends) {
        auto& g = DataManager::GamePlayUtility()->Profile;
        // The mode is picked before the coin is added, as the flag is expected in that mode's
        // list. Index 4 is the last of the five coins in mode 2.
        g.Map = 2;
        g.IncreseCheckPointInMap();
        DataManager::CoinUtility()->Profile.IncreaseCoin(4, 5);
        coins += 5;
        DataManager::SettingsUtility()->Profile.Sensivity = 0.8f;
        send(rt());
        // Reading into a new profile shows what the store holds, apart from the live section.
        ProfileGamePlay back;
        ASSERT_TRUE(JsonRecord::Read(PlayerPrefs::GetString("gameplay_data"), back).parsed) << name;
        EXPECT_EQ(back.CheckPointInMode(2), g.CheckPointInMode(2)) << name;
        ProfileCoin coin;
        ASSERT_TRUE(JsonRecord::Read(PlayerPrefs::GetString("coin_data"), coin).parsed) << name;
        EXPECT_EQ(coin.Coin, coins) << name;
        EXPECT_TRUE(coin.ListCoin[2]->ListCoinMap[4]) << name;
        // The trailing comma makes this an exact match: 0.8f must be written as 0.8, not with the
        // extra digits of its float value.
        EXPECT_NE(PlayerPrefs::GetString("settings_data").find("\"Sensivity\":0.8,"), std::string::npos);
    }
}

TEST_F(DataManagerTest, StoredSectionsRoundTripThroughStartUp) {
    // The lists already have the catalogue's lengths, so the fitting has nothing to change and the
    // text can be compared as a whole. The values sit at edges: 0.33333334 must read back as
    // exactly the float 1/3, and 2147483647 is the largest 32-bit int.
    const std::map<std::string, std::string> saved = {
        {"self_data", R"({"Hammer":true})"},
        {"gameplay_data",
         R"({"Map":1,"ListCheckPointEachMap":[3,-1,0],"ListTimePlayGame":[12,0,7],"ListModeCompleted":[true,false,false]})"},
        {"settings_data", R"({"Sensivity":0.33333334,"Music":false,"Sound":true,"Vibrate":false})"},
        {"shop_data",
         R"({"SkinCurrent":2,"ListSkinUnlocked":[true,false,true,false],"ListShopData":[)"
         R"({"NameSkin":"Red","isUnlocked":true},{"NameSkin":"","isUnlocked":false},)"
         R"({"NameSkin":"","isUnlocked":false},{"NameSkin":"\u00e9t\u00e9","isUnlocked":false}]})"},
        {"rate_data", R"({"IsRated":true,"NumberShowRate":4})"},
        {"coin_data", R"({"Coin":2147483647,"ListCoin":[{"ListCoinMap":[true,false]},{"ListCoinMap":[]},)"
                      R"({"ListCoinMap":[false,false,true,false,false]}]})"},
    };
    for (const auto& [k, v] : saved) PlayerPrefs::SetString(k, v);
    LogCapture cap;
    Start();
    EXPECT_TRUE(DataManager::SelfUtility()->Profile.Hammer);
    EXPECT_EQ(DataManager::GamePlayUtility()->Profile.CheckPointInMode(0), 3);
    EXPECT_EQ(DataManager::SettingsUtility()->Profile.Sensivity, 1.0f / 3.0f);
    EXPECT_EQ(DataManager::ShopUtility()->Profile.ListShopData[3]->NameSkin, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(DataManager::RateUtility()->Profile.NumberShowRate, 4);
    rt().NotifyPause(true);
    std::map<std::string, std::string> expected = saved;
    const std::string escaped = "\\u00e9t\\u00e9";  // written back as plain UTF-8
    // In the raw string the escapes are literal characters, so 13 characters are replaced by 5
    // bytes of UTF-8.
    expected["shop_data"].replace(expected["shop_data"].find(escaped), escaped.size(), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(Stored(), expected);
    // Section messages put the key between bars, as in |rate_data|, so a bar in a warning means a
    // section complained.
    EXPECT_FALSE(cap.Contains(LogLevel::Warning, "|"));
}

TEST_F(DataManagerTest, ADamagedSectionStartsFreshAndIsKeptAside) {
    // Two kinds of damage. The coin text breaks off inside a value and cannot be parsed, so the
    // whole section falls back to defaults and the 50 coins are not loaded. The rate text parses
    // but has a string where an integer belongs, so only that field becomes 0 and IsRated stays
    // true. Both originals are kept under a ".corrupt" key.
    PlayerPrefs::SetString("coin_data", R"({"Coin":50,"ListCoin":[{"ListCoinMap":[tru)");
    PlayerPrefs::SetString("rate_data", R"({"IsRated":true,"NumberShowRate":"three"})");
    PlayerPrefs::SetString("self_data", R"({"Hammer":true})");
    LogCapture cap;
    Start();
    EXPECT_EQ(DataManager::CoinUtility()->Profile.Coin, 0);
    EXPECT_EQ(PlayerPrefs::GetString("coin_data.corrupt"), R"({"Coin":50,"ListCoin":[{"ListCoinMap":[tru)");
    EXPECT_TRUE(DataManager::RateUtility()->Profile.IsRated);
    EXPECT_EQ(DataManager::RateUtility()->Profile.NumberShowRate, 0);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "[VORN] |rate_data| /NumberShowRate: expected an integer"));
    EXPECT_TRUE(PlayerPrefs::HasKey("rate_data.corrupt"));
    EXPECT_TRUE(DataManager::SelfUtility()->Profile.Hammer);
    EXPECT_FALSE(PlayerPrefs::HasKey("self_data.corrupt"));

    rt().NotifyPause(true);  // the mended sections replace the damaged ones; the copies stay
    EXPECT_EQ(PlayerPrefs::GetString("rate_data"), R"({"IsRated":true,"NumberShowRate":0})");
    EXPECT_TRUE(PlayerPrefs::HasKey("coin_data.corrupt"));
}

TEST_F(DataManagerTest, NullListEntriesAreMendedByTheFitting) {
    // The lists are both too short and holed: two shop entries must grow to four, with the null at
    // index 0 filled and "B" still at index 1.
    PlayerPrefs::SetString(
        "shop_data",
        R"({"SkinCurrent":1,"ListSkinUnlocked":[true,true],"ListShopData":[null,{"NameSkin":"B","isUnlocked":true}]})");
    // Covers a null entry as well as an entry whose inner list is null; they must end with 2, 0
    // and 5 flags.
    PlayerPrefs::SetString("coin_data", R"({"Coin":3,"ListCoin":[null,{"ListCoinMap":null},null]})");
    Start();
    const ProfileShop& shop = DataManager::ShopUtility()->Profile;
    ASSERT_EQ(shop.ListShopData.size(), 4u);
    for (const auto& d : shop.ListShopData) EXPECT_TRUE(d);
    EXPECT_EQ(shop.ListShopData[1]->NameSkin, "B");
    EXPECT_EQ(shop.SkinCurrent, 1);
    const ProfileCoin& coin = DataManager::CoinUtility()->Profile;
    ASSERT_EQ(coin.ListCoin.size(), 3u);
    EXPECT_EQ(coin.ListCoin[0]->ListCoinMap.size(), 2u);
    EXPECT_EQ(coin.ListCoin[1]->ListCoinMap.size(), 0u);
    EXPECT_EQ(coin.ListCoin[2]->ListCoinMap.size(), 5u);
}

TEST_F(DataManagerTest, ANonFiniteSettingIsSavedAsItsDefault) {
    Start();
    // JSON has no way to write NaN, so the save puts the default 0.5 in its place and warns with
    // the section and field.
    DataManager::SettingsUtility()->Profile.Sensivity = std::numeric_limits<float>::quiet_NaN();
    LogCapture cap;
    rt().NotifyPause(true);
    EXPECT_EQ(PlayerPrefs::GetString("settings_data"),
              R"({"Sensivity":0.5,"Music":true,"Sound":true,"Vibrate":true})");
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "[VORN] |settings_data| /Sensivity: a non-finite number"));
}

TEST_F(DataManagerTest, StartingAgainReplacesTheSectionsWithoutDoublingTheListeners) {
    Start();
    // Counts are compared with those after the first start, not with fixed numbers, so other
    // listeners on the same events do not matter.
    const size_t focus = Application::focusChanged().count();
    const int pause = TickUpdateManager::OnPause().listenerCount();
    DataManager::OnInit();
    EXPECT_EQ(Application::focusChanged().count(), focus);
    EXPECT_EQ(TickUpdateManager::OnPause().listenerCount(), pause);
}

// With the database file: the sections written in the pause listeners are committed before a
// crash that follows the pause.
TEST_F(DataManagerTest, ProgressSurvivesACrashRightAfterAPause) {
    // This folder is removed when the test body ends, before the fixture's destructor runs, which
    // is why the store is closed within the test.
    test::TempDir dir;
    const std::string db = dir.path() + "/prefs.db";
    ASSERT_TRUE(PlayerPrefs::Open(db));
    Start();
    DataManager::GamePlayUtility()->Profile.OnChangedCheckPointInMap(2);
    DataManager::ShopUtility()->Profile.SetUnlockSkin(3);
    rt().NotifyPause(true);
    DataManager::RateUtility()->Profile.NumberShowRate = 9;  // after the last flush: lost
    PlayerPrefs::AbandonForTest();

    ASSERT_TRUE(PlayerPrefs::Open(db));
    // The runtime is already booted, so only the loading is repeated, and the fitting after it as
    // in Start().
    DataManager::OnInit();
    DataManager::FitToCatalogue({2, 0, 5}, 4);
    EXPECT_EQ(DataManager::GamePlayUtility()->Profile.CheckPointCurrent(), 2);
    EXPECT_TRUE(DataManager::ShopUtility()->Profile.ListSkinUnlocked[3]);
    EXPECT_EQ(DataManager::RateUtility()->Profile.NumberShowRate, 0);
    DataManager::Clear();
    PlayerPrefs::Close();
}

}  // namespace
}  // namespace vorn
