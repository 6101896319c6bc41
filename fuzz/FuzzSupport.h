// Shared by the fuzz targets: a quiet log and a scratch content folder for inputs that the
// engine only reads from files (scenes, prefabs, asset records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/core/Log.h"

namespace vorn::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Log lines go to a capture emptied at every input: a fuzzer runs millions of them.
inline void Quiet() {
    static LogCapture* capture = [] {
        Log::SetMinimumLevel(LogLevel::Error);
        return new LogCapture();  // kept for the process
    }();
    capture->Clear();
}

// <tmp>/vorn_fuzz_<pid>/ with scenes/ and resources/ folders.
inline const std::string& ContentDir() {
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        const fs::path root = fs::temp_directory_path() / ("vorn_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "resources");
        return root.string();
    }();
    return dir;
}

inline void WriteFile(const std::string& relative, std::string_view text) {
    std::ofstream(ContentDir() + "/" + relative, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace vorn::fuzz
