// TickUpdateManager: receives the engine's per-frame, physics-step and late-frame calls once
// and fans them out, in registration order, to the registered TickBehaviours; adds a slow
// pass (at most every SlowUpdateTime seconds of game time) and forwards the application's
// pause and quit notifications to two static listener lists.
#pragma once

#include <vector>

#include "framework/core/TickBehaviour.h"

namespace vorn {

// One dispatch list in registration order. Removal is O(1): the entry's slot becomes a hole
// (each behaviour remembers its slot), and holes are packed away outside dispatch. A pass
// keeps the packed-array reading of a removal: taking out an entry at or before the one being
// called makes the next live entry the current one, so it is not called in this pass.
class TickList {
public:
    int count() const { return static_cast<int>(items_.size() - holes_); }
    bool empty() const { return count() == 0; }
    // The i-th live entry (a scan while the list has holes).
    TickBehaviour* operator[](int i) const;
    std::vector<TickBehaviour*> entries() const;
    bool operator==(const std::vector<TickBehaviour*>& v) const { return entries() == v; }

private:
    friend class TickUpdateManager;
    void Add(TickBehaviour* b, int kind);
    void Remove(TickBehaviour* b, int kind);
    void Clear(int kind);
    void Pack(int kind);
    template <void (TickBehaviour::*Op)()>
    void Dispatch(int kind);

    std::vector<TickBehaviour*> items_;
    size_t holes_ = 0;
    size_t cursor_ = 0;  // the entry being called during a pass
    int depth_ = 0;      // passes running over this list
};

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

    int regularUpdateArrayCount() const { return regularArray.count(); }
    int fixedUpdateArrayCount() const { return fixedArray.count(); }
    int lateUpdateArrayCount() const { return lateArray.count(); }
    int slowUpdateArrayCount() const { return slowArray.count(); }
    // The four dispatch lists, in registration order.
    TickList regularArray, fixedArray, lateArray, slowArray;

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

    TickUpdateManager();
    ~TickUpdateManager() override;

private:
    void SlowUpdate();
    Runtime* runtime_ = nullptr;
};

}  // namespace vorn
