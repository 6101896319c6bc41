/*
 * Drives the advertisement runtime through start, load, show, click and close on simulated frames,
 * and compares the notifications it raises with an expected sequence. A Recorder attached to one
 * format gathers its callbacks and the application's pause and focus changes into a single ordered
 * log. Frames last a sixtieth of a second, so the frame counts stand for latencies and ad lengths.
 * The fixture edits the current settings, whereas the seed and shared command line tests edit the
 * defaults that a new Runtime starts from, and must put them back.
 */
#include "sdk/ads/AdsSdk.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "sdk/common/SdkSettings.h"
#include "support/EngineFixture.h"

namespace vorn::sdk::ads {
namespace {

// Records every notification of one format, plus the application's pause and focus changes.
struct Recorder {
    // The handlers capture this, so a recorder must stay where it was built and must outlive the
    // notifications it listens for. Build it after any loads whose results should stay out of the
    // log.
    explicit Recorder(AdFormat f) {
        auto& cb = Callbacks(f);
        cb.loaded.Add([this](const std::string& u, const AdInfo&) { log.Add("loaded " + u); });
        cb.loadFailed.Add(
            [this](const std::string& u, const ErrorInfo& e) { log.Add("loadFailed " + e.message); });
        // Logs the placement instead of the unit, so the expected strings also prove that the name
        // given to Show reaches the callback.
        cb.displayed.Add(
            [this](const std::string& u, const AdInfo& i) { log.Add("displayed " + i.placement); });
        cb.displayFailed.Add([this](const std::string&, const ErrorInfo& e, const AdInfo&) {
            log.Add("displayFailed " + e.message);
        });
        cb.hidden.Add([this](const std::string&, const AdInfo&) { log.Add("hidden"); });
        cb.clicked.Add([this](const std::string&, const AdInfo&) { log.Add("clicked"); });
        cb.revenuePaid.Add([this](const std::string&, const AdInfo& i) {
            log.Add("revenue " + i.format);
            revenue += i.revenue;
        });
        cb.rewardReceived.Add(
            [this](const std::string&, const Reward&, const AdInfo&) { log.Add("reward"); });
        pause = Application::pauseChanged().Subscribe([this](bool p) { log.Add(p ? "pause" : "resume"); });
        focus = Application::focusChanged().Subscribe([this](bool f) { log.Add(f ? "focus" : "unfocus"); });
    }
    struct Log {
        std::vector<std::string> calls;
        void Add(std::string c) { calls.push_back(std::move(c)); }
        void Clear() { calls.clear(); }
        // One string comparison checks both which notifications came and their order. An empty log
        // gives "", which is how a test asserts that nothing has been raised yet.
        std::string Joined() const {
            std::string s;
            for (const auto& c : calls) s += (s.empty() ? "" : ", ") + c;
            return s;
        }
    } log;
    double revenue = 0;
    Subscription pause, focus;
};

class AdsSdkTest : public test::EngineTest {
protected:
    // At 60 frames a second the latency of 0.5 s is 30 frames and the ad length of 5 s is 300. The
    // frame counts in the tests below are chosen around these two numbers.
    AdsSdkTest() {
        Settings& s = CurrentSettings();
        s.loadLatency = 0.5;
        s.adLength = 5;
    }
    // Runs 40 frames, about 0.67 s, to get past the start latency. A failed ASSERT returns from
    // this helper only, so the test body would still go on. Settings that affect the start have to
    // be changed before the call.
    void Start() {
        Initialize(nullptr);
        Frames(40);
        ASSERT_TRUE(IsInitialized());
    }
    // Waits out the load as well, so the loaded or loadFailed notification is already in the log
    // when this returns.
    void LoadNow(AdFormat f, const std::string& unit) {
        Load(f, unit);
        Frames(40);
    }
};

TEST_F(AdsSdkTest, StartsAfterTheLatencyWithTheCountryCode) {
    CurrentSettings().countryCode = "DE";
    std::string country;
    int calls = 0;
    Initialize([&](const SdkConfiguration& c) {
        country = c.countryCode;
        ++calls;
    });
    Frames(20);  // 0.33 s
    EXPECT_EQ(calls, 0);
    // 40 frames in total make 0.67 s, past the latency of 0.5 s that the first 20 had not reached.
    Frames(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(country, "DE");
    Initialize([&](const SdkConfiguration&) { ++calls; });  // already started: answers at once
    Frames(1);
    // The count goes from 1 to 2, so the second call runs its own callback once and does not run
    // the first one again.
    EXPECT_EQ(calls, 2);
}

TEST_F(AdsSdkTest, LoadBeforeStartFails) {
    Recorder r(AdFormat::Interstitial);
    // Start is left out on purpose. The failure arrives as a notification like any other, not as a
    // return value.
    LoadNow(AdFormat::Interstitial, "inter");
    EXPECT_EQ(r.log.Joined(), "loadFailed SDK not initialized");
    EXPECT_FALSE(IsReady(AdFormat::Interstitial, "inter"));
}

TEST_F(AdsSdkTest, InterstitialSuspendsTheAppForItsLengthThenCloses) {
    Start();
    Recorder r(AdFormat::Interstitial);
    LoadNow(AdFormat::Interstitial, "inter");
    ASSERT_TRUE(IsReady(AdFormat::Interstitial, "inter"));
    r.log.Clear();

    // Both clocks are read before the ad, because game time must stand still during it while real
    // time goes on.
    const float gameTime = Time::time();
    const float realStart = Time::realtimeSinceStartup();
    Show(AdFormat::Interstitial, "inter", "menu");
    EXPECT_TRUE(Application::isSuspended());
    EXPECT_FALSE(IsReady(AdFormat::Interstitial, "inter"));  // consumed
    EXPECT_EQ(r.log.Joined(), "");                           // notifications come from the frame loop
    Frames(1);
    EXPECT_EQ(r.log.Joined(), "displayed menu, revenue interstitial, unfocus, pause");

    Frames(150);  // 2.5 s of 5
    auto view = CurrentFullScreenAd();
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->format, AdFormat::Interstitial);
    EXPECT_EQ(view->placement, "menu");
    // One frame ran before these 150, so up to 151 frames or 2.517 s have passed. The tolerance of
    // 0.02 is just wider than that one frame of 0.0167 s.
    EXPECT_NEAR(view->remainingSeconds, 2.5, 0.02);
    EXPECT_TRUE(Application::isSuspended());
    EXPECT_FLOAT_EQ(Time::time(), gameTime);  // game clocks stand still

    // Brings the total to 311 frames, about 5.18 s, just past the ad's length of 5 s.
    Frames(160);
    EXPECT_FALSE(CurrentFullScreenAd().has_value());
    EXPECT_FALSE(Application::isSuspended());
    // The application is resumed and focused before hidden is raised, so a hidden handler already
    // runs in a live application.
    EXPECT_EQ(r.log.Joined(), "displayed menu, revenue interstitial, unfocus, pause, resume, focus, hidden");
    EXPECT_GE(Time::realtimeSinceStartup() - realStart, 5.0f);
    EXPECT_GT(Time::time(), gameTime);
}

// One row of the reward test: the settings to apply, whether the test closes the ad itself, and
// the end of the log it should produce. The tail starts with a comma because it is appended to
// "displayed shop, revenue rewarded".
struct RewardCase {
    const char* name;
    bool skips, rewardAfterHidden, closeEarly;
    const char* tail;  // notifications after the app is back
};

class AdsSdkRewardTest : public AdsSdkTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(AdsSdkRewardTest, RewardOrder) {
    const RewardCase& c = GetParam();
    CurrentSettings().viewerSkips = c.skips;
    CurrentSettings().rewardAfterHidden = c.rewardAfterHidden;
    // Keeps pause, focus and their counterparts out of the log, so the tails hold ad notifications
    // alone.
    CurrentSettings().raiseAppEvents = false;
    Start();
    Recorder r(AdFormat::Rewarded);
    LoadNow(AdFormat::Rewarded, "rw");
    r.log.Clear();
    Show(AdFormat::Rewarded, "rw", "shop");
    // One second into an ad of five, so closing it here is early and must bring no reward.
    Frames(60);
    if (c.closeEarly) {
        ASSERT_TRUE(CloseFullScreenAd());
        Frames(1);
    }
    // With the 60 frames before, this makes at least 6 s, enough for an ad that was left to run to
    // its end.
    Frames(300);
    EXPECT_EQ(r.log.Joined(), std::string("displayed shop, revenue rewarded") + c.tail);
    EXPECT_FALSE(Application::isSuspended());
}

// The last argument names each case after its row, as in RewardOrder/Skipped. GoogleTest requires
// such names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AdsSdkRewardTest,
                         ::testing::Values(RewardCase{"Watched", false, false, false, ", reward, hidden"},
                                           RewardCase{"Skipped", true, false, false, ", hidden"},
                                           RewardCase{"ClosedEarly", false, false, true, ", hidden"},
                                           RewardCase{"RewardAfterHidden", false, true, false,
                                                      ", hidden, reward"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fill outcomes of 24 loads in a fresh runtime whose state is seeded from the defaults.
std::string FillOutcomes(uint64_t seed) {
    // The defaults are shared by the whole process, so they are saved here and restored at the
    // end. They must be changed before the Runtime below is built, since it copies its starting
    // state from them.
    Settings saved = DefaultSettings();
    DefaultSettings().seed = seed;
    DefaultSettings().fillRate = 0.5;
    DefaultSettings().loadLatency = 0.1;
    std::string out;
    {
        // The inner block ends the runtime, and with it the callbacks that refer to out, before
        // the defaults are restored and the string is returned.
        Runtime rt;
        Initialize(nullptr);
        // Ten frames are 0.167 s, past the latency of 0.1 s set above. The same count after the
        // loads lets all of them answer.
        rt.RunFrames(10, 1.0 / 60);
        Callbacks(AdFormat::Rewarded).loaded.Add([&](const std::string&, const AdInfo&) { out += "L"; });
        Callbacks(AdFormat::Rewarded).loadFailed.Add([&](const std::string&, const ErrorInfo&) {
            out += "F";
        });
        for (int i = 0; i < 24; ++i) Load(AdFormat::Rewarded, "u" + std::to_string(i));
        rt.RunFrames(10, 1.0 / 60);
    }
    DefaultSettings() = saved;
    return out;
}

TEST(AdsSdkSeed, FillIsDeterministicUnderASeed) {
    const std::string a = FillOutcomes(7);
    ASSERT_EQ(a.size(), 24u);
    // Both letters must occur, otherwise two equal strings could merely mean that each load ended
    // the same way and the seed would prove nothing.
    EXPECT_NE(a.find('L'), std::string::npos);
    EXPECT_NE(a.find('F'), std::string::npos);
    EXPECT_EQ(FillOutcomes(7), a);
    EXPECT_NE(FillOutcomes(8), a);
}

TEST_F(AdsSdkTest, InjectedLoadFailuresComeFirstThenLoadsSucceed) {
    ASSERT_TRUE(ApplyCommandLine({"--ads-fail=interstitial-load:2"}, CurrentSettings()));
    Start();
    Recorder r(AdFormat::Interstitial);
    // Each load is waited for before the next begins, so the count of 2 is used up by the first
    // two and the third succeeds.
    for (int i = 0; i < 3; ++i) LoadNow(AdFormat::Interstitial, "inter");
    EXPECT_EQ(r.log.Joined(),
              "loadFailed Injected load failure, loadFailed Injected load failure, loaded inter");
}

TEST_F(AdsSdkTest, ZeroFillRateNeverFills) {
    CurrentSettings().fillRate = 0;
    Start();
    Recorder r(AdFormat::AppOpen);
    LoadNow(AdFormat::AppOpen, "ao");
    EXPECT_EQ(r.log.Joined(), "loadFailed No fill");
}

TEST_F(AdsSdkTest, DisplayFailures) {
    // Allows one injected display failure. The first Show finds nothing loaded and fails for that
    // reason without using it up, so it is still there for the second.
    CurrentSettings().failures[AdFormat::Interstitial].displays = 1;
    Start();
    Recorder r(AdFormat::Interstitial);
    Show(AdFormat::Interstitial, "inter", "a");  // nothing loaded
    Frames(1);
    LoadNow(AdFormat::Interstitial, "inter");
    Show(AdFormat::Interstitial, "inter", "b");  // injected
    Frames(1);
    EXPECT_FALSE(Application::isSuspended());
    // The ad was loaded before the second Show, so a failed display consumes it too and a new load
    // is needed.
    EXPECT_FALSE(IsReady(AdFormat::Interstitial, "inter"));
    EXPECT_EQ(r.log.Joined(),
              "displayFailed No ad is ready, loaded inter, displayFailed Injected display failure");
}

TEST_F(AdsSdkTest, ClickOnAFullScreenAdIsReported) {
    CurrentSettings().raiseAppEvents = false;
    Start();
    Recorder r(AdFormat::AppOpen);
    LoadNow(AdFormat::AppOpen, "ao");
    r.log.Clear();
    // The refused click must also leave no trace: the log at the end holds "clicked" only once,
    // from the click made while the ad is on screen.
    EXPECT_FALSE(ClickAd(AdFormat::AppOpen));  // nothing on screen
    Show(AdFormat::AppOpen, "ao", "first_open");
    Frames(2);
    EXPECT_TRUE(ClickAd(AdFormat::AppOpen));
    Frames(400);
    EXPECT_EQ(r.log.Joined(), "displayed first_open, revenue app_open, clicked, hidden");
}

TEST_F(AdsSdkTest, BannerWidthPositionRevenueAndClickLeavingTheApp) {
    CurrentSettings().isTablet = true;
    CurrentSettings().clickAwaySeconds = 2;
    Start();
    Recorder r(AdFormat::Banner);
    EXPECT_TRUE(IsTablet());
    // The width is given before the banner exists and is still found on the view once it is
    // created.
    SetBannerWidth("ban", 800);
    CreateBanner("ban", BannerPlacement::TopCenter);
    // No Load call is made for a banner: creating it is enough, and these frames let that load
    // finish. It ends up loaded but hidden until ShowBanner.
    Frames(40);
    auto view = CurrentBanner();
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->width, 800);
    EXPECT_EQ(view->position, BannerPlacement::TopCenter);
    EXPECT_TRUE(view->loaded);
    EXPECT_FALSE(view->visible);
    EXPECT_FALSE(ClickAd(AdFormat::Banner));  // hidden banners take no taps
    ShowBanner("ban");
    Frames(1);
    EXPECT_TRUE(ClickAd(AdFormat::Banner));
    EXPECT_TRUE(Application::isSuspended());
    // The click takes the viewer away for 2 s, or 120 frames. After 60 the application is still
    // suspended, and after 130 it is back.
    Frames(60);
    EXPECT_TRUE(Application::isSuspended());
    Frames(70);
    EXPECT_FALSE(Application::isSuspended());
    HideBanner("ban");
    EXPECT_FALSE(CurrentBanner()->visible);
    EXPECT_EQ(r.log.Joined(), "loaded ban, revenue banner, clicked, unfocus, pause, resume, focus");
}

TEST_F(AdsSdkTest, NoAppEventsWhenSwitchedOff) {
    CurrentSettings().raiseAppEvents = false;
    Start();
    Recorder r(AdFormat::Interstitial);
    LoadNow(AdFormat::Interstitial, "i");
    // No placement is passed, so the log shows an empty one: "displayed " followed directly by the
    // comma.
    Show(AdFormat::Interstitial, "i");
    EXPECT_TRUE(Application::isSuspended());  // the ad still covers the app
    Frames(400);
    EXPECT_EQ(r.log.Joined(), "loaded i, displayed , revenue interstitial, hidden");
}

TEST_F(AdsSdkTest, OfflineLoadsFail) {
    Start();
    Recorder r(AdFormat::Rewarded);
    // Reachability is set through the shared sdk namespace, not the ad settings. It is switched
    // back before the second load, which shows that one offline failure does not block later
    // loads.
    sdk::SetInternetReachable(false);
    LoadNow(AdFormat::Rewarded, "rw");
    sdk::SetInternetReachable(true);
    LoadNow(AdFormat::Rewarded, "rw");
    EXPECT_EQ(r.log.Joined(), "loadFailed No internet connection, loaded rw");
}

TEST(AdsSdkCommandLine, TheSharedCommandLineSetsTheDefaults) {
    const Settings saved = DefaultSettings();
    // This overload takes no settings object and writes to the defaults. The checks are EXPECT and
    // not ASSERT, so a failure still reaches the line that restores them.
    EXPECT_TRUE(sdk::ApplyCommandLine({"--ads-fill-rate=0.5", "--ads-skip", "--ads-fail=banner-load:1"}));
    EXPECT_DOUBLE_EQ(DefaultSettings().fillRate, 0.5);
    EXPECT_TRUE(DefaultSettings().viewerSkips);
    EXPECT_EQ(DefaultSettings().failures[AdFormat::Banner].loads, 1);
    EXPECT_FALSE(sdk::ApplyCommandLine({"--ads-latency=soon"}));
    EXPECT_DOUBLE_EQ(DefaultSettings().loadLatency, saved.loadLatency);
    {
        Runtime rt;  // a new runtime starts from the defaults
        EXPECT_DOUBLE_EQ(CurrentSettings().fillRate, 0.5);
    }
    DefaultSettings() = saved;
}

TEST(AdsSdkCommandLine, ReadsOptionsAndRejectsBadValuesWithoutChanges) {
    Settings s;
    // "game" stands where a program name would, and neither it nor --offline makes the call fail.
    // The two failure entries share one option, split by a comma.
    ASSERT_TRUE(ApplyCommandLine(
        {"game", "--ads-fill-rate=0.25", "--ads-latency=0", "--ads-length=3.5", "--ads-seed=9", "--ads-skip",
         "--ads-tablet", "--ads-country=FR", "--offline", "--ads-fail=rewarded-load,app_open-display:2"},
        s));
    EXPECT_DOUBLE_EQ(s.fillRate, 0.25);
    EXPECT_DOUBLE_EQ(s.loadLatency, 0);
    EXPECT_DOUBLE_EQ(s.adLength, 3.5);
    EXPECT_EQ(s.seed, 9u);
    EXPECT_TRUE(s.viewerSkips);
    EXPECT_TRUE(s.isTablet);
    EXPECT_EQ(s.countryCode, "FR");
    // A failure given without a count is stored as -1, while ":2" stores 2.
    EXPECT_EQ(s.failures[AdFormat::Rewarded].loads, -1);
    EXPECT_EQ(s.failures[AdFormat::AppOpen].displays, 2);

    // Each entry breaks one rule: a rate above 1, text for a number, a negative latency although 0
    // is accepted, a length of 0, an unknown format, action or option, or a value on a plain
    // switch.
    const char* bad[] = {"--ads-fill-rate=1.5",
                         "--ads-fill-rate=abc",
                         "--ads-latency=-1",
                         "--ads-length=0",
                         "--ads-seed=-3",
                         "--ads-fail=banana-load",
                         "--ads-fail=rewarded-show",
                         "--ads-fail=rewarded-load:x",
                         "--ads-country=france",
                         "--ads-frobnicate=1",
                         "--ads-skip=1"};
    for (const char* arg : bad) {
        Settings before = s;
        std::string error;
        LogCapture cap;
        // A valid seed of 1 precedes the bad option while s still holds 9, so applying options one
        // by one would show up as a changed seed.
        EXPECT_FALSE(ApplyCommandLine({"--ads-seed=1", arg}, s, &error)) << arg;
        EXPECT_FALSE(error.empty()) << arg;
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "ads sdk")) << arg;
        EXPECT_EQ(s.seed, before.seed) << arg;  // the good option before it is not applied either
        EXPECT_DOUBLE_EQ(s.fillRate, before.fillRate) << arg;
    }
}

}  // namespace
}  // namespace vorn::sdk::ads
