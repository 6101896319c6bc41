/*
 * Takes remote config through its cycle: defaults are set, a fetch reads a source, and the fetched
 * values answer GetValue only after an activation. The source is a file path, an http address or,
 * when empty, the bundled resource. Settings, status and values are static and shared by all
 * calls, so a test sets them up before it fetches. Fetches are coroutine tasks: a test either
 * awaits one or spawns it and steps frames to look at it halfway. A failed fetch still completes
 * its task; the failure shows in GetLastFetchStatus and a logged warning.
 */
#include "sdk/remoteconfig/RemoteConfigSdk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "sdk/HttpTestServer.h"
#include "sdk/SdkTestSupport.h"

namespace vorn::sdk {
namespace {

using test::StandInTest;

TEST(ConfigValueTest, TypedReadsConvertAsDocumented) {
    struct Case {
        std::string text;
        std::optional<int64_t> asLong;
        std::optional<double> asDouble;
        std::optional<bool> asBool;
    };
    // Numbers may have spaces around them and a sign, but booleans must match exactly, so " -7 "
    // reads as -7 while " true" reads as nothing. A long takes plain whole digits only: "1e3" is a
    // double but no long. 9223372036854775808 is one more than INT64_MAX, so only the double is
    // left. An empty text is false, not missing, and of the numbers only 1 and 0 are booleans.
    const Case cases[] = {
        {"20", 20, 20.0, std::nullopt},
        {" -7 ", -7, -7.0, std::nullopt},
        {"+3", 3, 3.0, std::nullopt},
        {"2.5", std::nullopt, 2.5, std::nullopt},
        {"1e3", std::nullopt, 1000.0, std::nullopt},
        {"9223372036854775807", INT64_MAX, 9223372036854775807.0, std::nullopt},
        {"9223372036854775808", std::nullopt, 9223372036854775808.0, std::nullopt},
        {"1", 1, 1.0, true},
        {"0", 0, 0.0, false},
        {"true", std::nullopt, std::nullopt, true},
        {"TRUE", std::nullopt, std::nullopt, true},
        {"yes", std::nullopt, std::nullopt, true},
        {"on", std::nullopt, std::nullopt, true},
        {"t", std::nullopt, std::nullopt, true},
        {"False", std::nullopt, std::nullopt, false},
        {"off", std::nullopt, std::nullopt, false},
        {"n", std::nullopt, std::nullopt, false},
        {"", std::nullopt, std::nullopt, false},
        {" true", std::nullopt, std::nullopt, std::nullopt},
        {"maybe", std::nullopt, std::nullopt, std::nullopt},
        {"1,5", std::nullopt, std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt, std::nullopt},
        {"{\"a\":1}", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const ConfigValue v{c.text, ValueSource::Remote};
        EXPECT_EQ(v.StringValue(), c.text);
        EXPECT_EQ(v.LongValue(), c.asLong);
        EXPECT_EQ(v.DoubleValue(), c.asDouble);
        EXPECT_EQ(v.BooleanValue(), c.asBool);
    }
}

TEST(ConfigValueTest, JsonValuesKeepTheirTextForm) {
    // Strings lose their JSON quotes, null becomes an empty text, and 10.0 becomes "10", which can
    // then still be read as a long. Arrays and objects stay as compact JSON.
    EXPECT_EQ(ConfigText(nlohmann::json("x y")), "x y");
    EXPECT_EQ(ConfigText(nlohmann::json(true)), "true");
    EXPECT_EQ(ConfigText(nlohmann::json(20)), "20");
    EXPECT_EQ(ConfigText(nlohmann::json(2.5)), "2.5");
    EXPECT_EQ(ConfigText(nlohmann::json(10.0)), "10");
    EXPECT_EQ(ConfigText(nlohmann::json(nullptr)), "");
    EXPECT_EQ(ConfigText(nlohmann::json::parse(R"({"a":[1,2]})")), R"({"a":[1,2]})");
}

class RemoteConfigSdkTest : public StandInTest {
protected:
    // Each call overwrites the same file, so a path returned earlier then leads to the new body.
    std::string WriteSource(const std::string& body) {
        data().Write("server.json", body);
        return data().path() + "/server.json";
    }
};

TEST_F(RemoteConfigSdkTest, DependencyCheckAnswersTheConfiguredStatus) {
    for (auto status : {DependencyStatus::Available, DependencyStatus::UnavailableUpdating}) {
        RemoteConfigSdk::Settings().dependencyStatus = status;
        std::optional<DependencyStatus> got;
        // The result pointer is a parameter because parameters are copied into the coroutine's
        // frame. A capture would live in the lambda object, which the running task does not keep
        // alive.
        auto check = [](std::optional<DependencyStatus>* out) -> Task<void> {
            *out = co_await RemoteConfigSdk::CheckAndFixDependenciesAsync();
        };
        ASSERT_TRUE(Await(check(&got)));
        EXPECT_EQ(got, status);
    }
}

TEST_F(RemoteConfigSdkTest, DefaultsFetchAndActivate) {
    ASSERT_TRUE(Await(RemoteConfigSdk::SetDefaultsAsync({{"a", 1}, {"b", true}, {"c", "x"}})));
    EXPECT_EQ(RemoteConfigSdk::GetValue("a").source, ValueSource::Default);
    EXPECT_EQ(RemoteConfigSdk::GetValue("b").StringValue(), "true");
    // An unknown name still gives a value; only its source, Static, tells that neither a default
    // nor a fetched value was found.
    EXPECT_EQ(RemoteConfigSdk::GetValue("zzz").source, ValueSource::Static);

    RemoteConfigSdk::Settings().source = WriteSource(R"({"a": 5, "d": 2.5})");
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Success);
    EXPECT_EQ(RemoteConfigSdk::GetValue("a").LongValue(), 1);  // not active yet

    bool activated = false;
    auto activate = [](bool* out) -> Task<void> { *out = co_await RemoteConfigSdk::ActivateAsync(); };
    ASSERT_TRUE(Await(activate(&activated)));
    EXPECT_TRUE(activated);
    EXPECT_EQ(RemoteConfigSdk::GetValue("a").LongValue(), 5);
    EXPECT_EQ(RemoteConfigSdk::GetValue("a").source, ValueSource::Remote);
    EXPECT_EQ(RemoteConfigSdk::GetValue("c").StringValue(), "x");  // defaults still answer
    const auto all = RemoteConfigSdk::AllValues();
    // The defaults a, b and c plus the fetched d make four; a exists on both sides and counts
    // once.
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all.at("d").DoubleValue(), 2.5);

