/*
 * Guards the JSON parser with two cheap checks, first the byte count and then a linear scan of the
 * nesting, so an oversized text is not even scanned and a too deep one never becomes a value.
 */
#include "sdk/common/BoundedJson.h"

namespace vorn::sdk {

bool JsonNestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash shields exactly the next character, so in "a\"]" the inner quote does
            // not end the string and the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // With maxDepth 1, {"a":[1]} fails at the bracket, which would be level 2.
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

nlohmann::json ParseBoundedJson(std::string_view text, size_t maxBytes, int maxDepth, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    };
    if (text.size() > maxBytes) return fail("larger than " + std::to_string(maxBytes) + " bytes");
    if (!JsonNestingWithin(text, maxDepth))
        return fail("nested deeper than " + std::to_string(maxDepth) + " levels");
    // No callback and no exceptions: bad text gives a discarded value, distinct from the valid
    // JSON text null.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not JSON");
    return j;
}

}  // namespace vorn::sdk
