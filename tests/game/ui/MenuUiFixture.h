// Stand-ins for the menu, settings and leaderboard tests: an ads network whose interstitial
// is shown (its callback waits for Close) or skipped, a remote switch for the settings'
// interstitial, and a finger and keys on the real controls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "services/ads/ServiceAds.h"
#include "tests/game/ui/ScriptedAds.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn::test {

// The menu offers no rewarded advertisement.
struct MenuAds : ScriptedAds {
    MenuAds() { loaded = false; }
};


class SettingsRemote : public IRemoteConfigService {
public:
    bool interSettings = false;
    void Initialize() override {}
    Task<void> FetchRemoteConfig() override { co_return; }
    std::string GetText(const std::string&) override { return {}; }
    int GetInt(const std::string&) override { return 0; }
    float GetFloat(const std::string&) override { return 0; }
    bool GetBool(const std::string& key) override { return key == "Show_Inter_Settings" && interSettings; }
};

// A finger down and up on a control, a frame apart.
template <class Frames>
void TapAt(const Vector2& at, Frames frames) {
    InputInjector::TouchEvent(9201, TouchPhase::Began, at);
    frames(1);
    InputInjector::TouchEvent(9201, TouchPhase::Ended, at);
    frames(1);
}

template <class Frames>
void PressKey(KeyCode key, Frames frames, bool shift = false) {
    if (shift) InputInjector::Key(KeyCode::LeftShift, true);
    InputInjector::Key(key, true);
    frames(2);
    InputInjector::Key(key, false);
    if (shift) InputInjector::Key(KeyCode::LeftShift, false);
    frames(2);
}

}  // namespace vorn::test
