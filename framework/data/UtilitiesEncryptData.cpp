/*
 * Turns byte strings into Base64, hexadecimal or AES text and back. Encrypting with AES runs the
 * cipher and then Base64-encodes its bytes; decrypting undoes the two layers in reverse. The inner
 * AES helpers hand failures back through an error string without logging; the public transforms
 * log it, while the yes-or-no tests discard it. No state is kept here, but each AES call reads the
 * current settings, which must be usable by then.
 */
#include "framework/data/UtilitiesEncryptData.h"

#include <array>

#include "engine/core/Log.h"
#include "framework/data/CipherCore.h"
#include "framework/data/CryptoSettings.h"

namespace vorn {

namespace {

constexpr std::string_view kZeroIv("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);

// Gives 0 to 15, or -1 for other characters, so callers test for a negative result. 'b' gives 1 +
// 10 = 11.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Fail(const char* operation, const std::string& error) {
    Log::Error(std::string("UtilitiesEncryptData.") + operation + ": " + error);
    return std::nullopt;
}

std::optional<std::string> Aes(bool encrypt, std::string_view data, std::string& error) {
    const CryptoSettings& settings = CryptoSettings::Current();
    // An empty text means the settings have no problem; otherwise the call stops before the key is
    // used.
    error = settings.UtilitiesProblem();
    if (!error.empty()) return std::nullopt;
    return cipher::AesCbc(encrypt, settings.utilitiesKey, kZeroIv, data, error);
}

std::optional<std::string> DecryptAes(std::string_view cipherText, std::string& error) {
    const auto bytes = cipher::Base64Decode(cipherText, error);
    if (!bytes) return std::nullopt;
    return Aes(false, *bytes, error);
}

}  // namespace

std::string UtilitiesEncryptData::EncryptDataToBase64(std::string_view data) {
    return cipher::Base64Encode(data);
}

std::optional<std::string> UtilitiesEncryptData::DecryptBase64Data(std::string_view data) {
    std::string error;
    if (auto bytes = cipher::Base64Decode(data, error)) return bytes;
    return Fail("DecryptBase64Data", error);
}

// Decodes in full and drops the bytes, so it accepts exactly what DecryptBase64Data accepts.
bool UtilitiesEncryptData::IsBase64String(std::string_view input) {
    std::string error;
    return cipher::Base64Decode(input, error).has_value();
}

std::string UtilitiesEncryptData::EncryptDataToHex(std::string_view data) {
    static constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                     '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string out;
    out.reserve(data.size() * 2);
    // The byte must be unsigned: as a negative char, 0xe9 would shift to a negative index. Here it
    // gives 14 and 9, hence "e9".
    for (unsigned char byte : data) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0f]);
    }
    return out;
}

std::optional<std::string> UtilitiesEncryptData::DecryptHexData(std::string_view hexData) {
    if (hexData.size() % 2 != 0) {
        return Fail("DecryptHexData", "odd length " + std::to_string(hexData.size()));
    }
    std::string out;
    out.reserve(hexData.size() / 2);
    // The even length checked above keeps i + 1 in range.
    for (size_t i = 0; i < hexData.size(); i += 2) {
        const int hi = HexValue(hexData[i]);
        const int lo = HexValue(hexData[i + 1]);
        if (hi < 0 || lo < 0) {
            return Fail("DecryptHexData",
                        "not a hexadecimal digit at offset " + std::to_string(hi < 0 ? i : i + 1));
        }
        // "6a" gives 6 << 4 | 10 = 106, the letter 'j'.
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return out;
}

bool UtilitiesEncryptData::IsHexString(std::string_view input) {
    for (char c : input) {
        if (HexValue(c) < 0) return false;
    }
    return true;
}

std::optional<std::string> UtilitiesEncryptData::EncryptDataToAES(std::string_view plainText) {
    std::string error;
    // The local variable does not hide the namespace of the same name, because a name before :: is
    // looked up only among namespaces and types.
    if (auto cipher = Aes(true, plainText, error)) return cipher::Base64Encode(*cipher);
    return Fail("EncryptDataToAES", error);
}

std::optional<std::string> UtilitiesEncryptData::DecryptAESData(std::string_view cipherText) {
    std::string error;
    if (auto plain = DecryptAes(cipherText, error)) return plain;
    return Fail("DecryptAESData", error);
}

// Runs the whole decryption, so unusable settings give false just as bad text does.
bool UtilitiesEncryptData::IsAESString(std::string_view cipherText) {
    std::string error;
    return DecryptAes(cipherText, error).has_value();
}

}  // namespace vorn
