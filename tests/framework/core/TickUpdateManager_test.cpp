#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "framework/core/FSM.h"
#include "framework/core/TickUpdateManager.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

std::vector<std::string>* g_tickCalls = nullptr;
void Note(const std::string& s) {
    if (g_tickCalls) g_tickCalls->push_back(s);
}

class Ticker : public TickBehaviour {
public:
    std::string id;
    std::function<void(Ticker*)> onUpdate;
    void OnUpdate() override {
        Note(id);
        if (onUpdate) onUpdate(this);
    }
};
VORN_COMPONENT(Ticker)

class SlowOnly : public TickBehaviour {
public:
    int calls = 0;
    void OnSlowUpdate() override { ++calls; }
};
VORN_COMPONENT(SlowOnly)

class AllTicks : public TickBehaviour {
public:
    void OnUpdate() override { Note("update"); }
    void OnFixedUpdate() override { Note("fixed"); }
    void OnLateUpdate() override { Note("late"); }
    void OnSlowUpdate() override { Note("slow"); }
};
VORN_COMPONENT(AllTicks)

class Nothing : public TickBehaviour {};
VORN_COMPONENT(Nothing)

class Unregistered : public TickBehaviour {
public:
    void OnUpdate() override {}
};

class Brain : public FSM::AIBehaviour {};
VORN_COMPONENT(Brain)

class Stubborn : public Ticker {
public:
    void OnDisable() override {}
};
VORN_COMPONENT(Stubborn)

int g_liveInHooks = 0;
class Watcher : public TickBehaviour {
public:
    void OnUpdate() override {}
    void OnDisable() override {
        Ref<Watcher> self(this);
        if (self && TickUpdateManager::Instance()->regularUpdateArrayCount() == 2) ++g_liveInHooks;
        TickBehaviour::OnDisable();
    }
    void OnDestroy() override {
        Ref<Watcher> self(this);
        if (self) ++g_liveInHooks;
        TickBehaviour::OnDestroy();
    }
};
VORN_COMPONENT(Watcher)

class TickTest : public test::EngineTest {
protected:
    TickTest() {
        g_tickCalls = &calls;
        TickUpdateManager::Init();
        m = TickUpdateManager::Instance();
        Frames(1);  // the scheduler's first frame
    }
    ~TickTest() override { g_tickCalls = nullptr; }
    Ticker* Make(const std::string& id) {
        auto* t = GameObject::Create(id)->AddComponent<Ticker>();
        t->id = id;
        return t;
    }
    std::vector<std::string> calls;
    TickUpdateManager* m = nullptr;
};

TEST_F(TickTest, ListsFollowTheOverriddenOperations) {
    auto* slow = GameObject::Create("S")->AddComponent<SlowOnly>();
    GameObject::Create("N")->AddComponent<Nothing>();
    auto* brain = GameObject::Create("B")->AddComponent<Brain>();
    EXPECT_EQ(m->slowArray, std::vector<TickBehaviour*>{slow});
    EXPECT_EQ(m->regularArray, std::vector<TickBehaviour*>{brain});
    EXPECT_EQ(m->fixedArray, std::vector<TickBehaviour*>{brain});
    EXPECT_EQ(m->lateArray, std::vector<TickBehaviour*>{brain});
}

TEST_F(TickTest, SlowPassAboutTwiceASecondAndIdleWithoutSlowObjects) {
    Frames(60);
    EXPECT_FLOAT_EQ(m->lastSlowCall, 0.0f);  // nobody in the slow list: nothing happens
    auto* slow = GameObject::Create("S")->AddComponent<SlowOnly>();
    Frames(120);
    EXPECT_GE(slow->calls, 4);
    EXPECT_LE(slow->calls, 5);
}

TEST_F(TickTest, RegistrationOrderAndChangesDuringAPass) {
    Ticker* a = Make("a");
    Ticker* b = Make("b");
    Ticker* c = Make("c");
    (void)c;
    // a disables itself: b shifts into a's slot and misses this pass.
    a->onUpdate = [](Ticker* self) { self->SetEnabled(false); };
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    calls.clear();
    // An object made during a pass is called later in the same pass.
    b->onUpdate = [this](Ticker* self) {
        self->onUpdate = nullptr;
        Make("new");
    };
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "c", "new"}));
}

