/*
 * Converts byte strings to hex, Base64 and AES text and back, and checks that bad input gives
 * std::nullopt with a logged error. The codecs are static calls; the AES ones depend on the
 * process-wide CryptoSettings, which the fixture sets before each test and resets afterwards. The
 * Is... checks run on the same inputs as the decoders to show where the two agree.
 */
#include "framework/data/UtilitiesEncryptData.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/core/Log.h"
#include "framework/data/CryptoSettings.h"

namespace vorn {
namespace {

using namespace std::string_literals;
using Encrypt = UtilitiesEncryptData;

class UtilitiesEncryptDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running with settings that were
        // refused. The third value is the 16-byte key the AES reference text was made with.
        ASSERT_TRUE(CryptoSettings::Set(
            {"0123456789abcdef0123456789abcdef", "fedcba9876543210", "abcdefghijklmnop"}));
    }
    void TearDown() override { CryptoSettings::Set({}); }
};

TEST_F(UtilitiesEncryptDataTest, HexForms) {
    EXPECT_EQ(Encrypt::EncryptDataToHex("abc"), "616263");
    // The s suffix makes a std::string with its full length; as a plain literal this text would
    // end at its leading zero byte.
    EXPECT_EQ(Encrypt::EncryptDataToHex("\x00\xff\x0a"s), "00ff0a");
    EXPECT_EQ(Encrypt::EncryptDataToHex(""), "");
    EXPECT_EQ(Encrypt::DecryptHexData("616263"), "abc");
    // Decoding takes digits of either case, while encoding writes lower case.
    EXPECT_EQ(Encrypt::DecryptHexData("00FFa0"), "\x00\xff\xa0"s);
    EXPECT_EQ(Encrypt::DecryptHexData(""), "");
}

TEST_F(UtilitiesEncryptDataTest, MalformedHexFailsCleanly) {
    struct Case {
        const char* text;
        bool isHex;
    };
    // IsHexString looks at the digits only, so "abc" and "6" pass it although their odd length
    // leaves half a byte and decoding fails. A true result is therefore no promise that
    // DecryptHexData succeeds.
    const Case cases[] = {{"abc", true},   {"6", true},      {"6g", false},
                          {"0x61", false}, {"61 62", false}, {"é1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture cap;
        EXPECT_EQ(Encrypt::DecryptHexData(c.text), std::nullopt);
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "UtilitiesEncryptData.DecryptHexData"));
        EXPECT_EQ(Encrypt::IsHexString(c.text), c.isHex);
    }
    EXPECT_TRUE(Encrypt::IsHexString(""));
    EXPECT_TRUE(Encrypt::IsHexString("0123456789abcdefABCDEF"));
}

TEST_F(UtilitiesEncryptDataTest, Base64IsStrict) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    // Valid text comes in groups of four, with padding only at the very end. Refused are missing
    // or surplus padding, padding in the middle, whitespace, and the "-" and "_" of the URL
    // alphabet.
    const Case cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"AP8=", "\x00\xff"s},
        {"Zg", std::nullopt},
        {"Zg=", std::nullopt},
        {"Zg===", std::nullopt},
        {"Z===", std::nullopt},
        {"====", std::nullopt},
        {"Zg==Zg==", std::nullopt},
        {"Zm9v\n", std::nullopt},
        {" Zm9v", std::nullopt},
        {"Zm-_", std::nullopt},
        {"Zm9*", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture cap;
        EXPECT_EQ(Encrypt::DecryptBase64Data(c.text), c.bytes);
        EXPECT_EQ(Encrypt::IsBase64String(c.text), c.bytes.has_value());
        // The error must appear exactly when decoding fails, so valid text may not log it either.
        EXPECT_EQ(cap.Contains(LogLevel::Error, "DecryptBase64Data"), !c.bytes.has_value());
    }
    EXPECT_EQ(Encrypt::EncryptDataToBase64("foob"), "Zm9vYg==");
}

TEST_F(UtilitiesEncryptDataTest, AesMatchesReferenceAndRoundTrips) {
    // Made with the openssl command line tool: AES-128-CBC, zero IV, key "abcdefghijklmnop".
    EXPECT_EQ(Encrypt::EncryptDataToAES("Xin chào"), "lL/GfBzRyIqHtgEpi93f1A==");
    EXPECT_EQ(Encrypt::DecryptAESData("lL/GfBzRyIqHtgEpi93f1A=="), "Xin chào");
    EXPECT_TRUE(Encrypt::IsAESString("lL/GfBzRyIqHtgEpi93f1A=="));

    // The fixed seed repeats the same bytes on every run. Lengths 0 and 16 fall on a 16-byte block
    // boundary, 1 and 100 (6 blocks and 4 bytes) do not.
    std::mt19937 rng(3);
    for (size_t len : {0u, 1u, 16u, 100u}) {
        std::string text(len, '\0');
        for (char& c : text) c = static_cast<char>(rng());
        const auto cipher = Encrypt::EncryptDataToAES(text);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(Encrypt::DecryptAESData(*cipher), text);
    }
}

TEST_F(UtilitiesEncryptDataTest, NonAesTextIsNotAes) {
    LogCapture cap;
    // "QUJD" is valid Base64 but holds 3 bytes, less than one block. The last text has the size of
    // one 16-byte block, so its length alone cannot rule it out.
    for (const char* text : {"", "nope", "QUJD", "AAAAAAAAAAAAAAAAAAAAAA=="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Encrypt::IsAESString(text));
        EXPECT_EQ(Encrypt::DecryptAESData(text), std::nullopt);
    }
    // One line for each of the four texts: DecryptAESData logs once per failure, and IsAESString
    // adds no line under that name.
    EXPECT_EQ(cap.Count("UtilitiesEncryptData.DecryptAESData"), 4);
}

TEST_F(UtilitiesEncryptDataTest, WrongKeyLengthRefusesAes) {
    CryptoSettings settings = CryptoSettings::Current();
    settings.utilitiesKey = "short";
    // Once Set has returned false, the fixture's key is no longer in use: the calls below refuse
    // text that decrypts under it. The log capture starts after Set, so the key error comes from
    // those calls.
    EXPECT_FALSE(CryptoSettings::Set(settings));
    LogCapture cap;
    EXPECT_EQ(Encrypt::EncryptDataToAES("x"), std::nullopt);
    EXPECT_FALSE(Encrypt::IsAESString("lL/GfBzRyIqHtgEpi93f1A=="));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "UtilitiesEncryptData Key must be 16 bytes"));
}

}  // namespace
}  // namespace vorn
