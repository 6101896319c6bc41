/*
 * Moves record text in and out of PlayerPrefs and copies aside stored values that cannot be used
 * as they are. Saving simply overwrites the key, so the copy has to be made while loading, before
 * the next save. When loading yields no text, the caller starts from the defaults.
 */
#include "framework/data/PlayerPrefsData.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"

namespace vorn::detail {

namespace {

// Keeps earlier backups: the first free ".corrupt" key, or the one already holding `text`.
std::string FreeBackupKey(const std::string& key, const std::string& text) {
    constexpr int kMaxBackups = 64;
    std::string last;
    for (int n = 1; n <= kMaxBackups; ++n) {
        // For "rate_data", n = 1 gives "rate_data.corrupt" and n = 2 gives "rate_data.corrupt.2".
        // Matching text reuses its key, so loading the same bad record repeatedly does not use up
        // the 64 keys.
        last = key + ".corrupt" + (n == 1 ? std::string() : "." + std::to_string(n));
        if (!PlayerPrefs::HasKey(last)) return last;
        if (PlayerPrefs::TryGetString(last) == text) return last;
    }
    // last is now the ".corrupt.64" key, whose earlier text the caller overwrites.
    Log::Warning("[VORN] |" + key + "| every backup key is taken; replacing " + last);
    return last;
}

}  // namespace

std::string KeepAside(const std::string& key, const std::string& text, const std::string& why) {
    const std::string backup = FreeBackupKey(key, text);
    PlayerPrefs::SetString(backup, text);
    Log::Warning("[VORN] |" + key + "| stored record " + why + "; the stored text is kept under \"" + backup +
                 "\"");
    return backup;
}

std::optional<std::string> ReadRecordText(const std::string& key) {
    if (std::optional<std::string> text = PlayerPrefs::TryGetString(key)) {
        if (text->empty()) return std::nullopt;
        return text;
    }
    if (!PlayerPrefs::HasKey(key)) return std::nullopt;
    // Some other code stored a number here; keep it as text so it survives the next save.
    std::string value;
    if (auto i = PlayerPrefs::TryGetInt(key))
        value = std::to_string(*i);
    else if (auto f = PlayerPrefs::TryGetFloat(key))
        value = FormatFloat(*f);
    KeepAside(key, value, "holds a number, not a record; starting from the defaults");
    return std::nullopt;
}

void StoreRecordText(const std::string& key, const std::string& data) {
    PlayerPrefs::SetString(key, data);
}

}  // namespace vorn::detail