    ASSERT_TRUE(Await(activate(&activated)));
    EXPECT_FALSE(activated);  // nothing new
}

TEST_F(RemoteConfigSdkTest, ZeroCacheLifetimeReadsTheSourceEveryTime) {
    const std::string path = WriteSource(R"({"a": 1})");
    RemoteConfigSdk::Settings().source = path;
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    // With a lifetime of 0 a fetch made a moment ago is already stale, so both calls read the
    // source.
    EXPECT_EQ(RemoteConfigSdk::SourceReads(), 2);
    // A lifetime covers the fetch just made: no read.
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(3600)));
    EXPECT_EQ(RemoteConfigSdk::SourceReads(), 2);
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Success);
}

TEST_F(RemoteConfigSdkTest, FailuresKeepTheFetchedValues) {
    RemoteConfigSdk::Settings().source = WriteSource(R"({"a": 1})");
    // Puts the value 1 in place first, so that each failure below has something it could wrongly
    // clear.
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    ASSERT_TRUE(Await(RemoteConfigSdk::ActivateAsync()));

    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // Each case changes one setting, and a changed source stays until the next case writes its
    // own.
    const Case cases[] = {
        {"offline", [] { SetInternetReachable(false); }},
        {"missing file", [this] { RemoteConfigSdk::Settings().source = data().path() + "/none.json"; }},
        {"not an object", [this] { RemoteConfigSdk::Settings().source = WriteSource("[1, 2]"); }},
        {"bad json", [this] { RemoteConfigSdk::Settings().source = WriteSource("{\"a\": "); }},
        {"other scheme", [] { RemoteConfigSdk::Settings().source = "https://127.0.0.1/x"; }},
        {"injected", [] { RemoteConfigSdk::Settings().fetchStatusOverride = LastFetchStatus::Failure; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        LogCapture cap;
        // The await succeeds although the fetch fails, so only the status and the log tell a
        // caller about it.
        ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
        EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Failure);
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "remote config: fetch failed"));
        EXPECT_EQ(RemoteConfigSdk::GetValue("a").LongValue(), 1);
        // Reachability has to be restored here, or the cases after "offline" would fail for being
        // offline and not for their own reason.
        SetInternetReachable(true);
        RemoteConfigSdk::Settings().fetchStatusOverride.reset();
    }
}

TEST_F(RemoteConfigSdkTest, PendingWhileRunningAndWhenForced) {
    RemoteConfigSdk::Settings().source = WriteSource(R"({"a": 1})");
    // The latency holds the fetch open for longer than the three frames below, which makes the
    // Pending status visible.
    RemoteConfigSdk::Settings().latencySeconds = 0.5;
    bool done = false;
    // Spawned and not awaited, because Await would return only after the fetch is over.
    TaskScheduler::Current()->Spawn(test::MarkDone(RemoteConfigSdk::FetchAsync(0), &done));
    Frames(3);
    EXPECT_FALSE(done);
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Pending);
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Success);

    // A forced status replaces the real outcome: the task completes, yet the status goes on
    // reading Pending.
    RemoteConfigSdk::Settings().fetchStatusOverride = LastFetchStatus::Pending;
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Pending);
}

