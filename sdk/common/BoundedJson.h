// JSON from outside the program (a fetched configuration, a cached copy, a stored policy)
// parsed only within a size and a nesting limit. The JSON library's parser copes with any
// depth, but copying, comparing and writing a value recurse once per level, so a text nested
// a few thousand levels deep would overflow the stack long after it was accepted.
//   std::string why;
//   nlohmann::json j = ParseBoundedJson(text, kMaxConfigBytes, kMaxConfigDepth, &why);
//   if (j.is_discarded()) Log::Warning("config ignored: " + why);
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vorn::sdk {

// Limits of configuration texts: the remote values, their local copies, the ads policy.
constexpr size_t kMaxConfigBytes = 4u << 20;
constexpr int kMaxConfigDepth = 64;

// Whether no array or object in the text sits deeper than maxDepth (a top-level object is
// depth 1). One pass without recursion; brackets inside strings do not count. Meant for texts
// that are then parsed: on malformed JSON the answer is of no use, the parse rejects it.
bool JsonNestingWithin(std::string_view text, int maxDepth);

// The parsed value, or a discarded one with the reason in *error: larger than maxBytes,
// nested deeper than maxDepth, or not JSON. Never throws on bad input.
nlohmann::json ParseBoundedJson(std::string_view text, size_t maxBytes, int maxDepth,
                                std::string* error = nullptr);

}  // namespace vorn::sdk
