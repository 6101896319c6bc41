/*
 * Exercises remote config values from the built-in defaults through the encrypted cache file and
 * the SDK fetch to typed reads. Some tests call the load and save functions directly; others
 * prepare a cache or SDK settings, run StartRemoteConfig, and pump frames until a state or log
 * line appears. What a read returns depends on how far that start got: cached values when offline,
 * defaults after a failed fetch, fetched values after a successful one. The program also replaces
 * fsync and rename with recording versions, whose shared list lets a test check the order of disk
 * operations.
 */
#include "services/remoteconfig/FirebaseManager.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <mutex>

#include "engine/core/Log.h"
#include "framework/data/CryptoHelper.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/ServicesFixture.h"
#include "services/remoteconfig/FirebaseRemoteConfigService.h"
#include "services/remoteconfig/RemoteConfigConvert.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

// Every fsync and rename of this test program passes through here, so a test can see the
// order in which a file reached the disk. Recording is off unless a test turns it on.
namespace {
// Guards both the flag and the list, since the replaced functions can be called from whichever
// thread writes a file.
std::mutex gFileOpsMutex;
bool gRecordFileOps = false;
std::vector<std::string> gFileOps;

void RecordFileOp(std::string op) {
    std::lock_guard<std::mutex> lock(gFileOpsMutex);
    if (gRecordFileOps) gFileOps.push_back(std::move(op));
}
// Asks the kernel which path the descriptor has open. readlink adds no terminating zero, so the
// string is built from the returned length; an error or empty result gives "?".
std::string PathOfFd(int fd) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "?";
}
}  // namespace