// Removals during a pass read as if the list were packed after each: every removal at or before
// the current entry passes over one more live entry; one after it only drops that entry.
TEST_F(TickTest, SeveralRemovalsDuringAPassKeepThePackedReading) {
    struct Case {
        const char* name;
        std::vector<std::string> removedByB;  // b (second) takes these out, itself included
        std::vector<std::string> called;
    };
    const std::vector<Case> cases = {
        {"earlier one", {"a"}, {"a", "b", "d", "e", "f"}},
        {"earlier and the next", {"a", "c"}, {"a", "b", "e", "f"}},
        {"itself and a later one", {"b", "e"}, {"a", "b", "d", "f"}},
        {"only later ones", {"d", "f"}, {"a", "b", "c", "e"}},
        {"everything", {"a", "b", "c", "d", "e", "f"}, {"a", "b"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::map<std::string, Ticker*> made;
        for (const char* id : {"a", "b", "c", "d", "e", "f"}) made[id] = Make(id);
        made["b"]->onUpdate = [&](Ticker*) {
            for (const auto& id : tc.removedByB) made[id]->SetEnabled(false);
        };
        calls.clear();
        Frames(1);
        EXPECT_EQ(calls, tc.called);
        EXPECT_EQ(m->regularUpdateArrayCount(), static_cast<int>(6 - tc.removedByB.size()));
        // The next pass sees the packed list in order.
        calls.clear();
        made["b"]->onUpdate = nullptr;
        Frames(1);
        std::vector<std::string> left;
        for (const char* id : {"a", "b", "c", "d", "e", "f"})
            if (made[id]->enabled()) left.push_back(id);
        EXPECT_EQ(calls, left);
        for (auto& [id, t] : made) Object::DestroyImmediate(t->gameObject());
        EXPECT_EQ(m->regularUpdateArrayCount(), 0);
    }
}

TEST_F(TickTest, ManyRemovalsOutsideAPassKeepOrderAndCount) {
    std::vector<Ticker*> all;
    for (int i = 0; i < 300; ++i) all.push_back(Make(std::to_string(i)));
    std::vector<TickBehaviour*> expected;
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0)
            all[i]->SetEnabled(false);
        else
            expected.push_back(all[i]);
    }
    EXPECT_EQ(m->regularArray, expected);
    EXPECT_EQ(m->regularArray[5], expected[5]);
    all[0]->SetEnabled(true);  // back at the end
    expected.push_back(all[0]);
    EXPECT_EQ(m->regularArray.entries(), expected);
}

TEST(TickWithoutScheduler, ObjectsOutlivingTheSchedulerLeaveCleanly) {
    auto rt = std::make_unique<Runtime>();
    TickUpdateManager::Init();
    GameObject* keep = GameObject::Create("keep");
    auto* t = keep->AddComponent<Ticker>();
    ASSERT_EQ(TickUpdateManager::Instance()->regularUpdateArrayCount(), 1);
    Object::DestroyImmediate(TickUpdateManager::Instance()->gameObject());
    EXPECT_EQ(TickUpdateManager::Instance(), nullptr);
    t->SetEnabled(false);  // unregisters with no scheduler around
    EXPECT_FALSE(t->isRegister);
    // A new scheduler is found without being stored.
    GameObject::Create("second")->AddComponent<TickUpdateManager>();
    ASSERT_NE(TickUpdateManager::Instance(), nullptr);
    t->SetEnabled(true);
    EXPECT_EQ(TickUpdateManager::Instance()->regularUpdateArrayCount(), 1);
    rt.reset();  // the runtime goes down with a scheduler and a listed object
    EXPECT_EQ(TickUpdateManager::Instance(), nullptr);
}

