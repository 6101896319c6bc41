// A child process plays a scripted sequence of profile changes with pause, focus-loss and quit
// flushes and is killed with SIGKILL at random moments, some right after a flush returned.
// After every kill the profile must load without a warning, hold one consistent step (all six
// sections come from the same commit) and hold at least every step reported as flushed.
// VORN_DURABILITY_TRIALS sets the number of kills (default 40).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/DataManager.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

const std::vector<int> kCoinsPerMode = {5, 5, 5};
constexpr int kSkins = 4;

// The whole profile after step j, a function of j alone.
void ApplyStep(int j) {
    auto& g = DataManager::GamePlayUtility()->Profile;
    g.Map = j % 3;
    g.OnChangedCheckPointInMap(j);
    g.ListTimePlayGame[g.Map] = j;
    DataManager::CoinUtility()->Profile.IncreaseCoin(j % 5, 1);  // Coin == j
    DataManager::RateUtility()->Profile.NumberShowRate = j;
    DataManager::SettingsUtility()->Profile.Sensivity = static_cast<float>(j % 100) / 100.0f;
    DataManager::SelfUtility()->Profile.Hammer = j % 2 == 1;
    DataManager::ShopUtility()->Profile.SkinCurrent = j % kSkins;
}

// Which step the stored profile holds; fails the test when the sections disagree.
int CheckConsistent() {
    const auto& g = DataManager::GamePlayUtility()->Profile;
    const int j = DataManager::CoinUtility()->Profile.Coin;
    if (j == 0) {
        EXPECT_EQ(DataManager::RateUtility()->Profile.NumberShowRate, 0);
        return 0;
    }
    EXPECT_EQ(g.Map, j % 3);
    EXPECT_EQ(g.CheckPointInMode(j % 3), j);
    EXPECT_EQ(g.ListTimePlayGame.at(j % 3), j);
    EXPECT_EQ(DataManager::RateUtility()->Profile.NumberShowRate, j);
    EXPECT_EQ(DataManager::SettingsUtility()->Profile.Sensivity, static_cast<float>(j % 100) / 100.0f);
    EXPECT_EQ(DataManager::SelfUtility()->Profile.Hammer, j % 2 == 1);
    EXPECT_EQ(DataManager::ShopUtility()->Profile.SkinCurrent, j % kSkins);
    EXPECT_TRUE(DataManager::CoinUtility()->Profile.ListCoin.at(j % 3)->ListCoinMap.at(j % 5));
    return j;
}

// Child: continues from the stored step, flushing every few steps, and reports each flushed
// step on `out` once the notification has returned. Never returns.
[[noreturn]] void RunChild(const std::string& db, const std::string& content, int out, unsigned seed) {
    Log::SetMinimumLevel(LogLevel::Error);
    if (!PlayerPrefs::Open(db)) _exit(3);
    RuntimeOptions o;
    o.contentPath = content;
    {
        Runtime rt(o);
        // The two start-up hooks this needs, without the rest of the game's start.
        DataManager::OnInit();
        TickUpdateManager::Init();
        DataManager::FitToCatalogue(kCoinsPerMode, kSkins);
        std::mt19937 rng(seed);
        int j = DataManager::CoinUtility()->Profile.Coin;
        for (int n = 0; n < 100000; ++n) {
            ApplyStep(++j);
            if (rng() % 3 != 0) continue;
            switch (rng() % 3) {
                case 0:
                    rt.NotifyPause(true);
                    rt.NotifyPause(false);
                    break;
                case 1:
                    rt.NotifyFocus(false);
                    rt.NotifyFocus(true);
                    break;
                default:
                    rt.NotifyQuit();
                    break;
            }
            if (write(out, &j, sizeof j) != sizeof j) _exit(4);
        }
    }
    _exit(0);
}

class DataManagerDurabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Close();
        DataManager::Clear();
    }
    void TearDown() override {
        DataManager::Clear();
        PlayerPrefs::Close();
    }
    test::TempDir dir_;
    test::TempDir content_;
};

TEST_F(DataManagerDurabilityTest, KilledAtRandomMomentsTheProfileLosesNothingFlushed) {
    const char* env = std::getenv("VORN_DURABILITY_TRIALS");
    const int trials = env ? std::max(1, std::atoi(env)) : 40;
    const std::string db = dir_.path() + "/prefs.db";
    std::mt19937 rng(20261223);
    int lastStored = 0, rightAfterFlush = 0;

    for (int t = 0; t < trials; ++t) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunChild(db, content_.path(), fds[1], static_cast<unsigned>(rng()));
        }
        close(fds[1]);

        int flushed = lastStored;
        int step = 0;
        if (t % 2 == 0) {
            // Right after the n-th flush returned, before anything else happens.
            const int n = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < n && read(fds[0], &step, sizeof step) == sizeof step; ++i) flushed = step;
            ++rightAfterFlush;
        } else {
            usleep(static_cast<useconds_t>(rng() % 60000));
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "trial " << t << ": the child ended before the kill, status " << status;
        while (read(fds[0], &step, sizeof step) == sizeof step) flushed = step;
        close(fds[0]);

        LogCapture cap;
        ASSERT_TRUE(PlayerPrefs::Open(db)) << "trial " << t;
        DataManager::OnInit();
        DataManager::FitToCatalogue(kCoinsPerMode, kSkins);
        for (const auto& line : cap.Lines())
            EXPECT_EQ(line.level, LogLevel::Info) << "trial " << t << ": " << line.text;
        const int stored = CheckConsistent();
        EXPECT_GE(stored, flushed) << "trial " << t << ": a flushed step was lost";
        EXPECT_GE(stored, lastStored) << "trial " << t;
        lastStored = stored;
        DataManager::Clear();
        PlayerPrefs::Close();
        if (HasFailure()) break;
    }
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    std::cout << "[ durability ] " << trials << " kills (" << rightAfterFlush
              << " right after a flush), last stored step " << lastStored << "\n";
}

}  // namespace
}  // namespace vorn