TEST_F(RemoteConfigSdkTest, FetchesOverHttpFromALocalServer) {
    test::HttpTestServer server(R"({"Time_Booster_Speed": 20, "Show_Inter_Shop": false})");
    RemoteConfigSdk::Settings().source = server.Url();
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    ASSERT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Success);
    ASSERT_TRUE(Await(RemoteConfigSdk::ActivateAsync()));
    EXPECT_EQ(RemoteConfigSdk::GetValue("Time_Booster_Speed").LongValue(), 20);
    EXPECT_EQ(RemoteConfigSdk::GetValue("Show_Inter_Shop").BooleanValue(), false);
    // One fetch makes one request, and the activation does not go back to the server.
    EXPECT_EQ(server.requests(), 1);

    // The body is valid JSON, so it is the status 500 that makes this fetch fail. HttpGet alone
    // would report such an answer as ok.
    test::HttpTestServer failing("{}", 500);
    RemoteConfigSdk::Settings().source = failing.Url();
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Failure);
}

// The object is the first level and the brackets add depth - 1 more, so Nested(64) holds 63 of
// each bracket. The depth must be at least 1, because depth - 1 is cast to an unsigned size.
std::string Nested(int depth) {
    return "{\"a\": " + std::string(static_cast<size_t>(depth - 1), '[') +
           std::string(static_cast<size_t>(depth - 1), ']') + ", \"b\": 2}";
}

// A fetched, file or bundled text nested past the limit is refused before it is turned into
// values: writing such a value back out would overflow the stack.
TEST_F(RemoteConfigSdkTest, DeepNestingIsRefusedFromEverySource) {
    RemoteConfigSdk::Settings().source = WriteSource(R"({"a": 1})");
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    ASSERT_TRUE(Await(RemoteConfigSdk::ActivateAsync()));

    const std::string deep = Nested(200000);  // 400 KB
    test::HttpTestServer server(deep);
    content().Write("resources/Sdk/RemoteConfigServer.json", deep);
    // The same text comes by server, by file and, with the empty source, from the bundled resource
    // written above. WriteSource also replaces the file that gave a = 1, so that value can only
    // come from what was activated before.
    const std::string sources[] = {server.Url(), WriteSource(deep), ""};
    for (const std::string& source : sources) {
        SCOPED_TRACE(source.empty() ? "bundled" : source);
        RemoteConfigSdk::Settings().source = source;
        LogCapture cap;
        ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
        EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Failure);
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "nested deeper than 64 levels"));
        EXPECT_EQ(RemoteConfigSdk::GetValue("a").LongValue(), 1);
    }

    // At the limit the text is still taken.
    RemoteConfigSdk::Settings().source = WriteSource(Nested(64));
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Success);
    ASSERT_TRUE(Await(RemoteConfigSdk::ActivateAsync()));
    // The 63 levels inside the object come back as text unchanged, so writing values out copes
    // with the deepest text that is accepted.
    EXPECT_EQ(RemoteConfigSdk::GetValue("a").StringValue(), std::string(63, '[') + std::string(63, ']'));
}

TEST_F(RemoteConfigSdkTest, FileSourcesHaveTheSizeCapOfServers) {
    // The filler alone is as long as the cap, and the 9 characters around it push the file over.
    // The inner scope closes the stream, so the whole text is on disk before the fetch reads it.
    const std::string big = data().path() + "/big.json";
    {
        std::ofstream out(big, std::ios::binary);
        out << "{\"a\": \"" << std::string(RemoteConfigSdk::Settings().maxSourceBytes, 'x') << "\"}";
    }
    struct Case {
        std::string source, error;
    };
    // The first two are refused for what they are, a device and a directory, before their size
    // matters. A device without an end could not be measured by reading it.
    const Case cases[] = {
        {"/dev/zero", "not a readable regular file"},  // never ends
        {data().path(), "not a readable regular file"},
        {big, "larger than 4194304 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        RemoteConfigSdk::Settings().source = c.source;
        LogCapture cap;
        ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
        EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Failure);
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, c.error));
    }
}

TEST_F(RemoteConfigSdkTest, AnHttpFetchEndsByItsDeadline) {
    using Conn = test::HttpTestServer::Conn;
    // The first server never says anything. The second sends 83 bytes at 50 ms each, about 4 s in
    // all, so no single wait is long and only a limit on the whole request ends it after 0.2 s.
    const std::function<void(Conn&)> answers[] = {
        [](Conn& c) { c.WaitForHangUp(); },
        [](Conn& c) {
            const std::string answer = "HTTP/1.1 200 OK\r\n" + std::string(60, 'X') + "\r\n\r\n{}";
            for (char ch : answer)
                if (!c.Send(std::string(1, ch)) || !c.Pause(50)) return;
        },
    };
    for (const auto& answer : answers) {
        test::HttpTestServer server(answer);
        RemoteConfigSdk::Settings().source = server.Url();
        RemoteConfigSdk::Settings().httpTimeoutSeconds = 0.2;
        LogCapture cap;
        ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
        EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Failure);
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "remote config: fetch failed: timed out"));
        // The server notices the closed connection on its own time, possibly after the fetch has
        // ended, so the count is polled.
        EXPECT_TRUE(RunUntil([&] { return server.hangUps() == 1; }));
    }
}

