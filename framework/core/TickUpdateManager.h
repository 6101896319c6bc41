// TickUpdateManager: receives the engine's per-frame, physics-step and late-frame calls once
// and fans them out, in registration order, to the registered TickBehaviours; adds a slow
// pass (at most every SlowUpdateTime seconds of game time) and forwards the application's
// pause and quit notifications to two static listener lists.
#pragma once

#include <vector>

#include "framework/core/TickBehaviour.h"

namespace vorn {

class TickUpdateManager final : public Script {
public:
    // Creates the persistent "TickUpdateManager" object (a start-up hook before the first scene).
    static void Init();
    static TickUpdateManager* Instance();
    static void AddItem(TickBehaviour* behaviour);
    static void RemoveSpecificItem(TickBehaviour* behaviour);
    static void RemoveSpecificItemAndDestroyIt(TickBehaviour* behaviour);
    // Application pause (true) and resume (false); application quit. Subscribers add themselves.
    static Event<bool>& OnPause();
    static Event<>& OnQuit();
    // Runs a routine on the scheduler's object, for framework code without an object.
    static CoroutineHandle RunRoutine(Routine routine);

    float SlowUpdateTime = 0.5f;
    bool Initializate = false;
    float lastSlowCall = 0;

    int regularUpdateArrayCount() const { return static_cast<int>(regularArray.size()); }
    int fixedUpdateArrayCount() const { return static_cast<int>(fixedArray.size()); }
    int lateUpdateArrayCount() const { return static_cast<int>(lateArray.size()); }
    int slowUpdateArrayCount() const { return static_cast<int>(slowArray.size()); }
    // The four dispatch lists, in registration order.
    std::vector<TickBehaviour*> regularArray, fixedArray, lateArray, slowArray;

    void Start() override { Initializate = true; }
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    void AddItemToArray(TickBehaviour* behaviour);
    void RemoveSpecificItemFromArray(TickBehaviour* behaviour);

    static void Reflect(Reflector& r);

private:
    void SlowUpdate();
};

}  // namespace vorn
