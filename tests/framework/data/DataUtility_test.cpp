/*
 * A DataUtility reads its record from PlayerPrefs when it is created and writes it back when the
 * runtime reports focus loss, pause or quit. The tests change Profile in memory, send a
 * notification and read the stored JSON, or create a second utility to see what was kept.
 * PlayerPrefs and the notification lists are shared by the whole process, so the fixture empties
 * the store around each test and utilities live in short scopes. The last fixture adds a database
 * file to tell what is on disk from what is only in memory.
 */
#include "framework/data/DataUtility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/prefs/PlayerPrefs.h"
#include "framework/data/PlayerProfile.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// A small record to save. Each call on the visitor pairs a JSON name with a member, and their
// order is the order in the written text.
struct Progress {
    int Level = 1;
    float Best = 0.5f;
    template <class V>
    static void Fields(V& v) {
        v("Level", &Progress::Level)("Best", &Progress::Best);
    }
};

class UtilityProgress : public DataUtility<Progress> {
public:
    using DataUtility::DataUtility;
};

class DataUtilityTest : public test::EngineTest {
protected:
    // The store is emptied before a test creates a utility, because a record left under the same
    // key would be loaded in place of the defaults.
    DataUtilityTest() {
        PlayerPrefs::DeleteAll();
        TickUpdateManager::Init();  // forwards the pause notification
    }
    ~DataUtilityTest() override { PlayerPrefs::DeleteAll(); }
};

TEST_F(DataUtilityTest, FirstStartSavesTheDefaultsWhenSentToTheBackground) {
    UtilityProgress u("progress");
    EXPECT_EQ(u.Profile.Level, 1);
    // Creating a utility stores nothing; the defaults reach the store only with the notification
    // below.
    EXPECT_FALSE(PlayerPrefs::HasKey("progress"));
    rt().NotifyPause(true);
    EXPECT_EQ(PlayerPrefs::GetString("progress"), R"({"Level":1,"Best":0.5})");
}

struct Notification {
    const char* name;
    std::function<void(Runtime&)> send;
    bool saves;
};

TEST_F(DataUtilityTest, SavesOnFocusLossPauseAndQuitOnly) {
    const Notification cases[] = {
        {"focus lost", [](Runtime& r) { r.NotifyFocus(false); }, true},
        {"focus gained", [](Runtime& r) { r.NotifyFocus(true); }, false},
        {"paused", [](Runtime& r) { r.NotifyPause(true); }, true},
        {"resumed", [](Runtime& r) { r.NotifyPause(false); }, false},
        {"quit", [](Runtime& r) { r.NotifyQuit(); }, true},
    };
    // The store is cleared before the utility is created, or it would load the Level 9 of an
    // earlier row. The utility dies at the end of the row and so cannot answer the next
    // notification.
    for (const auto& c : cases) {
        PlayerPrefs::DeleteAll();
        UtilityProgress u("progress");
        u.Profile.Level = 9;
        c.send(rt());
        EXPECT_EQ(PlayerPrefs::GetString("progress"), c.saves ? R"({"Level":9,"Best":0.5})" : "") << c.name;
    }
}

TEST_F(DataUtilityTest, QuitWritesTheSaveLine) {
    UtilityProgress u("progress");
    LogCapture cap;
    rt().NotifyQuit();
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Save"));
}

TEST_F(DataUtilityTest, LoadsTheStoredRecordAtCreation) {
    // Stored before the utility exists, as the record is read at creation. The members are in the
    // opposite order to Fields to show that they are matched by name.
    PlayerPrefs::SetString("progress", R"({"Best":0.75,"Level":3})");
    UtilityProgress u("progress");
    EXPECT_EQ(u.Profile.Level, 3);
    EXPECT_EQ(u.Profile.Best, 0.75f);
}

TEST_F(DataUtilityTest, ADroppedUtilityNoLongerListensOrSaves) {
    // Counts are taken as a baseline because other listeners may already be registered.
    const size_t focusBefore = Application::focusChanged().count();
    const size_t quitBefore = Application::quitting().count();
    const int pauseBefore = TickUpdateManager::OnPause().listenerCount();
    auto a = std::make_unique<UtilityProgress>("a");
    auto b = std::make_unique<UtilityProgress>("b");
    a->Profile.Level = 2;
    b->Profile.Level = 3;
    a.reset();
    // Two utilities subscribed and one left, so one more than the baseline must remain on each
    // list.
    EXPECT_EQ(Application::focusChanged().count(), focusBefore + 1);
    EXPECT_EQ(Application::quitting().count(), quitBefore + 1);
    EXPECT_EQ(TickUpdateManager::OnPause().listenerCount(), pauseBefore + 1);
    LogCapture cap;
    rt().NotifyFocus(false);
    rt().NotifyPause(true);
    rt().NotifyQuit();
    // Dropping a utility does not save it either: its Level of 2 is lost.
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("b"), R"({"Level":3,"Best":0.5})");
    // Quit writes the line, as tested above, so a count of one means that focus loss and pause
    // save without it and that the dropped utility stayed silent.
    EXPECT_EQ(cap.Count("Save"), 1);
}

TEST_F(DataUtilityTest, SampleUtilityKeepsItsProfile) {
    PlayerUtility u("player_profile");
    u.Profile.Light = false;
    rt().NotifyPause(true);
    EXPECT_EQ(PlayerPrefs::GetString("player_profile"), R"({"Sound":true,"Light":false})");
}

// With a database file: the record text is written inside the pause listeners and the
// store commits after them, so a crash right after the pause keeps the change.
class DataUtilityFileTest : public DataUtilityTest {
protected:
    // The directory member is built before this body and removed after the destructor's, so the
    // database is opened and closed while its folder exists.
    DataUtilityFileTest() { EXPECT_TRUE(PlayerPrefs::Open(Db())); }
    ~DataUtilityFileTest() override { PlayerPrefs::Close(); }
    std::string Db() const { return dir_.path() + "/prefs.db"; }
    // Drops the open store without the normal Close and opens the file again, so later reads see
    // only what had been committed.
    void Crash() {
        PlayerPrefs::AbandonForTest();
        ASSERT_TRUE(PlayerPrefs::Open(Db()));
    }
    test::TempDir dir_;
};

TEST_F(DataUtilityFileTest, ChangesReachTheFileAtEachBackgroundTransition) {
    // The file is kept between rounds, so Level grows from the default 1 to 2, 3 and 4. A round
    // whose save failed would read back the previous number.
    for (const auto& send : std::vector<std::function<void(Runtime&)>>{
             [](Runtime& r) { r.NotifyPause(true); }, [](Runtime& r) { r.NotifyFocus(false); },
             [](Runtime& r) { r.NotifyQuit(); }}) {
        // Declared outside the block because the utility has to be gone before the crash, while
        // the expected value is still needed after it.
        int level = 0;
        {
            UtilityProgress u("progress");
            level = u.Profile.Level + 1;
            u.Profile.Level = level;
            send(rt());
        }
        Crash();
        UtilityProgress back("progress");
        EXPECT_EQ(back.Profile.Level, level);
    }
}

TEST_F(DataUtilityFileTest, AKillWithoutANotificationLosesOnlyTheUnsavedChanges) {
    {
        UtilityProgress u("progress");
        u.Profile.Level = 5;
        rt().NotifyPause(true);
        // Changed after the save and followed by no notification; leaving the scope does not write
        // it, so 5 comes back.
        u.Profile.Level = 6;
    }
    Crash();
    UtilityProgress back("progress");
    EXPECT_EQ(back.Profile.Level, 5);
}

}  // namespace
}  // namespace vorn
