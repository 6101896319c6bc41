/*
 * Gives the rest of the engine one static place for application state, which lives in two stores.
 * Frame rate, suspension, focus, pause and the quit request belong to the current Runtime; without
 * one, the setters do nothing and the getters return a default. Paths, network reachability and
 * the notifications are process-wide statics that outlast a runtime.
 */
#include "engine/core/Application.h"

#include <filesystem>

#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"

namespace vorn {
namespace {
// A function-local static is built on first use, so the order in which other static objects
// initialise does not matter. Getter and setter share this one string, empty until set.
std::string& DataPath() {
    static std::string p;
    return p;
}
std::string& ContentPath() {
    static std::string p = "content";
    return p;
}
}  // namespace

int Application::targetFrameRate() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->targetFrameRate : -1;
}
void Application::SetTargetFrameRate(int fps) {
    if (Runtime* rt = Runtime::TryCurrent()) rt->targetFrameRate = fps;
}
bool Application::isSuspended() {
    Runtime* rt = Runtime::TryCurrent();
    return rt && rt->suspended;
}
void Application::SetSuspended(bool suspended) {
    if (Runtime* rt = Runtime::TryCurrent()) rt->suspended = suspended;
}
// Without a runtime the application counts as focused, while the suspended, paused and quit
// queries answer false.
bool Application::isFocused() {
    Runtime* rt = Runtime::TryCurrent();
    return !rt || rt->focused;
}
bool Application::isPaused() {
    Runtime* rt = Runtime::TryCurrent();
    return rt && rt->paused;
}
const std::string& Application::persistentDataPath() { return DataPath(); }
void Application::SetPersistentDataPath(std::string path) { DataPath() = std::move(path); }
const std::string& Application::contentPath() { return ContentPath(); }
void Application::SetContentPath(std::string path) { ContentPath() = std::move(path); }
bool Application::isGameContent() {
#ifdef VORN_CONTENT_DIR
    std::error_code ec;
    // Compares the folders themselves rather than their spelling, so a relative and an absolute
    // path to one folder match. The error code overload returns false for a missing folder instead
    // of throwing.
    return std::filesystem::equivalent(ContentPath(), VORN_CONTENT_DIR, ec);
#else
    return false;
#endif
}

StaticEvent<bool>& Application::focusChanged() {
    static StaticEvent<bool> e;
    return e;
}
StaticEvent<bool>& Application::pauseChanged() {
    static StaticEvent<bool> e;
    return e;
}
StaticEvent<>& Application::quitting() {
    static StaticEvent<> e;
    return e;
}

namespace {
NetworkReachability& Reachability() {
    static NetworkReachability r = NetworkReachability::ReachableViaLocalAreaNetwork;
    return r;
}
}  // namespace

NetworkReachability Application::internetReachability() { return Reachability(); }
void Application::SetInternetReachability(NetworkReachability r) { Reachability() = r; }

std::string Application::identifier() { return Platform::ApplicationIdentifier(); }
bool Application::OpenURL(std::string_view url) { return Platform::OpenURL(url); }

void Application::Quit() {
    if (Runtime* rt = Runtime::TryCurrent()) rt->quitRequested = true;
}
bool Application::isQuitRequested() {
    Runtime* rt = Runtime::TryCurrent();
    return rt && rt->quitRequested;
}

}  // namespace vorn
