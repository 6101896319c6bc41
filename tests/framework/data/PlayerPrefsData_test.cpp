/*
 * Exercises how JSON text held in PlayerPrefs becomes a Settings value, and what is left behind
 * when that text cannot be read. The fixture's store is bound to the key "settings"; the tests
 * plant text there directly or through Save, call LoadData, then look at the fields, the log and
 * the "settings.corrupt" copies. PlayerPrefs is shared between tests, so the fixture empties it
 * before and after each one.
 */
#include "framework/data/PlayerPrefsData.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace vorn {
namespace {

// The initialisers are the defaults the tests expect back. Fields passes each JSON member name
// with its member pointer to the visitor, whose call must return something callable again for the
// chain to work.
struct Settings {
    float Volume = 0.5f;
    bool Music = true;
    int Level = 1;
    template <class V>
    static void Fields(V& v) {
        v("Volume", &Settings::Volume)("Music", &Settings::Music)("Level", &Settings::Level);
    }
};

class PlayerPrefsDataTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::DeleteAll(); }
    void TearDown() override { PlayerPrefs::DeleteAll(); }
    PlayerPrefsData<Settings> store{"settings"};
};

TEST_F(PlayerPrefsDataTest, NothingStoredGivesTheDefaultsQuietly) {
    // Null means the key is absent, "" that it exists with empty text. Both count as nothing
    // stored, so neither may log or leave a backup.
    for (const char* stored : {static_cast<const char*>(nullptr), ""}) {
        PlayerPrefs::DeleteAll();
        if (stored) PlayerPrefs::SetString("settings", stored);
        LogCapture cap;
        const Settings s = store.LoadData();
        EXPECT_EQ(s.Volume, 0.5f);
        EXPECT_EQ(s.Level, 1);
        EXPECT_TRUE(cap.Lines().empty());
        EXPECT_FALSE(PlayerPrefs::HasKey("settings.corrupt"));
    }
}

TEST_F(PlayerPrefsDataTest, SaveStoresTheTextAndLoadReadsItBack) {
    store.Save(R"({"Volume":0.25,"Music":false,"Level":4})");
    EXPECT_EQ(PlayerPrefs::GetString("settings"), R"({"Volume":0.25,"Music":false,"Level":4})");
    const Settings s = store.LoadData();
    EXPECT_EQ(s.Volume, 0.25f);
    EXPECT_FALSE(s.Music);
    EXPECT_EQ(s.Level, 4);
}

TEST_F(PlayerPrefsDataTest, RecordOfAnOlderBuildKeepsNewFieldsAtTheirDefaults) {
    // Music and Level are absent from this record and Retired has no field in Settings. Neither
    // counts as damage.
    PlayerPrefs::SetString("settings", R"({"Volume":0.75,"Retired":3})");
    LogCapture cap;
    const Settings s = store.LoadData();
    EXPECT_EQ(s.Volume, 0.75f);
    EXPECT_TRUE(s.Music);
    EXPECT_EQ(s.Level, 1);
    EXPECT_FALSE(cap.Contains(LogLevel::Warning, ""));
    EXPECT_FALSE(PlayerPrefs::HasKey("settings.corrupt"));
}

TEST_F(PlayerPrefsDataTest, UnreadableTextIsKeptAsideBeforeTheDefaultsAreUsed) {
    // In order: an object cut off early, text that is not JSON, valid JSON that is an array or
    // null instead of an object, and a complete object with one brace too many.
    for (const char* damaged : {"{\"Volume\":0.2", "garbage", "[1,2]", "null", "{\"Level\":1}}"}) {
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetString("settings", damaged);
        LogCapture cap;
        const Settings s = store.LoadData();
        EXPECT_EQ(s.Volume, 0.5f) << damaged;
        EXPECT_EQ(PlayerPrefs::GetString("settings.corrupt"), damaged);
        EXPECT_EQ(PlayerPrefs::GetString("settings"), damaged) << "the original waits for the next save";
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "[VORN] |settings| stored record unreadable")) << damaged;
        EXPECT_TRUE(cap.Contains("kept under \"settings.corrupt\""));
    }
}

TEST_F(PlayerPrefsDataTest, EarlierBackupsAreNotOverwritten) {
    PlayerPrefs::SetString("settings", "first{");
    store.LoadData();
    store.LoadData();  // the same text again: no second copy
    PlayerPrefs::SetString("settings", "second{");
    store.LoadData();
    // The first load copies "first{" to settings.corrupt and the repeat adds nothing. "second{"
    // differs from that copy, so it goes to the next name, settings.corrupt.2.
    EXPECT_EQ(PlayerPrefs::GetString("settings.corrupt"), "first{");
    EXPECT_EQ(PlayerPrefs::GetString("settings.corrupt.2"), "second{");
    EXPECT_FALSE(PlayerPrefs::HasKey("settings.corrupt.3"));
}

TEST_F(PlayerPrefsDataTest, MembersOfTheWrongTypeKeepDefaultsAndTheTextIsKeptAside) {
    // Volume is text and Level has a fraction, so these two keep 0.5 and 1, while Music is still
    // read as false. One bad member does not discard the others.
    const std::string text = R"({"Volume":"loud","Music":false,"Level":2.5})";
    PlayerPrefs::SetString("settings", text);
    LogCapture cap;
    const Settings s = store.LoadData();
    EXPECT_EQ(s.Volume, 0.5f);
    EXPECT_FALSE(s.Music);
    EXPECT_EQ(s.Level, 1);
    EXPECT_EQ(PlayerPrefs::GetString("settings.corrupt"), text);
    EXPECT_TRUE(cap.Contains("2 member(s) kept their defaults"));
}

TEST_F(PlayerPrefsDataTest, ANumberUnderTheKeyIsKeptAsideAsText) {
    PlayerPrefs::SetInt("settings", 12);
    const Settings s = store.LoadData();
    EXPECT_EQ(s.Level, 1);
    EXPECT_EQ(PlayerPrefs::GetString("settings.corrupt"), "12");
}

}  // namespace
}  // namespace vorn
