// Platform services of a desktop build: vibration (a log line), opening a URL with the
// system's handler (no shell), the application's identifier from build content, and an
// atomic file replace for the data folder.
//   Platform::OpenURL("https://example.org/page?id=" + Platform::ApplicationIdentifier());
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vorn {

class Platform {
public:
    // Desktop machines do not vibrate; the request is logged.
    static void Vibrate();
    // Only http and https addresses without control characters or spaces are opened;
    // anything else is refused with an error line. Returns whether the address was handed on.
    static bool OpenURL(std::string_view url);
    // Who opens URLs: by default xdg-open started directly (no shell) when a display exists,
    // else only a log line. Tests and automation install their own.
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);
    // "identifier" of the build settings (content/resources/Settings/App.json).
    static std::string ApplicationIdentifier();
    static std::string ApplicationVersion();
    // Writes through a temporary file in the same folder, flushed, then renamed over `path`:
    // a reader sees the old content or the new, never half of it.
    static bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);
};

}  // namespace vorn
