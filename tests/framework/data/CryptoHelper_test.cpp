/*
 * Text goes through Encrypt and Decrypt under settings that the fixture installs, and is checked
 * against fixed ciphertext, by round trip and with damaged input. Both calls return an optional
 * and report failure through the log, so the failure tests look at the empty result and at the
 * captured line together. The settings are shared static state: they must be set before either
 * call, and the last test replaces them on purpose.
 */
#include "framework/data/CryptoHelper.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/core/Log.h"
#include "framework/data/CryptoSettings.h"

namespace vorn {
namespace {

using namespace std::string_literals;

// Installs valid settings before each test and clears them afterwards, so no test depends on the
// settings another one left.
class CryptoHelperTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, which matters because several bodies
    // dereference the result of Encrypt without a check.
    void SetUp() override {
        ASSERT_TRUE(CryptoSettings::Set(
            {"0123456789abcdef0123456789abcdef", "fedcba9876543210", "abcdefghijklmnop"}));
    }
    // Empty settings are refused, so Set returns false here and the result is ignored; what counts
    // is that the key is gone afterwards.
    void TearDown() override { CryptoSettings::Set({}); }
};

// Fixed vectors made with the openssl command line tool: the format is AES-256-CBC, PKCS#7,
// the settings' key and IV, bare ciphertext in standard Base64.
TEST_F(CryptoHelperTest, MatchesTheFileFormat) {
    struct Case {
        std::string plain, cipher;
    };
    // Both plain texts are shorter than a block, so each gives 16 bytes of ciphertext, which is 24
    // Base64 characters.
    const Case cases[] = {
        {"{\"a\":1}", "Do8rOijcOqjCGDqyQI7XGA=="},
        {"", "BJiXSBVu/WANms7iJn3Mww=="},  // the empty text is one padding block
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CryptoHelper::Encrypt(c.plain), c.cipher);
        EXPECT_EQ(CryptoHelper::Decrypt(c.cipher), c.plain);
    }
}

// Equal output follows from the fixed key and IV; an IV drawn afresh for each call would break
// this.
TEST_F(CryptoHelperTest, SameTextGivesSameCipher) {
    const std::string json = R"({"coins": 100, "skins": [1, 2, 3]})";
    EXPECT_EQ(CryptoHelper::Encrypt(json), CryptoHelper::Encrypt(json));
}

TEST_F(CryptoHelperTest, RandomTextsRoundTrip) {
    // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    // The lengths sit on and beside block borders, where padding changes: 15 bytes fill up to one
    // block, while 16 need a second block made of padding alone.
    for (size_t len : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u, 65537u}) {
        std::string text(len, '\0');
        for (char& c : text) c = static_cast<char>(rng());
        const auto cipher = CryptoHelper::Encrypt(text);
        ASSERT_TRUE(cipher.has_value()) << len;
        // Padding adds 1 to 16 bytes, then Base64 turns each started group of 3 into 4 characters.
        // For 16 bytes that is 32 padded bytes and (32 + 2) / 3 * 4 = 44 characters.
        EXPECT_EQ(cipher->size(), ((len / 16 + 1) * 16 + 2) / 3 * 4) << len;
        EXPECT_EQ(CryptoHelper::Decrypt(*cipher), text) << len;
    }
    const std::string utf8 = "Tiếng Việt có dấu — 日本語 — emoji \xf0\x9f\x8e\xae";
    EXPECT_EQ(CryptoHelper::Decrypt(*CryptoHelper::Encrypt(utf8)), utf8);
}

TEST_F(CryptoHelperTest, BadInputIsNullWithTheDecryptErrorLine) {
    // The rows fail at different stages, from Base64 parsing through the block size to the
    // padding, yet the caller sees the same result for all of them: nullopt and a single error
    // line.
    const std::string cases[] = {
        "not base64!",                 // alphabet
        "abc",                         // length not a multiple of 4
        "Do8rOijcOqjCGDqyQI7XGA",      // padding dropped
        "Do8r\nOijcOqjCGDqyQI7XGA==",  // inner newline
        "Do8rOijcOqjCGDqyQI7XGA== ",   // trailing space
        "Do8r-ijcOqjCGDqyQI7XGA==",    // URL-safe alphabet
        "Do8rOijcOqjCGDqyQI7X=A==",    // '=' inside
        "",                            // no block at all
        "QUJD",                        // valid Base64, 3 bytes: not whole blocks
        "AAAAAAAAAAAAAAAAAAAAAA==",    // one block that does not unpad
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        LogCapture cap;
        EXPECT_EQ(CryptoHelper::Decrypt(text), std::nullopt);
        ASSERT_EQ(cap.Lines().size(), 1u);
        EXPECT_EQ(cap.Lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(cap.Lines()[0].text.starts_with("Lỗi giải mã: "));
        EXPECT_GT(cap.Lines()[0].text.size(), std::string("Lỗi giải mã: ").size());  // with a message
    }
}

TEST_F(CryptoHelperTest, DecryptErrorNamesTheSourceFile) {
    const std::string file = "/data/config_local";
    // One text fails in Base64 parsing and the other in unpadding, so the file name has to appear
    // for both kinds of failure.
    for (const std::string text : {"not base64!", "AAAAAAAAAAAAAAAAAAAAAA=="}) {
        SCOPED_TRACE(text);
        LogCapture cap;
        EXPECT_EQ(CryptoHelper::Decrypt(text, file), std::nullopt);
        ASSERT_EQ(cap.Lines().size(), 1u);
        const std::string& line = cap.Lines()[0].text;
        EXPECT_TRUE(line.starts_with("Lỗi giải mã: " + file + ": ")) << line;
        EXPECT_GT(line.size(), std::string("Lỗi giải mã: " + file + ": ").size()) << line;  // and the reason
    }
    // The source name serves the error message only; a good cipher decrypts the same with it.
    EXPECT_EQ(CryptoHelper::Decrypt(*CryptoHelper::Encrypt("{}"), file), "{}");
}

TEST_F(CryptoHelperTest, WrongKeyOrIvLengthIsRefusedNeverUsed) {
    struct Case {
        const char* name;
        CryptoSettings settings;
    };
    // The short key has 16 bytes, a length AES itself accepts for a smaller key size, and is still
    // refused because the format needs 32. The others have a key of 33 bytes, an IV of 15 and
    // nothing at all.
    const Case cases[] = {
        {"short key", {"0123456789abcdef", "fedcba9876543210", "abcdefghijklmnop"}},
        {"long key", {"0123456789abcdef0123456789abcdefX", "fedcba9876543210", "abcdefghijklmnop"}},
        {"short iv", {"0123456789abcdef0123456789abcdef", "fedcba987654321", "abcdefghijklmnop"}},
        {"empty", {}},
    };
    // Must be made before the loop, while the fixture's settings still hold; after the first
    // refused Set, Encrypt returns nullopt.
    const std::string cipher = *CryptoHelper::Encrypt("{}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LogCapture cap;
            EXPECT_FALSE(CryptoSettings::Set(c.settings));
            EXPECT_TRUE(cap.Contains(LogLevel::Error, "CryptoSettings: CryptoHelper"));
        }
        LogCapture cap;
        // The good settings were in force before the refused Set, so a failure here also shows
        // that the old key is not used in their place.
        EXPECT_EQ(CryptoHelper::Encrypt("{}"), std::nullopt);
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "Lỗi mã hóa: CryptoHelper"));
        EXPECT_EQ(CryptoHelper::Decrypt(cipher), std::nullopt);
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "Lỗi giải mã: CryptoHelper"));
    }
}

}  // namespace
}  // namespace vorn
