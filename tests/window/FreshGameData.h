// Points the game's saved data, prefs and SDK stand-ins at a fresh folder, as a first launch sees them.
#pragma once

#include <string>

#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "framework/data/CryptoSettings.h"
#include "sdk/SdkTestSupport.h"
#include "services/API.h"
#include "support/EngineFixture.h"

namespace vorn::test {

inline void UseFreshGameData(const std::string& dir) {
    Application::SetPersistentDataPath(dir);
    PlayerPrefs::Open(dir + "/prefs.db");
    ResetStandIns();
    CryptoSettings::LoadFromFile(std::string(VORN_CONTENT_DIR) + "/resources/Settings/Crypto.json");
    API::SetInitBlockSeconds(0);
    API::Reset();
}

// Puts back what UseFreshGameData and a game run changed, for the tests that follow.
inline void LeaveFreshGameData() {
    API::SetInitBlockSeconds(0.25);
    CryptoSettings::Set({});
    PlayerPrefs::Close();
    ResetStandIns();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace vorn::test
