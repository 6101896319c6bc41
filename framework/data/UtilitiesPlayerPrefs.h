// UtilitiesPlayerPrefs: plain (unmasked) helpers for values PlayerPrefs has no type for.
//
//   UtilitiesPlayerPrefs::SetDateTime("last_login", DateTime::Now());
//   DateTime last = UtilitiesPlayerPrefs::GetDateTime("last_login", DateTime());
//   UtilitiesPlayerPrefs::SetBigInt("score", "123456789012345678901234567890");
//
// Stored forms under the key itself:
//   bool       int 1 or 0; reads true only for exactly 1
//   date-time  text "MM/dd/yyyy HH:mm:ss" (whole seconds)
//   big int    decimal text: an optional '-' and digits, without leading zeros
//   Vector3    "x:y:z", Vector2 "x:y", each the shortest text that reads back to the float
// Absent, mistyped or malformed values read as the default; malformed text also logs a warning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"
#include "engine/text/DateTime.h"

namespace vorn {

class UtilitiesPlayerPrefs {
public:
    static void SetBool(const std::string& key, bool value);
    static bool GetBool(const std::string& key, bool defaultValue = false);

    static void SetDateTime(const std::string& key, const DateTime& value);
    static DateTime GetDateTime(const std::string& key, const DateTime& defaultValue = DateTime());

    // Accepts an optional sign and at least one digit, nothing else (no spaces, no
    // separators); stores the normalised form. Anything else logs an error, writes nothing
    // and returns false.
    static bool SetBigInt(const std::string& key, std::string_view value);
    static void SetBigInt(const std::string& key, int64_t value);
    // The stored decimal text, normalised; the default when absent or malformed.
    static std::string GetBigInt(const std::string& key, const std::string& defaultValue = "0");
    // The normalised decimal text of value ("-0012" -> "-12", "+0" -> "0"), or empty if it is not one.
    static std::string NormalizeBigInt(std::string_view value);

    static void SetVector3(const std::string& key, const Vector3& value);
    static Vector3 GetVector3(const std::string& key, const Vector3& defaultValue = Vector3());
    static void SetVector2(const std::string& key, const Vector2& value);
    static Vector2 GetVector2(const std::string& key, const Vector2& defaultValue = Vector2());
};

}  // namespace vorn
