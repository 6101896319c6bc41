// Application: process-wide state and notifications.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace vorn {

// What kind of network the device has (not whether a route to the internet exists).
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    // -1: the platform default (the window build then runs at the display rate).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Suspended (minimised window, full-screen ad on screen): game ticks and game clocks
    // stop; the platform layer keeps running.
    static bool isSuspended();
    static void SetSuspended(bool suspended);

    static bool isFocused();
    static bool isPaused();
    static bool isDebugBuild() { return VORN_DEBUG != 0; }

    // Where saved data lives; set by the app from --data-dir or the XDG data folder.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Root of the authored content (scenes/, resources/).
    static const std::string& contentPath();
    static void SetContentPath(std::string path);
    // Whether contentPath() is the game's own content (the build's folder) rather than one a
    // test or a tool set up; settings only the game must ship are checked for it alone.
    static bool isGameContent();

    // Static notifications for plain objects; behaviours also get their hooks.
    static StaticEvent<bool>& focusChanged();
    static StaticEvent<bool>& pauseChanged();
    static StaticEvent<>& quitting();

    // Desktop machines report a local network; --offline and tests set it.
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability r);

    // The build's identifier (content settings) and opening a web address with the system.
    static std::string identifier();
    static bool OpenURL(std::string_view url);

    // Asks the main loop to end after this frame; the quit sequence then runs.
    static void Quit();
    static bool isQuitRequested();
};

}  // namespace vorn
