// CryptoHelper: turns a JSON text into an encrypted Base64 text and back, for local cache
// files. AES-256-CBC with PKCS#7 padding, the key and fixed IV of CryptoSettings, the bare
// ciphertext as standard Base64 (no IV, no header, no MAC): the cache file format depends
// on exactly this, so the same text always gives the same result.
//
//   std::optional<std::string> cipher = CryptoHelper::Encrypt(json);   // empty = failed
//   std::optional<std::string> back = CryptoHelper::Decrypt(*cipher, cachePath);
//
// Never throws. A failure logs "Lỗi mã hóa: <reason>" or "Lỗi giải mã: <reason>" and returns an
// empty optional (the "null" of callers); given the text's source (a file), a decryption
// error names it: "Lỗi giải mã: <source>: <reason>". Texts are byte strings holding UTF-8; decrypted
// bytes come back as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

class CryptoHelper {
public:
    static std::optional<std::string> Encrypt(std::string_view json);
    static std::optional<std::string> Decrypt(std::string_view encryptedJson, std::string_view source = {});
};

}  // namespace vorn
