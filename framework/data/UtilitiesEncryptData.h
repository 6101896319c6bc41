// UtilitiesEncryptData: small text transforms — Base64, hexadecimal and AES-128.
// "Encrypt" and "decrypt" are the class's words even for the plain encodings.
//
//   UtilitiesEncryptData::EncryptDataToHex("abc");          // "616263"
//   UtilitiesEncryptData::DecryptHexData("616263");         // "abc"
//   UtilitiesEncryptData::DecryptHexData("6g");             // empty: not hexadecimal
//
// The AES transform is AES-128-CBC with PKCS#7 padding, CryptoSettings' utilities key and an
// IV of 16 zero bytes, carried as Base64. Transforms that can fail return an empty optional
// and log an error; the Is… tests only answer. Texts are byte strings holding UTF-8; decoded
// bytes come back as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

class UtilitiesEncryptData {
public:
    static std::string EncryptDataToBase64(std::string_view data);
    // Strict standard Base64 (see IsBase64String).
    static std::optional<std::string> DecryptBase64Data(std::string_view data);
    // Standard alphabet, '=' padding only at the end, length a multiple of 4, no whitespace.
    // The empty text is Base64 (of nothing).
    static bool IsBase64String(std::string_view input);

    // Two lower-case digits per byte.
    static std::string EncryptDataToHex(std::string_view data);
    // Either case; fails on an odd length or a character that is not a hexadecimal digit.
    static std::optional<std::string> DecryptHexData(std::string_view hexData);
    // Every character is 0-9, A-F or a-f; the empty text counts. Says nothing about length.
    static bool IsHexString(std::string_view input);

    static std::optional<std::string> EncryptDataToAES(std::string_view plainText);
    static std::optional<std::string> DecryptAESData(std::string_view cipherText);
    // Base64 that decrypts without error under the key. Padding is not integrity: about one
    // random block in 256 also passes.
    static bool IsAESString(std::string_view cipherText);
};

}  // namespace vorn
