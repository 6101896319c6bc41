// Where routines resume inside the frame, as behaviours see it.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Shared by the hooks and routines of Slots; Run empties it before each frame it records.
std::vector<std::string> g_seen;
void Seen(const std::string& s) { g_seen.push_back(s); }

class Slots : public Script {
public:
    // Picks the wait under test: 0 end of frame, 1 next frame, 2 fixed update. Read in the first
    // Update, so setting it after AddComponent is early enough.
    int mode = 0;
    bool started = false;
    void Update() override {
        Seen("Update");
        // The routine is started once only. Without this the second frame would start another, and
        // its entries would mix with the resume being looked for.
        if (started) return;
        started = true;
        if (mode == 0) StartCoroutine(EndOfFrame());
        if (mode == 1) StartCoroutine(Next());
        if (mode == 2) StartCoroutine(Fixed());
    }
    void LateUpdate() override { Seen("LateUpdate"); }
    void FixedUpdate() override { Seen("FixedUpdate"); }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        Seen("resumed");
    }
    Routine Next() {
        co_await nullptr;
        Seen("resumed");
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate();
        Seen("resumed");
    }
};

class RoutineSlotTest : public test::EngineTest {
protected:
    // Plays two frames and returns their entries with a bar between them, so the expected text
    // shows both the frame and the slot in which the routine resumed.
    std::string Run(int mode) {
        g_seen.clear();
        // A step as long as a frame gives one FixedUpdate per frame; with the default of 0.02 s
        // some frames would have none.
        Time::SetFixedDeltaTime(1.0f / 60);
        GameObject::Create("S")->AddComponent<Slots>()->mode = mode;
        Frames(1);  // Start; the Update of this first frame starts the routine
        std::string s;
        for (const auto& e : g_seen) s += e + " ";
        g_seen.clear();
        Frames(1);
        s += "| ";
        for (const auto& e : g_seen) s += e + " ";
        return s;
    }
};

TEST_F(RoutineSlotTest, YieldedFromUpdate) {
    // End of frame: this frame, after LateUpdate. nullptr: next frame after Update, before
    // LateUpdate. Fixed update: after the next physics step.
    EXPECT_EQ(Run(0), "FixedUpdate Update LateUpdate resumed | FixedUpdate Update LateUpdate ");
}

TEST_F(RoutineSlotTest, NullWaitResumesNextFrameBeforeLateUpdate) {
    EXPECT_EQ(Run(1), "FixedUpdate Update LateUpdate | FixedUpdate Update resumed LateUpdate ");
}

TEST_F(RoutineSlotTest, FixedWaitResumesAfterTheNextPhysicsStep) {
    EXPECT_EQ(Run(2), "FixedUpdate Update LateUpdate | FixedUpdate resumed Update LateUpdate ");
}

class Waiter : public Script {
public:
    // Stays negative until the wait is over, so a value below zero means "not resumed yet".
    float resumedAt = -1;
    Routine Wait(float t) {
        co_await WaitForSeconds(t);
        resumedAt = Time::time();
    }
};

TEST_F(RoutineSlotTest, WaitForSecondsFollowsGameTime) {
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    Time::SetTimeScale(0.5f);
    w->StartCoroutine(w->Wait(1.0f));
    Frames(110);  // 1.83 s of real time = 0.92 s of game time
    EXPECT_LT(w->resumedAt, 0);
    // Now 120 frames, or 2 s of real time; at half speed that is the 1 s the routine waits for.
    Frames(10);
    EXPECT_GE(w->resumedAt, 1.0f);
    Time::SetTimeScale(0);
    auto* frozen = GameObject::Create("F")->AddComponent<Waiter>();
    frozen->StartCoroutine(frozen->Wait(0.1f));
    // 1.67 s of real time, but at scale 0 game time stands still and even a wait of 0.1 s never
    // ends.
    Frames(100);
    EXPECT_LT(frozen->resumedAt, 0);
}

TEST_F(RoutineSlotTest, DestroyingTheOwnerStopsItsRoutines) {
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    CoroutineHandle h = w->StartCoroutine(w->Wait(5));
    EXPECT_TRUE(h.IsRunning());
    Object::Destroy(w->gameObject());
    // Destruction is deferred to the end of the frame, so one frame has to pass. The wait of 5 s
    // is far from over, so the routine can only have been stopped, not finished.
    Frames(1);
    EXPECT_FALSE(h.IsRunning());
}

}  // namespace
}  // namespace vorn
