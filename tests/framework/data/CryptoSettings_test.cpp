/*
 * Settings are loaded from a file, from text and from the resource read at boot, and then compared
 * through CryptoSettings::Current(). The loads share one static current value, so tests first set
 * it to a known state and the fixtures clear it at the end. Failures are checked twice: the load
 * returns false with an error naming the source and the place in the JSON, and where good settings
 * were in force, they stay. The first fixture works with a temporary file, the second with an
 * engine whose content folder the test fills.
 */
#include "framework/data/CryptoSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "framework/data/CryptoHelper.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Gives each test a path for a settings file and leaves neither the file nor the settings behind.
class CryptoSettingsTest : public ::testing::Test {
protected:
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file. Nothing is created yet; a test calls Write when it needs content.
    void SetUp() override {
        path_ =
            (fs::path(::testing::TempDir()) / ("crypto_" + std::to_string(::getpid()) + ".json")).string();
    }
    void TearDown() override {
        // Removing a file that does not exist is no error, so tests that wrote none can end here
        // too.
        fs::remove(path_);
        CryptoSettings::Set({});
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a following load opens the path. Binary mode keeps the bytes as given.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    std::string path_;
};

TEST_F(CryptoSettingsTest, ShippedSettingsAreUsable) {
    ASSERT_TRUE(CryptoSettings::LoadFromFile(VORN_CONTENT_DIR "/resources/Settings/Crypto.json"));
    EXPECT_EQ(CryptoSettings::Current().CryptoHelperProblem(), "");
    EXPECT_EQ(CryptoSettings::Current().UtilitiesProblem(), "");
    EXPECT_EQ(CryptoHelper::Decrypt(*CryptoHelper::Encrypt("{}")), "{}");
}

TEST_F(CryptoSettingsTest, BootOnTheGameContentLoadsItsSettings) {
    Runtime rt;  // the build's content folder
    EXPECT_TRUE(Application::isGameContent());
    // The capture has to exist before Boot, as the check below is about lines written during the
    // boot.
    LogCapture cap;
    ASSERT_TRUE(rt.Boot(""));
    EXPECT_FALSE(cap.Contains("CryptoSettings"));
    EXPECT_EQ(CryptoSettings::Current().CryptoHelperProblem(), "");
}

TEST_F(CryptoSettingsTest, BadFilesNameTheFaultAndKeepTheCurrentSettings) {
    const CryptoSettings good{"0123456789abcdef0123456789abcdef", "fedcba9876543210", "abcdefghijklmnop"};
    struct Case {
        const char* text;
        const char* fault;
    };
    // A fault is the path of the JSON member followed by the reason, with "/" for the root. An
    // absent CryptoHelper object is reported as not being an object, whereas an absent key inside
    // it is reported as missing.
    const Case cases[] = {
        {"{", ": /: malformed JSON"},
        {"[]", ": /: expected an object"},
        {R"({"UtilitiesEncryptData": {"Key": "abcdefghijklmnop"}})", ": /CryptoHelper: expected an object"},
        {R"({"CryptoHelper": {"iv": "fedcba9876543210"}, "UtilitiesEncryptData": {"Key": "abcdefghijklmnop"}})",
         ": /CryptoHelper/key: missing"},
        {R"({"CryptoHelper": {"key": 5, "iv": "fedcba9876543210"}, "UtilitiesEncryptData": {"Key": "x"}})",
         ": /CryptoHelper/key: expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set again for every row, so the key comparison at the end tests this load alone.
        ASSERT_TRUE(CryptoSettings::Set(good));
        Write(c.text);
        LogCapture cap;
        EXPECT_FALSE(CryptoSettings::LoadFromFile(path_));
        EXPECT_TRUE(cap.Contains(LogLevel::Error, path_ + c.fault));
        EXPECT_EQ(CryptoSettings::Current().key, good.key);
    }
    LogCapture cap;
    EXPECT_FALSE(CryptoSettings::LoadFromFile(path_ + ".missing"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "cannot read the file"));
}

TEST_F(CryptoSettingsTest, LengthsAreCheckedOnLoad) {
    Write(R"({"CryptoHelper": {"key": "0123456789abcdef0123456789abcdef", "iv": "fedcba98765432"},
              "UtilitiesEncryptData": {"Key": "abcdefghijklmnop\u00e9"}})");
    LogCapture cap;
    EXPECT_FALSE(CryptoSettings::LoadFromFile(path_));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "CryptoHelper iv must be 16 bytes, got 14"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "UtilitiesEncryptData Key must be 16 bytes, got 18"));
    EXPECT_FALSE(cap.Contains("0123456789abcdef"));  // the values themselves never reach the log
}

TEST_F(CryptoSettingsTest, TextIsCheckedLikeAFileAndNamedByItsSource) {
    LogCapture cap;
    // The second argument is only a label for messages; no file of that name is read.
    EXPECT_FALSE(CryptoSettings::LoadFromText("{", "Settings/Crypto.json"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Settings/Crypto.json: /: malformed JSON"));
    EXPECT_TRUE(CryptoSettings::LoadFromText(
        R"({"CryptoHelper": {"key": "0123456789abcdef0123456789abcdef", "iv": "fedcba9876543210"},
            "UtilitiesEncryptData": {"Key": "abcdefghijklmnop"}})",
        "inline"));
    EXPECT_EQ(CryptoSettings::Current().iv, "fedcba9876543210");
}

// Runs on the engine fixture and clears the shared settings in its destructor, whose body runs
// before the engine fixture is torn down.
class CryptoSettingsStartupTest : public test::EngineTest {
protected:
    ~CryptoSettingsStartupTest() override { CryptoSettings::Set({}); }
};

TEST_F(CryptoSettingsStartupTest, BootLoadsTheSettingsResourceBeforeTheFirstScene) {
    // The resource must be in the content folder before Boot, which is the step that reads it.
    content().Write("resources/Settings/Crypto.json",
                    R"({"CryptoHelper": {"key": "0123456789abcdef0123456789abcdef", "iv": "fedcba9876543210"},
                        "UtilitiesEncryptData": {"Key": "abcdefghijklmnop"}})");
    // Starting from cleared settings proves that the values below came from the boot.
    CryptoSettings::Set({});
    rt().Boot();
    EXPECT_EQ(CryptoSettings::Current().key, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(CryptoSettings::Current().utilitiesKey, "abcdefghijklmnop");
}

TEST_F(CryptoSettingsStartupTest, AMissingResourceOutsideTheGameContentIsQuietAndChangesNothing) {
    const CryptoSettings good{"0123456789abcdef0123456789abcdef", "fedcba9876543210", "abcdefghijklmnop"};
    CryptoSettings::Set(good);
    EXPECT_FALSE(Application::isGameContent());  // a test's folder
    LogCapture cap;
    rt().Boot();
    // This check has to come before the explicit load, since the same capture then receives that
    // load's error.
    EXPECT_FALSE(cap.Contains("CryptoSettings"));
    EXPECT_EQ(CryptoSettings::Current().key, good.key);
    EXPECT_FALSE(CryptoSettings::LoadFromResources());  // asked for, its absence is an error
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "CryptoSettings: resource Settings/Crypto is missing"));
    EXPECT_EQ(CryptoSettings::Current().key, good.key);
}

}  // namespace
}  // namespace vorn