TEST_F(TickTest, DisabledComponentStillListedIsNotCalled) {
    auto* stubborn = GameObject::Create("s")->AddComponent<Stubborn>();
    stubborn->id = "s";
    Make("b");
    stubborn->SetEnabled(false);  // its disable hook skips the base, so it stays listed
    EXPECT_TRUE(stubborn->isRegister);
    EXPECT_EQ(m->regularUpdateArrayCount(), 2);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST_F(TickTest, RegisterCallbackAndReenableAppendsAtTheEnd) {
    Ticker* a = Make("a");
    Make("b");
    std::vector<bool> told;
    const int id = a->OnRegisterCallback.AddListener([&](bool r) { told.push_back(r); });
    a->SetEnabled(false);
    a->SetEnabled(true);
    a->OnEnable();  // a second enable does not register twice
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(m->regularUpdateArrayCount(), 2);
    a->OnRegisterCallback.RemoveListener(id);
}

TEST_F(TickTest, DestroyedObjectLeavesTheListsAndReadsLiveInItsHooks) {
    auto* w = GameObject::Create("w")->AddComponent<Watcher>();
    Make("b");
    Object::Destroy(w->gameObject());
    Frames(1);
    EXPECT_EQ(g_liveInHooks, 2);  // disable and destroy hooks both saw a live object
    EXPECT_EQ(m->regularUpdateArrayCount(), 1);
    EXPECT_EQ(m->regularArray[0]->name(), "b");
}

TEST_F(TickTest, UnregisteredTypeIsAnError) {
    LogCapture cap;
    GameObject::Create("U")->AddComponent<Unregistered>();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "never registered"));
    EXPECT_EQ(m->regularUpdateArrayCount(), 0);
}

TEST_F(TickTest, PauseAndQuitReachTheStaticListeners) {
    std::vector<std::string> seen;
    int p = TickUpdateManager::OnPause().AddListener([&](bool paused) { seen.push_back(paused ? "pause" : "resume"); });
    int q = TickUpdateManager::OnQuit().AddListener([&] { seen.push_back("quit"); });
    rt().NotifyPause(true);
    rt().NotifyPause(false);
    rt().NotifyQuit();
    TickUpdateManager::OnPause().RemoveListener(p);
    TickUpdateManager::OnQuit().RemoveListener(q);
    rt().NotifyPause(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"pause", "resume", "quit"}));
}

TEST_F(TickTest, NothingIsDispatchedBeforeTheSchedulersFirstFrame) {
    Runtime fresh;
    TickUpdateManager::Init();
    TickUpdateManager* early = TickUpdateManager::Instance();
    early->SlowUpdateTime = 0;  // a slow pass would be due at once
    auto* t = GameObject::Create("early")->AddComponent<AllTicks>();
    EXPECT_TRUE(t->isRegister);
    EXPECT_FALSE(early->Initializate);
    // The engine's calls may reach the scheduler before its own start hook has run.
    early->Update();
    early->FixedUpdate();
    early->LateUpdate();
    EXPECT_TRUE(calls.empty());
    fresh.Frame(0.02);  // one fixed step
    EXPECT_TRUE(early->Initializate);
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed", "slow", "update", "late"}));
}

TEST_F(TickTest, ListedBehaviourOnAnInactiveObjectIsNotTicked) {
    // Listed from its creation hook while disabled, so deactivation ran no disable hook.
    GameObject* quiet = GameObject::Create("quiet");
    quiet->SetActive(false);
    auto* a = quiet->AddComponent<Ticker>();
    a->id = "quiet";
    a->SetEnabled(false);
    quiet->SetActive(true);
    quiet->SetActive(false);
    a->SetEnabled(true);
    // Its disable hook skips the base, so it stays listed when its object goes inactive.
    auto* b = GameObject::Create("stubborn")->AddComponent<Stubborn>();
    b->id = "stubborn";
    b->gameObject()->SetActive(false);
    ASSERT_TRUE(a->isRegister && a->enabled() && b->isRegister && b->enabled());
    ASSERT_EQ(m->regularUpdateArrayCount(), 2);
    Frames(1);
    EXPECT_TRUE(calls.empty());
}

TEST(TickWithoutScheduler, RegistrationStillRecordsIsRegister) {
    Runtime rt;
    auto* t = GameObject::Create("lonely")->AddComponent<Ticker>();
    EXPECT_TRUE(t->isRegister);
    EXPECT_EQ(TickUpdateManager::Instance(), nullptr);
}

}  // namespace
}  // namespace vorn
