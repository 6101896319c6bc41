// Loading: the start-up hooks after the first scene that show the loading screen and create
// one instance of every object template of the resource folder "Loading" (the persistent
// managers: game controller, catalogue, main camera, pools).
#pragma once

namespace vorn {

class Loading {
public:
    // The game's first scene. The hooks act only when it is the one the application started
    // with, so the sandbox and demo scenes run without the game over them.
    static constexpr const char* kFirstScene = "Start";
    static bool IsGameStart();

    // Shows LoadingPanel with show duration 0, which starts the start-up sequence.
    static void Init();
    // One instance of every template under "Loading", in the order the resources list them.
    // A second call in the same run makes nothing.
    static void LoadPrefab();
};

}  // namespace vorn
