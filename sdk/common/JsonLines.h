// Local stores of the SDK stand-ins: one JSON object per line in a file of the data folder
// (<persistentDataPath>/sdk/<name>.jsonl), so runs and tests can read what was "sent".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vorn::sdk {

// <persistentDataPath>/sdk/<name>.jsonl; empty while no data folder is set.
std::string StorePath(const std::string& name);
// Appends one line; false (with an error line) when the file cannot be written.
bool AppendJsonLine(const std::string& name, const nlohmann::json& record);
// Every line that parses, in file order; a damaged line is skipped with a warning.
std::vector<nlohmann::json> ReadJsonLines(const std::string& name);
void RemoveStore(const std::string& name);

}  // namespace vorn::sdk
