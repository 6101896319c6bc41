/*
 * Platform services built on POSIX calls and the engine's logging and resources. A URL passes a
 * scheme and character check before it reaches a replaceable opener, held in a function-local
 * static and starting out as a direct spawn of xdg-open. Application details are read from a JSON
 * text asset on each call. File replacement writes and syncs a sibling temporary file, then
 * renames it over the target.
 */
#include "engine/platform/Platform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

extern char** environ;

namespace vorn {
namespace {

bool SpawnOpener(const std::string& url) {
    // Without a display the address is only logged, and that still counts as handed on.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        Log::Info("open URL (no display to open it on): " + url);
        return true;
    }
    // Arguments go straight to the program: nothing in the address is read by a shell.
    char prog[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number directly; passing environ lets the
    // child see the display variables tested above.
    if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) {
        Log::Error("cannot start xdg-open for " + url);
        return false;
    }
    // Reap it without blocking the frame: xdg-open returns at once after handing over.
    if (waitpid(pid, nullptr, WNOHANG) < 0) Log::Warning("xdg-open did not report back");
    return true;
}

std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener = SpawnOpener;
    return opener;
}

// A missing runtime, asset or key, a non-string value and malformed JSON all give an empty string.
std::string Setting(const char* key) {
    if (!Runtime::TryCurrent()) return {};
    TextAsset* t = Resources::Load<TextAsset>("Settings/App");
    if (!t) return {};
    try {
        const auto j = nlohmann::json::parse(t->text());
        if (j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
    } catch (const nlohmann::json::exception& e) {
        Log::Error(std::string("Settings/App: malformed JSON: ") + e.what());
    }
    return {};
}

}  // namespace

void Platform::Vibrate() { Log::Info("vibrate"); }

bool Platform::OpenURL(std::string_view url) {
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    bool clean = http;
    // The unsigned cast matters for UTF-8: byte 0xC3 is 195 here, but as a signed char it would be
    // -61 and count as a control character.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) clean = false;
    if (!clean) {
        Log::Error("refusing to open '" + std::string(url) + "': only http and https addresses without spaces open");
        return false;
    }
    return Opener() ? Opener()(std::string(url)) : false;
}

void Platform::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    // An empty function restores the default, so OpenURL is not left without an opener.
    Opener() = opener ? std::move(opener) : std::function<bool(const std::string&)>(SpawnOpener);
}

std::string Platform::ApplicationIdentifier() { return Setting("identifier"); }
std::string Platform::ApplicationVersion() { return Setting("version"); }

bool Platform::WriteFileAtomic(const std::string& path, std::string_view data, std::string* error) {
    const std::string tmp = path + ".tmp-" + std::to_string(getpid());
    // The message is built before unlink, which could overwrite errno.
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + " " + tmp + ": " + std::strerror(errno);
        unlink(tmp.c_str());
        return false;
    };
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
    size_t done = 0;
    // write may accept fewer bytes than asked: if 4 of 10 are taken, the next pass sends the
    // remaining 6.
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    // Syncing before the rename keeps the new name from reaching disk ahead of its content.
    if (fsync(fd) != 0) {
        close(fd);
        return fail("cannot flush");
    }
    close(fd);
    if (rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot rename");
    return true;
}

}  // namespace vorn