TEST_F(RemoteConfigSdkTest, TheFetchDeadlineIsAnOption) {
    EXPECT_TRUE(ApplyCommandLine({"--remote-config-timeout=0.25"}));
    EXPECT_DOUBLE_EQ(RemoteConfigSdk::Settings().httpTimeoutSeconds, 0.25);
    // Zero, negative, non-numeric, enormous and NaN timeouts are all refused, and the 0.25 set
    // above must survive each of them. 1e300 is positive and finite, so a check for those two
    // alone would let it in.
    for (const char* bad :
         {"--remote-config-timeout=0", "--remote-config-timeout=-1", "--remote-config-timeout=abc",
          "--remote-config-timeout=1e300", "--remote-config-timeout=nan"}) {
        EXPECT_FALSE(ApplyCommandLine({bad})) << bad;
        EXPECT_DOUBLE_EQ(RemoteConfigSdk::Settings().httpTimeoutSeconds, 0.25) << bad;
    }
}

// A server that never answers holds the fetch; a Reset neither waits for it nor lets it run on.
TEST_F(RemoteConfigSdkTest, AResetAbandonsAFetchUnderWay) {
    test::HttpTestServer server([](test::HttpTestServer::Conn& c) { c.WaitForHangUp(); });
    RemoteConfigSdk::Settings().source = server.Url();
    // An hour rules out the deadline as the reason for the fetch ending.
    RemoteConfigSdk::Settings().httpTimeoutSeconds = 3600;
    bool done = false;
    TaskScheduler::Current()->Spawn(test::MarkDone(RemoteConfigSdk::FetchAsync(0), &done));
    // The Reset has to meet a request that has reached the server; earlier there might be nothing
    // under way to abandon.
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1; }));

    // Should the Reset wait for the worker, the watchdog lets the server go after 10 s.
    std::atomic<bool> returned{false}, released{false};
    // Looks every 10 ms, up to 1000 times. Stopping the server ends the wait of a Reset that
    // blocks, so the test then fails on released instead of hanging.
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!returned) {
            released = true;
            server.Stop();
        }
    });
    RemoteConfigSdk::Reset();
    // Lets the watchdog leave its loop at its next look, so the join is short. The join has to
    // come before the server and the flags it uses are destroyed.
    returned = true;
    watchdog.join();
    EXPECT_FALSE(released) << "the Reset waited for the fetch";
    EXPECT_TRUE(RunUntil([&] { return server.hangUps() == 1; }));  // the worker hung up
    // Extra frames give the abandoned fetch a chance to report late. If it wrote its failure into
    // the new state, the status below would no longer be Success.
    Frames(5);
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Success);  // the fresh state
}

// The process ends while a fetch waits on a silent server: nothing at exit waits for it.
TEST_F(RemoteConfigSdkTest, TheProcessExitsWithAFetchUnderWay) {
    // This style runs the test program anew for the child process, which avoids forking while
    // other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must end with code 0. It leaves with 3 if the request never reaches the server,
    // and an exit that hangs is ended by the alarm's signal, which is no normal exit; both fail
    // the test. std::exit does not unwind the stack, so the local server is not destroyed on the
    // way out.
    EXPECT_EXIT(
        {
            test::HttpTestServer server([](test::HttpTestServer::Conn& c) { c.WaitForHangUp(); });
            RemoteConfigSdk::Settings().source = server.Url();
            RemoteConfigSdk::Settings().httpTimeoutSeconds = 3600;
            bool done = false;
            TaskScheduler::Current()->Spawn(test::MarkDone(RemoteConfigSdk::FetchAsync(0), &done));
            if (!RunUntil([&] { return server.requests() == 1; })) std::_Exit(3);
            alarm(10);  // an exit that waits is killed
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RemoteConfigSdkTest, BundledSourceServesByDefault) {
    // The test sets no source, and the bundled resource answers.
    content().Write("resources/Sdk/RemoteConfigServer.json", R"({"k": "bundled"})");
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    ASSERT_TRUE(Await(RemoteConfigSdk::ActivateAsync()));
    EXPECT_EQ(RemoteConfigSdk::GetValue("k").StringValue(), "bundled");
}

}  // namespace
}  // namespace vorn::sdk
