// CryptoSettings: the key and IV texts of the two text ciphers, read from the build's
// settings file (content/resources/Settings/Crypto.json) rather than written into the code.
//
//   CryptoSettings::LoadFromFile(contentDir + "/resources/Settings/Crypto.json");
//   auto cipher = CryptoHelper::Encrypt(json);
//
// File form:
//   { "CryptoHelper": { "key": <32 chars>, "iv": <16 chars> },
//     "UtilitiesEncryptData": { "Key": <16 chars> } }
// Every value is printable ASCII; its bytes are the AES key or IV. Lengths are checked when
// the settings are set: a pair that fails the check is kept but refused by its cipher, which
// then logs and returns nothing, so data is never processed with a wrong-sized key.
#pragma once

#include <string>

namespace vorn {

struct CryptoSettings {
    std::string key;           // CryptoHelper: AES-256 key, 32 characters
    std::string iv;            // CryptoHelper: IV of every message, 16 characters
    std::string utilitiesKey;  // UtilitiesEncryptData: AES-128 key, 16 characters

    // Why CryptoHelper cannot use these settings; empty when it can.
    std::string CryptoHelperProblem() const;
    // Why UtilitiesEncryptData's AES transform cannot use them; empty when it can.
    std::string UtilitiesProblem() const;

    // Reads and sets the settings file. A file that cannot be read or parsed is an error that
    // names the file and the JSON path, and leaves the current settings as they were.
    // Returns true only when the file was read and every value passed its check.
    static bool LoadFromFile(const std::string& path);
    // The same for settings text already read; `sourceName` names it in errors.
    static bool LoadFromText(const std::string& text, const std::string& sourceName);
    // Loads the resource "Settings/Crypto". Its absence is an error only when `required`; a
    // start-up hook does this before the first scene, requiring it of the game's own content
    // (other content folders, such as tests', run with the ciphers refusing until set).
    static bool LoadFromResources(bool required = true);
    // Replaces the current settings, logging an error for each value of the wrong form.
    // Returns whether every value passed.
    static bool Set(const CryptoSettings& settings);
    // The settings in use; all empty (so both ciphers refuse) until set or loaded.
    static const CryptoSettings& Current();
};

}  // namespace vorn
