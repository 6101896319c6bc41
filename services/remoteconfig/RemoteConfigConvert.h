// Conversion of locally known remote-configuration values (JSON values of the built-in
// defaults and of the cache) to the types the game reads, as a general type conversion in
// the invariant culture does it. Empty optional: the value does not convert (readers then
// give the type's default).
//   to text   text as is; true/false as "True"/"False"; numbers in their shortest round-trip
//             form; null as ""; objects and arrays as compact JSON
//   to int    true 1, false 0; whole numbers within 32 bits; fractions rounded half to even;
//             text: optional spaces, optional sign and decimal digits ("20" -> 20, "2.5" fails)
//   to float  true 1, false 0; any number; text: optional spaces and a decimal number
//   to bool   booleans; numbers: non-zero is true; text "true"/"false" in any case, with
//             optional spaces ("1" fails)
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vorn {

template <class T>
std::optional<T> ConvertConfigValue(const nlohmann::json& value);

template <>
std::optional<std::string> ConvertConfigValue<std::string>(const nlohmann::json& value);
template <>
std::optional<int> ConvertConfigValue<int>(const nlohmann::json& value);
template <>
std::optional<float> ConvertConfigValue<float>(const nlohmann::json& value);
template <>
std::optional<bool> ConvertConfigValue<bool>(const nlohmann::json& value);

}  // namespace vorn
