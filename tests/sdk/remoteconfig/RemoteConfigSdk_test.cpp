#include "sdk/remoteconfig/RemoteConfigSdk.h"

#include <gtest/gtest.h>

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
    std::string WriteSource(const std::string& body) {
        data().Write("server.json", body);
        return data().path() + "/server.json";
    }
};

TEST_F(RemoteConfigSdkTest, DependencyCheckAnswersTheConfiguredStatus) {
    for (auto status : {DependencyStatus::Available, DependencyStatus::UnavailableUpdating}) {
        RemoteConfigSdk::Settings().dependencyStatus = status;
        std::optional<DependencyStatus> got;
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
    EXPECT_EQ(RemoteConfigSdk::SourceReads(), 2);
    // A lifetime covers the fetch just made: no read.
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(3600)));
    EXPECT_EQ(RemoteConfigSdk::SourceReads(), 2);
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Success);
}

TEST_F(RemoteConfigSdkTest, FailuresKeepTheFetchedValues) {
    RemoteConfigSdk::Settings().source = WriteSource(R"({"a": 1})");
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    ASSERT_TRUE(Await(RemoteConfigSdk::ActivateAsync()));

    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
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
        ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
        EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Failure);
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "remote config: fetch failed"));
        EXPECT_EQ(RemoteConfigSdk::GetValue("a").LongValue(), 1);
        SetInternetReachable(true);
        RemoteConfigSdk::Settings().fetchStatusOverride.reset();
    }
}

TEST_F(RemoteConfigSdkTest, PendingWhileRunningAndWhenForced) {
    RemoteConfigSdk::Settings().source = WriteSource(R"({"a": 1})");
    RemoteConfigSdk::Settings().latencySeconds = 0.5;
    bool done = false;
    TaskScheduler::Current()->Spawn(test::MarkDone(RemoteConfigSdk::FetchAsync(0), &done));
    Frames(3);
    EXPECT_FALSE(done);
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Pending);
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Success);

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
    EXPECT_EQ(server.requests(), 1);

    test::HttpTestServer failing("{}", 500);
    RemoteConfigSdk::Settings().source = failing.Url();
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    EXPECT_EQ(RemoteConfigSdk::GetLastFetchStatus(), LastFetchStatus::Failure);
}

TEST_F(RemoteConfigSdkTest, BundledSourceServesByDefault) {
    content().Write("resources/Sdk/RemoteConfigServer.json", R"({"k": "bundled"})");
    ASSERT_TRUE(Await(RemoteConfigSdk::FetchAsync(0)));
    ASSERT_TRUE(Await(RemoteConfigSdk::ActivateAsync()));
    EXPECT_EQ(RemoteConfigSdk::GetValue("k").StringValue(), "bundled");
}

}  // namespace
}  // namespace vorn::sdk
