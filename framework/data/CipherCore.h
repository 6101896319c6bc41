// CipherCore: the byte-level pieces shared by CryptoHelper and UtilitiesEncryptData.
// Strict standard Base64 and AES-CBC with PKCS#7 padding over OpenSSL. Internal to
// framework/data; callers use the two cipher classes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn::cipher {

// Standard alphabet, '=' padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// Strict: length a multiple of 4, standard alphabet only, at most two '=' and only at the
// end, no whitespace. On failure returns nothing and sets error.
std::optional<std::string> Base64Decode(std::string_view text, std::string& error);

// AES-CBC with PKCS#7 padding; a 16-byte key selects AES-128, a 32-byte key AES-256. The IV
// must be 16 bytes. Sizes are checked before any byte is read. On failure returns nothing
// and sets error (OpenSSL's message where it has one).
std::optional<std::string> AesCbc(bool encrypt, std::string_view key, std::string_view iv,
                                  std::string_view data, std::string& error);

}  // namespace vorn::cipher
