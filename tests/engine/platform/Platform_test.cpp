/*
 * Checks the static Platform calls against a temporary content folder and captured log lines. The
 * fixture swaps in a URL opener that records its argument and reports success, so a URL reaches
 * the list only after OpenURL has accepted it, and no browser starts. The other tests read build
 * settings back, write real files and look for log text.
 */
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

class PlatformTest : public test::EngineTest {
protected:
    PlatformTest() {
        Platform::SetUrlOpener([this](const std::string& u) {
            opened.push_back(u);
            return true;
        });
    }
    // The opener captures this, so it must be cleared before the fixture and its list go away.
    ~PlatformTest() override { Platform::SetUrlOpener(nullptr); }
    std::vector<std::string> opened;
};

TEST_F(PlatformTest, OnlyPlainWebAddressesOpen) {
    const std::pair<std::string, bool> cases[] = {
        {"https://example.org/store/apps/details?id=com.x", true},
        {"http://127.0.0.1:8080/a", true},
        {"file:///etc/passwd", false},
        {"https://example.org/a b", false},
        {"https://example.org/$(reboot)\n", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    LogCapture cap;
    for (const auto& [url, ok] : cases) EXPECT_EQ(Platform::OpenURL(url), ok) << url;
    // Two of the seven cases are accepted, so a refused URL that still reached the opener would
    // raise this count.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "refusing to open"));
}

TEST_F(PlatformTest, IdentifierComesFromBuildContent) {
    content().Write("resources/Settings/App.json", R"({"identifier": "com.example.game", "version": "2.0"})");
    EXPECT_EQ(Application::identifier(), "com.example.game");
    EXPECT_EQ(Platform::ApplicationVersion(), "2.0");
}

TEST_F(PlatformTest, AtomicWriteReplacesTheWholeFile) {
    const std::string path = content().path() + "/data.json";
    ASSERT_TRUE(Platform::WriteFileAtomic(path, "first"));
    ASSERT_TRUE(Platform::WriteFileAtomic(path, "second, longer"));
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "second, longer");
    std::string error;
    // The parent folder is missing, so creation fails and the reason arrives through the optional
    // error argument.
    EXPECT_FALSE(Platform::WriteFileAtomic(content().path() + "/no/such/dir/x", "y", &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos);
}

TEST_F(PlatformTest, VibrationIsALogLine) {
    LogCapture cap;
    Platform::Vibrate();
    EXPECT_TRUE(cap.Contains("vibrate"));
}

}  // namespace
}  // namespace vorn
