/*
 * Encrypts a text with AES-CBC and then encodes it as Base64, or undoes the two steps in reverse
 * order, using the key and IV of the current CryptoSettings. The settings check, the decoder and
 * the cipher all report into one error string, which is logged once before the empty result is
 * returned.
 */
#include "framework/data/CryptoHelper.h"

#include "engine/core/Log.h"
#include "framework/data/CipherCore.h"
#include "framework/data/CryptoSettings.h"

namespace vorn {

namespace {
constexpr const char* kEncryptError = "Lỗi mã hóa: ";
constexpr const char* kDecryptError = "Lỗi giải mã: ";
}  // namespace

std::optional<std::string> CryptoHelper::Encrypt(std::string_view json) {
    const CryptoSettings& settings = CryptoSettings::Current();
    std::string error = settings.CryptoHelperProblem();
    // With a settings problem the cipher is skipped, and the problem itself becomes the logged
    // reason.
    if (error.empty()) {
        if (auto cipher = cipher::AesCbc(true, settings.key, settings.iv, json, error)) {
            return cipher::Base64Encode(*cipher);
        }
    }
    Log::Error(kEncryptError + error);
    return std::nullopt;
}

std::optional<std::string> CryptoHelper::Decrypt(std::string_view encryptedJson, std::string_view source) {
    const CryptoSettings& settings = CryptoSettings::Current();
    std::string error = settings.CryptoHelperProblem();
    if (error.empty()) {
        if (auto bytes = cipher::Base64Decode(encryptedJson, error)) {
            if (auto plain = cipher::AesCbc(false, settings.key, settings.iv, *bytes, error)) return plain;
        }
    }
    Log::Error(kDecryptError + (source.empty() ? error : std::string(source) + ": " + error));
    return std::nullopt;
}

}  // namespace vorn
