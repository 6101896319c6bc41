/*
 * Turns one JSON value into text, int, float or bool by switching on its stored type, with one
 * specialization for each target. An empty optional keeps a failed conversion apart from a genuine
 * 0, false or empty text. Whole numbers and fractions take separate routes to int, each checking
 * the range before it narrows.
 */
#include "services/remoteconfig/RemoteConfigConvert.h"

#include <cmath>
#include <limits>

#include "engine/text/Format.h"

namespace vorn {
namespace {

// Rounds first and checks the range afterwards, because casting a double outside int's range is
// undefined. 2.5 gives 2, 3.5 gives 4, and 2147483647.4 still fits since it rounds down to the
// maximum.
std::optional<int> IntFromDouble(double d) {
    // NaN would slip through the range check below, where both comparisons are false for it, and
    // reach the cast.
    if (!std::isfinite(d)) return std::nullopt;
    const double r = std::nearbyint(d);  // default rounding mode: half to even
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(r);
}

}  // namespace

template <>
std::optional<std::string> ConvertConfigValue<std::string>(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::string:
            return v.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return std::string(v.get<bool>() ? "True" : "False");
        case nlohmann::json::value_t::number_integer:
            return std::to_string(v.get<int64_t>());
        // The JSON parser stores non-negative whole numbers as unsigned, so a parsed 20 comes here
        // and -20 goes to the signed case. Reading uint64_t keeps values above the int64_t maximum
        // intact.
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(v.get<uint64_t>());
        case nlohmann::json::value_t::number_float:
            return FormatFloat(v.get<double>());
        // Null converts to text only; the other three specializations let it fall to their default
        // case and fail.
        case nlohmann::json::value_t::null:
            return std::string();
        case nlohmann::json::value_t::discarded:
            return std::nullopt;
        default:
            // An indent of -1 keeps the dump on one line. The replace handler substitutes a
            // replacement character for invalid UTF-8, where the default strict handler would
            // throw.
            return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

template <>
std::optional<int> ConvertConfigValue<int>(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::boolean:
            return v.get<bool>() ? 1 : 0;
        case nlohmann::json::value_t::number_integer: {
            const int64_t i = v.get<int64_t>();
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                return std::nullopt;
            return static_cast<int>(i);
        }
        case nlohmann::json::value_t::number_unsigned: {
            const uint64_t u = v.get<uint64_t>();
            // An unsigned value needs no lower bound, and casting the limit keeps the comparison
            // unsigned on both sides.
            if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(u);
        }
        case nlohmann::json::value_t::number_float:
            return IntFromDouble(v.get<double>());
        case nlohmann::json::value_t::string: {
            int i = 0;
            // Text does not go through IntFromDouble, so the number 2.5 reads as 2 while the same
            // digits as text fail.
            if (!ParseInt(Trim(v.get_ref<const std::string&>()), i)) return std::nullopt;
            return i;
        }
        default:
            return std::nullopt;
    }
}

template <>
std::optional<float> ConvertConfigValue<float>(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::boolean:
            return v.get<bool>() ? 1.0f : 0.0f;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // Reading as double accepts all three number kinds. The narrowing to float can lose
            // digits: 16777217 becomes 16777216.
            return static_cast<float>(v.get<double>());
        case nlohmann::json::value_t::string: {
            float f = 0;
            if (!ParseFloat(Trim(v.get_ref<const std::string&>()), f)) return std::nullopt;
            return f;
        }
        default:
            return std::nullopt;
    }
}

template <>
std::optional<bool> ConvertConfigValue<bool>(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::boolean:
            return v.get<bool>();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // Fractions and negative numbers count as true as well: 0.1 and -1 give true, 0 and
            // -0.0 give false.
            return v.get<double>() != 0.0;
        case nlohmann::json::value_t::string: {
            // get_ref refers to the string held inside v, which outlives the view; a copy from get
            // would be destroyed at the end of this statement.
            const std::string_view t = Trim(v.get_ref<const std::string&>());
            if (EqualsIgnoreCase(t, "true")) return true;
            if (EqualsIgnoreCase(t, "false")) return false;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace vorn
