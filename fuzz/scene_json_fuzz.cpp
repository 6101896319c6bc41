// Scene documents: parsed, built and activated (Awake, OnEnable), then one frame.
#include "engine/core/Core.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    fuzz::Quiet();
    fuzz::WriteFile("scenes/Fuzz.json", fuzz::Text(data, size));
    RuntimeOptions options;
    options.contentPath = fuzz::ContentDir();
    Runtime rt(options);
    if (SceneManager::LoadSceneNow("Fuzz")) rt.Frame(1.0 / 60);
    return 0;
}
