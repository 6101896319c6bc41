/*
 * Reads and writes bools, date-times, big integers and float vectors through PlayerPrefs, all but
 * the bools as text under the caller's own key. Setters format the value and hand it straight to
 * PlayerPrefs, except the text overload of SetBigInt, which can refuse its input. The text getters
 * share one path: TryGetString, the default without a log entry if that yields nothing, then a
 * parse whose failure goes to Malformed and also ends in the default. No state is held between
 * calls, and a getter leaves a bad entry as it found it.
 */
#include "framework/data/UtilitiesPlayerPrefs.h"

#include <array>
#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"

namespace vorn {

namespace {

// Long texts are cut so one bad value cannot flood the log.
std::string Excerpt(std::string_view text) {
    // A 64-character text comes back whole; a 65-character one becomes its first 64 plus the dots.
    constexpr size_t kMax = 64;
    return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
}

void Malformed(const std::string& key, const std::string& what, const std::string& text) {
    Log::Warning("UtilitiesPlayerPrefs: \"" + key + "\" holds no valid " + what + " (\"" + Excerpt(text) +
                 "\"); using the default");
}

// ParseFloat refuses non-finite words, but FormatFloat writes them, so a stored infinity
// must read back.
bool ParseStoredFloat(const std::string& text, float& out) {
    if (ParseFloat(text, out)) return true;
    for (float special : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()}) {
        // Matching against FormatFloat's own output keeps reader and writer in step whatever
        // spelling it uses. Comparing text also works for NaN, which would never compare equal as
        // a float.
        if (text == FormatFloat(special)) {
            out = special;
            return true;
        }
    }
    return false;
}

// Exactly N floats separated by ':'.
template <size_t N>
std::optional<std::array<float, N>> ReadFloats(const std::string& key) {
    const auto text = PlayerPrefs::TryGetString(key);
    if (!text) return std::nullopt;
    const std::vector<std::string> parts = Split(*text, ':');
    std::array<float, N> out{};
    // The count is checked before any part is touched, so parts[i] stays in range: "1:2" read as
    // three floats is rejected here and the loop does not run.
    bool ok = parts.size() == N;
    for (size_t i = 0; ok && i < N; ++i) ok = ParseStoredFloat(parts[i], out[i]);
    if (!ok) {
        Malformed(key, std::to_string(N) + "-part vector", *text);
        return std::nullopt;
    }
    return out;
}

}  // namespace

void UtilitiesPlayerPrefs::SetBool(const std::string& key, bool value) {
    PlayerPrefs::SetInt(key, value ? 1 : 0);
}

bool UtilitiesPlayerPrefs::GetBool(const std::string& key, bool defaultValue) {
    // The default passes through GetInt as 1 or 0, so it applies only when GetInt falls back to
    // it. A stored 2 reads false even if defaultValue is true.
    return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void UtilitiesPlayerPrefs::SetDateTime(const std::string& key, const DateTime& value) {
    PlayerPrefs::SetString(key, value.ToString(DateTime::kDefaultPattern));
}

DateTime UtilitiesPlayerPrefs::GetDateTime(const std::string& key, const DateTime& defaultValue) {
    const auto text = PlayerPrefs::TryGetString(key);
    if (!text) return defaultValue;
    DateTime value;
    // This must stay the pattern SetDateTime writes with; changing it would make date-times
    // already stored read as the default.
    if (!DateTime::TryParse(*text, DateTime::kDefaultPattern, value)) {
        Malformed(key, "date-time", *text);
        return defaultValue;
    }
    return value;
}

std::string UtilitiesPlayerPrefs::NormalizeBigInt(std::string_view value) {
    bool negative = false;
    // One sign at most is removed, so "--5" leaves "-5" and fails the digit check below.
    if (!value.empty() && (value[0] == '-' || value[0] == '+')) {
        negative = value[0] == '-';
        value.remove_prefix(1);
    }
    // Empty is the failure result. It cannot be mistaken for a number, since every valid result
    // has at least one digit.
    if (value.empty()) return {};
    for (char c : value) {
        if (c < '0' || c > '9') return {};
    }
    // Working on text leaves the length unbounded by any integer type. For "+00705" the sign is
    // gone by now, first is 2 and the result is "705"; the inner zero stays.
    const size_t first = value.find_first_not_of('0');
    if (first == std::string_view::npos) return "0";  // "-0" is zero too
    return (negative ? "-" : "") + std::string(value.substr(first));
}

bool UtilitiesPlayerPrefs::SetBigInt(const std::string& key, std::string_view value) {
    const std::string normal = NormalizeBigInt(value);
    if (normal.empty()) {
        Log::Error("UtilitiesPlayerPrefs: SetBigInt(\"" + key + "\"): \"" + Excerpt(value) +
                   "\" is not a decimal integer; nothing written");
        return false;
    }
    PlayerPrefs::SetString(key, normal);
    return true;
}

void UtilitiesPlayerPrefs::SetBigInt(const std::string& key, int64_t value) {
    // std::to_string already yields the normalised form, so this overload cannot fail and returns
    // nothing.
    PlayerPrefs::SetString(key, std::to_string(value));
}

std::string UtilitiesPlayerPrefs::GetBigInt(const std::string& key, const std::string& defaultValue) {
    const auto text = PlayerPrefs::TryGetString(key);
    if (!text) return defaultValue;
    // Normalising again on read covers text that did not come from SetBigInt, such as "007", which
    // returns "7". The default is returned exactly as the caller gave it.
    std::string normal = NormalizeBigInt(*text);
    if (normal.empty()) {
        Malformed(key, "integer", *text);
        return defaultValue;
    }
    return normal;
}

void UtilitiesPlayerPrefs::SetVector3(const std::string& key, const Vector3& value) {
    PlayerPrefs::SetString(key,
                           FormatFloat(value.x) + ":" + FormatFloat(value.y) + ":" + FormatFloat(value.z));
}

Vector3 UtilitiesPlayerPrefs::GetVector3(const std::string& key, const Vector3& defaultValue) {
    const auto v = ReadFloats<3>(key);
    return v ? Vector3((*v)[0], (*v)[1], (*v)[2]) : defaultValue;
}

void UtilitiesPlayerPrefs::SetVector2(const std::string& key, const Vector2& value) {
    PlayerPrefs::SetString(key, FormatFloat(value.x) + ":" + FormatFloat(value.y));
}

Vector2 UtilitiesPlayerPrefs::GetVector2(const std::string& key, const Vector2& defaultValue) {
    const auto v = ReadFloats<2>(key);
    return v ? Vector2((*v)[0], (*v)[1]) : defaultValue;
}

}  // namespace vorn
