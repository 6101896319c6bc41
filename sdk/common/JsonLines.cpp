/*
 * Appends JSON records to one text file per store name and reads them back, keeping no state
 * between calls: the path is worked out and the file opened afresh each time. An empty path means
 * that no data folder is set, and then a write returns false without logging, a read gives an
 * empty list and a removal does nothing.
 */
#include "sdk/common/JsonLines.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace vorn::sdk {

std::string StorePath(const std::string& name) {
    const std::string& root = Application::persistentDataPath();
    if (root.empty()) return {};
    return (std::filesystem::path(root) / "sdk" / (name + ".jsonl")).string();
}

bool AppendJsonLine(const std::string& name, const nlohmann::json& record) {
    const std::string path = StorePath(name);
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // A folder that could not be created is not checked above; it surfaces here as a failed open,
    // which the test after the write reports.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    // Replacement of bad UTF-8 keeps one bad text from losing the whole line.
    if (out) out << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
        Log::Error("sdk: cannot write the store " + path);
        return false;
    }
    return true;
}

std::vector<nlohmann::json> ReadJsonLines(const std::string& name) {
    std::vector<nlohmann::json> out;
    const std::string path = StorePath(name);
    if (path.empty()) return out;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // With exceptions off, bad text comes back as a discarded value, so reading goes on. Blank
        // lines were counted too, so the number logged matches the file.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            Log::Warning("sdk: skipped damaged line " + std::to_string(number) + " of " + path);
            continue;
        }
        out.push_back(std::move(j));
    }
    return out;
}

void RemoveStore(const std::string& name) {
    const std::string path = StorePath(name);
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
}

}  // namespace vorn::sdk