// A definition in the program takes precedence over the C library's, and RTLD_NEXT finds that next
// one to forward to. The entry is made before the real call, so the list follows the order in
// which calls began, and a failing call's errno is not overwritten by the recording.
extern "C" int fsync(int fd) {
    RecordFileOp("fsync " + PathOfFd(fd));
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}
// The paths are recorded just as the caller passed them, unlike fsync, whose path comes resolved
// from the kernel.
extern "C" int rename(const char* from, const char* to) noexcept {
    RecordFileOp(std::string("rename ") + from + " " + to);
    static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

namespace vorn {
namespace {

using nlohmann::json;

// Records for as long as the object lives. The destructor stops recording even when an ASSERT
// leaves the test early. Flag and list are global, so two overlapping objects would disturb each
// other: the second clears the first one's list, and whichever ends first stops recording for
// both.
class RecordFileOps {
public:
    RecordFileOps() {
        std::lock_guard<std::mutex> lock(gFileOpsMutex);
        gFileOps.clear();
        gRecordFileOps = true;
    }
    ~RecordFileOps() {
        std::lock_guard<std::mutex> lock(gFileOpsMutex);
        gRecordFileOps = false;
    }
    std::vector<std::string> ops() const {
        std::lock_guard<std::mutex> lock(gFileOpsMutex);
        return gFileOps;
    }
};

// An empty optional means the value does not convert. Texts are parsed strictly: "2.5" is no int
// and "1" is no bool, although the number 20 is true. Numbers round to the nearest int with halves
// going to the even side, so 2.5 gives 2 and 3.5 gives 4. 5000000000 does not fit an int but still
// converts to float.
TEST(RemoteConfigConvertTest, LocalValuesConvertLikeAGeneralTypeConversion) {
    struct Case {
        json value;
        std::optional<std::string> text;
        std::optional<int> i;
        std::optional<float> f;
        std::optional<bool> b;
    };
    const Case cases[] = {
        {"true", "true", std::nullopt, std::nullopt, true},
        {" False ", " False ", std::nullopt, std::nullopt, false},
        {"20", "20", 20, 20.0f, std::nullopt},
        {"2.5", "2.5", std::nullopt, 2.5f, std::nullopt},
        {"1", "1", 1, 1.0f, std::nullopt},
        {"abc", "abc", std::nullopt, std::nullopt, std::nullopt},
        {"", "", std::nullopt, std::nullopt, std::nullopt},
        {true, "True", 1, 1.0f, true},
        {false, "False", 0, 0.0f, false},
        {20, "20", 20, 20.0f, true},
        {0, "0", 0, 0.0f, false},
        {2.5, "2.5", 2, 2.5f, true},
        {3.5, "3.5", 4, 3.5f, true},
        {5000000000LL, "5000000000", std::nullopt, 5e9f, true},
        {nullptr, "", std::nullopt, std::nullopt, std::nullopt},
        {json::parse(R"({"a":1})"), R"({"a":1})", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(ConvertConfigValue<std::string>(c.value), c.text);
        EXPECT_EQ(ConvertConfigValue<int>(c.value), c.i);
        EXPECT_EQ(ConvertConfigValue<float>(c.value), c.f);
        EXPECT_EQ(ConvertConfigValue<bool>(c.value), c.b);
    }
}

class FirebaseManagerTest : public test::ServicesTest {
protected:
    // Six keys of mixed types. The cache tests depend on that count, because a cache with fewer
    // keys is replaced; adding a key here means adding one to their caches too.
    static constexpr const char* kDefaults =
        R"({"A": 1, "B": true, "C": "x", "D": 2.5, "E": "e", "F": false})";

    void SetUp() override { content().Write("resources/Android_RemoteConfig.json", kDefaults); }

    std::string CachePath() const { return FirebaseManager::CachePath(); }
    // A failed ASSERT here returns from this helper only; the calling test goes on with no new
    // cache written.
    void WriteCache(const json& values) const {
        auto cipher = CryptoHelper::Encrypt(values.dump());
        ASSERT_TRUE(cipher);
        data().Write(FirebaseManager::kCacheFile, *cipher);
    }
    // Never throws on bad JSON: a failed decryption gives null and unparsable text gives a
    // discarded value. Neither equals an object, so the comparison in the test simply fails.
    json ReadCache() const {
        std::ifstream in(CachePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        auto plain = CryptoHelper::Decrypt(ss.str());
        return plain ? json::parse(*plain, nullptr, false) : json();
    }
    // Collects the loaded pairs into an object so that tests can compare them with expected JSON
    // regardless of their order.
    static json KeyValues() {
        json j = json::object();
        for (const auto& [k, v] : FirebaseManager::KeyValuePairs()) j[k] = v;
        return j;
    }

    // Provider and services as the start-up hooks set them up, then the SDK start.
    void StartRemoteConfig() {
        // The provider is registered before the services start. Without this step, reads return
        // only type defaults, as the test without a provider shows.
        FirebaseRemoteConfigService::RegisterService();
        API::Init();
        FirebaseManager::InitFirebaseManager();
    }
    bool WaitForInitialized() {
        return RunUntil([] { return ServiceRemoteConfig::IsRemoteConfigInitialized(); }, 600);
    }
    // Puts the server's answer into a file and points the SDK at it; this must happen before
    // StartRemoteConfig for the fetch to see it.
    void UseSource(const std::string& body) {
        data().Write("server.json", body);
        sdk::RemoteConfigSdk::Settings().source = data().path() + "/server.json";
    }
};

TEST_F(FirebaseManagerTest, FirstStartWritesTheDefaultsToTheCacheAndReadsThemBack) {
    ASSERT_FALSE(std::filesystem::exists(CachePath()));
    LogCapture cap;
    FirebaseManager::LoadDataDefault();
    EXPECT_TRUE(cap.Contains("[VORN] Create remote local"));
    EXPECT_TRUE(cap.Contains("[VORN] Load remote local"));
    EXPECT_EQ(ReadCache(), json::parse(kDefaults));
    EXPECT_EQ(KeyValues(), json::parse(kDefaults));
    EXPECT_FALSE(std::filesystem::exists(CachePath() + ".tmp"));
}

// Five cached keys against six defaults cause a full replacement, and even the cached A of "9" is
// lost. Six or seven keys are kept as they are, including the G that the defaults do not have.
TEST_F(FirebaseManagerTest, ACacheWithFewerKeysThanTheDefaultsIsReplaced) {
    struct Case {
        json cache;
        bool replaced;
    };
    const Case cases[] = {
        {{{"A", "9"}, {"B", "false"}, {"C", "y"}, {"D", "1"}, {"E", "f"}}, true},
        {{{"A", "9"}, {"B", "false"}, {"C", "y"}, {"D", "1"}, {"E", "f"}, {"F", "true"}}, false},
        {{{"A", "9"}, {"B", "false"}, {"C", "y"}, {"D", "1"}, {"E", "f"}, {"F", "true"}, {"G", "g"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cache.dump());
        WriteCache(c.cache);
        LogCapture cap;
        FirebaseManager::LoadDataDefault();
        EXPECT_EQ(cap.Contains("[VORN] Update remote local"), c.replaced);
        // A load that replaces the cache logs the update line instead of the load line, so exactly
        // one of the two appears.
        EXPECT_EQ(cap.Contains("[VORN] Load remote local"), !c.replaced);
        const json expected = c.replaced ? json::parse(kDefaults) : c.cache;
        EXPECT_EQ(KeyValues(), expected);
        EXPECT_EQ(ReadCache(), expected);
    }
}

// The texts fail at different stages: one cannot be decoded, one decrypts to something that is not
// JSON, one is valid JSON but an array instead of an object, and one is empty. All must end with
// the defaults both in memory and on disk.
TEST_F(FirebaseManagerTest, ADamagedCacheIsRewrittenFromTheDefaults) {
    const std::string cases[] = {
        "not base64 at all",
        *CryptoHelper::Encrypt("not json"),
        *CryptoHelper::Encrypt("[1, 2, 3]"),
        "",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        data().Write(FirebaseManager::kCacheFile, text);
        LogCapture cap;
        FirebaseManager::LoadDataDefault();
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Remote local"));
        EXPECT_EQ(KeyValues(), json::parse(kDefaults));
        EXPECT_EQ(ReadCache(), json::parse(kDefaults));
    }
}

// The object is level 1 and each bracket adds one, so depth 64 needs 63 opening brackets. Depth
// must be at least 2, because at 1 the key A would have no value. Six keys keep the key count from
// being the reason for a replacement.
std::string NestedValueCache(int depth) {
    // As many keys as the defaults, one of them nested `depth` levels (the object is level 1).
    return R"({"B": "false", "C": "y", "D": "1", "E": "f", "F": "true", "A": )" +
           std::string(static_cast<size_t>(depth - 1), '[') +
           std::string(static_cast<size_t>(depth - 1), ']') + "}";
}

// Too deep crashed every start in the copy of the values, too large stalled it: both count as
// damaged and are replaced, so the next start is clean.
TEST_F(FirebaseManagerTest, ACacheTooDeepOrTooLargeIsDamagedAndRewritten) {
    struct Case {
        const char* name;
        // Runs just before its own load, because the previous row has already left a repaired
        // cache behind.
        std::function<void()> write;
        const char* warning;
    };
    const Case cases[] = {
        {"20 000 levels deep",
         [this] {
             data().Write(FirebaseManager::kCacheFile, *CryptoHelper::Encrypt(NestedValueCache(20000)));
         },
         "Remote local is damaged: nested deeper than 64 levels"},
        {"text above the limit",
         [this] {
             // Valid JSON with all six keys, so nothing but its size can get it rejected: the
             // value of A alone fills the limit and the rest goes over it.
             const std::string big = R"({"B": "b", "C": "c", "D": "d", "E": "e", "F": "f", "A": ")" +
                                     std::string(FirebaseManager::kMaxCacheTextBytes, 'x') + "\"}";
             data().Write(FirebaseManager::kCacheFile, *CryptoHelper::Encrypt(big));
         },
         "Remote local is damaged: larger than"},
        {"80 MB file",
         [this] {
             // resize_file needs an existing file, so an empty one is created first and then
             // stretched to 80 * 1048576 bytes.
             data().Write(FirebaseManager::kCacheFile, "");
             std::filesystem::resize_file(CachePath(), 80u << 20);  // sparse: cheap to make
         },
         "Remote local is damaged: larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        LogCapture cap;
        FirebaseManager::LoadDataDefault();
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, c.warning));
        EXPECT_TRUE(cap.Contains("[VORN] Update remote local"));
        EXPECT_EQ(KeyValues(), json::parse(kDefaults));
        EXPECT_EQ(ReadCache(), json::parse(kDefaults));
    }
}

// The depth limit is inclusive: 64 levels load normally, and the file must keep exactly the same
// encrypted text.
TEST_F(FirebaseManagerTest, ACacheAtTheLimitsIsUsedUnchanged) {
    const std::string cipher = *CryptoHelper::Encrypt(NestedValueCache(64));
    data().Write(FirebaseManager::kCacheFile, cipher);
    LogCapture cap;
    FirebaseManager::LoadDataDefault();
    EXPECT_TRUE(cap.Contains("[VORN] Load remote local"));
    EXPECT_EQ(KeyValues()["A"].dump(), std::string(63, '[') + std::string(63, ']'));
    std::ifstream in(CachePath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), cipher);  // not rewritten
}

// One byte over the limit makes the save return false. The earlier cache must still be readable,
// so the size has to be checked before the existing file is touched.
TEST_F(FirebaseManagerTest, AnOversizedSaveKeepsTheCacheInPlace) {
    ASSERT_TRUE(FirebaseManager::SaveDataLocal(R"({"A": 1})"));
    LogCapture cap;
    EXPECT_FALSE(FirebaseManager::SaveDataLocal(std::string(FirebaseManager::kMaxCacheTextBytes + 1, ' ')));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Remote local not saved: larger than"));
    EXPECT_EQ(ReadCache(), json({{"A", 1}}));
}

// The new cache reaches the disk before it replaces the old one, and the replacement before
// the save returns: a crash or power cut leaves one whole cache.
TEST_F(FirebaseManagerTest, TheCacheIsSyncedBeforeTheRenameAndTheFolderAfter) {
    RecordFileOps record;
    ASSERT_TRUE(FirebaseManager::SaveDataLocal(R"({"A": 1})"));
    // The kernel reports resolved paths for descriptors, so the expected path has its symbolic
    // links resolved as well.
    const std::string path = std::filesystem::weakly_canonical(CachePath()).string();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The first entry names the .tmp file because a descriptor's path is looked up at the moment
    // of the fsync, before the rename.
    EXPECT_EQ(record.ops(), (std::vector<std::string>{"fsync " + path + ".tmp",
                                                      "rename " + path + ".tmp " + path, "fsync " + folder}));
    EXPECT_EQ(ReadCache(), json({{"A", 1}}));
}

// Defaults that are empty, malformed, not an object or nested too deep leave no values and create
// no cache file. Each pass depends on the one before having written nothing.
TEST_F(FirebaseManagerTest, MissingOrBrokenDefaultsGiveNoLocalValues) {
    const std::string deep = NestedValueCache(20000);
    for (const std::string& text : {std::string(), std::string("{not json"), std::string("[1]"), deep}) {
        // Shortened because the deep text has about 40,000 characters.
        SCOPED_TRACE(text.substr(0, 40));
        content().Write("resources/Android_RemoteConfig.json", text);
        FirebaseManager::LoadDataDefault();
        EXPECT_TRUE(FirebaseManager::KeyValuePairs().empty());
        EXPECT_FALSE(std::filesystem::exists(CachePath()));
    }
}

// The cache has seven keys against six defaults, so it survives the load and offline reads come
// from it. Texts convert on reading: "20" gives 20 and "False" gives false. "abc" gives 0 with a
// warning, and an unknown key gives 0.
TEST_F(FirebaseManagerTest, OfflineReadsConvertTheCachedTexts) {
    WriteCache(
        {{"A", "20"}, {"B", "true"}, {"C", "x"}, {"D", "2.5"}, {"E", "e"}, {"F", "False"}, {"Bad", "abc"}});
    StartRemoteConfig();
    sdk::SetInternetReachable(false);
    ASSERT_TRUE(RunUntil([] { return FirebaseManager::isFirebaseInitialized(); }));
    auto* rc = API::Get<ServiceRemoteConfig>();
    LogCapture cap;
    EXPECT_EQ(rc->GetValue<int>("A"), 20);
    EXPECT_TRUE(rc->GetValue<bool>("B"));
    EXPECT_FALSE(rc->GetValue<bool>("F"));
    EXPECT_EQ(rc->GetValue<std::string>("C"), "x");
    EXPECT_FLOAT_EQ(rc->GetValue<float>("D"), 2.5f);
    EXPECT_EQ(rc->GetValue<int>("Bad"), 0);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Remote value Bad does not convert"));
    EXPECT_EQ(rc->GetValue<int>("Nowhere"), 0);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "[VORN] No internet connection"));
    int value = 5;
    // TryGetValue fails offline even for a cached key that GetValue can read, and it overwrites
    // the caller's 5 with the type's default.
    EXPECT_FALSE(FirebaseManager::TryGetValue("A", value));
    EXPECT_EQ(value, 0);
}

// While online but not initialized, reads skip the cache: A is 1 from the defaults and not the
// cached 9, and a key found only in the cache gives 0.
TEST_F(FirebaseManagerTest, AFailedFetchLeavesReadsOnTheBuiltInDefaults) {
    WriteCache(
        {{"A", "9"}, {"B", "false"}, {"C", "y"}, {"D", "1"}, {"E", "f"}, {"F", "true"}, {"OnlyCached", "7"}});
    sdk::RemoteConfigSdk::Settings().fetchStatusOverride = sdk::LastFetchStatus::Failure;
    LogCapture cap;
    StartRemoteConfig();
    ASSERT_TRUE(RunUntil([&] { return cap.Contains("[VORN] Fetch data failure"); }));
    // Extra frames give a late initialization the chance to show itself before the check that it
    // did not happen.
    Frames(30);
    EXPECT_FALSE(ServiceRemoteConfig::IsRemoteConfigInitialized());
    auto* rc = API::Get<ServiceRemoteConfig>();
    EXPECT_EQ(rc->GetValue<int>("OnlyCached"), 0);
    EXPECT_EQ(rc->GetValue<int>("A"), 1);
    EXPECT_TRUE(rc->GetValue<bool>("B"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "[VORN] Remote Config is not initialized"));

    bool fetched = false;
    TaskScheduler::Current()->Spawn(test::MarkDone(rc->FetchRemoteConfig(), &fetched));
    Frames(60);
    EXPECT_FALSE(fetched);  // waits for the rest of the run
}

// A pending status counts as neither success nor failure: the fetch completes without the failure
// message, and the config stays uninitialized.
TEST_F(FirebaseManagerTest, APendingFetchEndsQuietly) {
    sdk::RemoteConfigSdk::Settings().fetchStatusOverride = sdk::LastFetchStatus::Pending;
    LogCapture cap;
    StartRemoteConfig();
    ASSERT_TRUE(RunUntil([&] { return cap.Contains("[VORN] Firebase fetch completed"); }));
    Frames(10);
    EXPECT_FALSE(cap.Contains("Fetch data failure"));
    EXPECT_FALSE(ServiceRemoteConfig::IsRemoteConfigInitialized());
}

// The server sends A, B and New, and the other keys keep their defaults. Reads then see the merged
// set, so A is 42 while C is still "x".
TEST_F(FirebaseManagerTest, ASuccessfulFetchActivatesAndCachesTheTexts) {
    UseSource(R"({"A": 42, "B": "off", "New": "n"})");
    LogCapture cap;
    StartRemoteConfig();
    ASSERT_TRUE(WaitForInitialized());
    auto* rc = API::Get<ServiceRemoteConfig>();
    EXPECT_EQ(rc->GetValue<int>("A"), 42);
    EXPECT_FALSE(rc->GetValue<bool>("B"));  // "off" through the SDK's bool form
    EXPECT_EQ(rc->GetValue<std::string>("C"), "x");
    EXPECT_EQ(rc->GetValue<std::string>("New"), "n");
    EXPECT_FLOAT_EQ(rc->GetValue<float>("D"), 2.5f);
    EXPECT_EQ(rc->GetValue<int>("C"), 0);  // "x" is no number
    int value = 0;
    EXPECT_TRUE(rc->TryGetValue("A", value));
    EXPECT_EQ(value, 42);

    for (const char* line :
         {"[VORN] Firebase is available", "[VORN] RemoteConfig configured and ready",
          "[VORN] Firebase fetch completed", "[VORN] Fetch data success and saved remote config",
          "[VORN] |FirebaseRemoteConfig| Initialized!"})
        EXPECT_TRUE(cap.Contains(line)) << line;
    // After activation the cache holds all seven merged values as texts, even those that were
    // numbers or booleans in the defaults: D becomes "2.5" and F becomes "false".
    EXPECT_EQ(
        ReadCache(),
        json(
            {{"A", "42"}, {"B", "off"}, {"C", "x"}, {"D", "2.5"}, {"E", "e"}, {"F", "false"}, {"New", "n"}}));
    EXPECT_EQ(sdk::AnalyticsSdk::UserProperty("sign_up_method"), "Google");
    EXPECT_EQ(sdk::AnalyticsSdk::SessionTimeoutDuration(), 1800);

    bool fetched = false;
    // Once initialized, waiting for a fetch finishes within one frame, in contrast to the failed
    // fetch, where the same wait does not end.
    TaskScheduler::Current()->Spawn(test::MarkDone(rc->FetchRemoteConfig(), &fetched));
    Frames(1);
    EXPECT_TRUE(fetched);
}

// The start ends at the dependency check: the source is never read and neither state becomes
// initialized. Reads still work and give A its default of 1.
TEST_F(FirebaseManagerTest, UnavailableDependenciesStopTheStart) {
    sdk::RemoteConfigSdk::Settings().dependencyStatus = sdk::DependencyStatus::UnavailableMissing;
    LogCapture cap;
    StartRemoteConfig();
    Frames(60);
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "[VORN] Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_FALSE(FirebaseManager::isFirebaseInitialized());
    EXPECT_FALSE(ServiceRemoteConfig::IsRemoteConfigInitialized());
    EXPECT_EQ(sdk::RemoteConfigSdk::SourceReads(), 0);
    EXPECT_EQ(API::Get<ServiceRemoteConfig>()->GetValue<int>("A"), 1);
}

// Though ConfigDefault holds A as 1, a read without a provider gives the type's default of 0.
TEST_F(FirebaseManagerTest, WithoutAProviderReadsGiveDefaultsAndAFetchCompletesAtOnce) {
    API::Init();
    auto* rc = API::Get<ServiceRemoteConfig>();
    EXPECT_EQ(rc->ConfigDefault, json::parse(kDefaults));
    EXPECT_EQ(rc->GetValue<int>("A"), 0);
    EXPECT_EQ(rc->GetValue<std::string>("C"), "");
    // Starts as true so that the reset to false by the failed read is visible.
    bool b = true;
    EXPECT_FALSE(rc->TryGetValue("B", b));
    EXPECT_FALSE(b);
    // The task is neither awaited nor spawned, and no frame runs, so the initialized state must
    // already hold when the call returns.
    Task<void> fetch = rc->FetchRemoteConfig();
    EXPECT_TRUE(ServiceRemoteConfig::IsRemoteConfigInitialized());
}

// Checks the real shipped defaults in place of the fixture's six keys.
TEST_F(FirebaseManagerTest, TheBuildDefaultsHoldTheTwelveKeysWithUsableValues) {
    UseBuildResource("Android_RemoteConfig");
    API::Init();
    const json& d = API::Get<ServiceRemoteConfig>()->ConfigDefault;
    for (const char* key : {"New_Chapter_Ads_Btn_Teleport", "Show_Inter_Settings", "Show_Inter_Shop",
                            "On_Off_Booster_Jetpack", "On_Off_Booster_Shield"})
        EXPECT_TRUE(d.contains(key) && d[key].is_boolean()) << key;
    for (const char* key : {"Time_Show_Popup_Jetpack", "Time_Show_Popup_Shield", "Time_Booster_Jetpack",
                            "Time_Booster_Shield", "Time_Booster_Speed"})
        EXPECT_TRUE(d.contains(key) && d[key].is_number() && d[key].get<double>() > 0) << key;
    // These two settings are JSON stored inside a string, so they are parsed a second time. The
    // checks are fatal because reading a value of another type as a string would throw.
    ASSERT_TRUE(d.contains("AdsSetting") && d["AdsSetting"].is_string());
    EXPECT_TRUE(AdsSetting::FromJson(d["AdsSetting"].get<std::string>()).has_value());
    ASSERT_TRUE(d.contains("PopupRate") && d["PopupRate"].is_string());
    const json rate = json::parse(d["PopupRate"].get<std::string>());
    for (const char* key : {"CheckpointShowPopup", "MaxShowPopup", "IntervalBetweenShowPopup", "IsShowPopup"})
        EXPECT_TRUE(rate.contains(key)) << key;
    // Five booleans, five positive numbers and two strings make twelve, so a key added to the
    // resource fails here until this test covers it.
    EXPECT_EQ(d.size(), 12u);
}

}  // namespace
}  // namespace vorn
