// Points the game's saved data, prefs and SDK stand-ins at a fresh folder, as a first launch sees them.
#pragma once

#include <string>

#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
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

}  // namespace vorn::test
