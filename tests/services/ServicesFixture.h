// A fresh engine, data folder, stand-ins and service state per test, with the crypto settings
// of the build and no start-up block.
#pragma once

#include <fstream>
#include <sstream>

#include "engine/core/Startup.h"
#include "framework/data/CryptoSettings.h"
#include "sdk/SdkTestSupport.h"
#include "services/API.h"
#include "services/ads/ServiceAds.h"

namespace vorn::test {

inline std::string ReadBuildResource(const std::string& name) {
    std::ifstream in(std::string(VORN_CONTENT_DIR) + "/resources/" + name + ".json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ServicesTest : public StandInTest {
protected:
    ServicesTest() {
        CryptoSettings::LoadFromFile(std::string(VORN_CONTENT_DIR) + "/resources/Settings/Crypto.json");
        API::SetInitBlockSeconds(0);
        API::Reset();
        ServiceAds::Register(nullptr);
    }
    ~ServicesTest() override {
        API::Reset();
        ServiceAds::Register(nullptr);
        API::SetInitBlockSeconds(0.25);
        CryptoSettings::Set({});
    }
    // The build's own resource, copied into this test's content.
    void UseBuildResource(const std::string& name) const {
        content().Write("resources/" + name + ".json", ReadBuildResource(name));
    }
};

}  // namespace vorn::test
