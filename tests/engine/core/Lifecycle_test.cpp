// Lifecycle order, deferred destruction, null after destroy, deactivation vs routines and
// invokes, Instantiate inside Update.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Log of the test now running, or null when none is. The fixture sets it in its constructor and
// clears it in its destructor, so each Probe hook can write through Note without holding a pointer
// of its own.
test::CallLog* g_log = nullptr;

// The engine outlives the test body: teardown hooks must not write to a dead log.
void Note(const std::string& s) {
    if (g_log) g_log->Add(s);
}

// Writes one "id.Hook" entry per engine call. Since Joined() puts the entries in one line, a test
// can compare the whole order of a frame with a single string.
class Probe : public Script {
public:
    // AddComponent runs Awake and OnEnable before it returns, so a test that sets the id
    // afterwards still sees those two entries as "p.Awake p.OnEnable". An id from content is
    // already there in Awake.
    std::string id = "p";
    Ref<GameObject> spawnOnUpdate;  // template to instantiate in the first Update
    float pingFromAwake = -1;       // >= 0: Invoke("Ping", pingFromAwake) in Awake
    void Awake() override {
        Note(id + ".Awake");
        if (pingFromAwake >= 0) Invoke("Ping", pingFromAwake);
    }
    void OnEnable() override { Note(id + ".OnEnable"); }
    void Start() override { Note(id + ".Start"); }
    void Update() override {
        Note(id + ".Update");
        if (spawnOnUpdate) {
            GameObject* t = spawnOnUpdate.get();
            // Cleared after the raw pointer is taken and before the copy is made, so that later
            // Updates don't instantiate again.
            spawnOnUpdate = nullptr;
            Instantiate(t);
            // A marker behind the call: entries of the copy that stand before it were written
            // while Instantiate was still running.
            Note("instantiated");
        }
    }
    void LateUpdate() override { Note(id + ".LateUpdate"); }
    void OnDisable() override { Note(id + ".OnDisable"); }
    void OnDestroy() override { Note(id + ".OnDestroy"); }
    void Ping() { Note(id + ".Ping"); }
    // Waits before it writes, so starting it adds no entry; the first tick comes with the first
    // resume. The loop has no exit of its own: it runs until the engine stops it.
    Routine Ticker() {
        for (;;) {
            co_await NextFrame{};
            Note(id + ".tick");
        }
    }
    // The names given here are the ones content files and Invoke use. The base call keeps the
    // fields that Script registers itself. spawnOnUpdate is not registered, so tests set it in
    // code.
    static void Reflect(Reflector& r) {
        Script::Reflect(r);
        r.Field("id", &Probe::id);
        r.Field("pingFromAwake", &Probe::pingFromAwake);
        r.Method("Ping", &Probe::Ping);
    }
};
VORN_COMPONENT(Probe)

// Overrides nothing: never enters the update lists.
class Quiet : public Script {};

// Ties the life of the log to g_log. Members are built before the constructor body runs, so the
// address taken there is that of a finished log.
class LifecycleTest : public test::EngineTest {
protected:
    LifecycleTest() { g_log = &log; }
    // The body of this destructor runs before log is destroyed and before the base fixture is torn
    // down, so hooks called later find null and Note drops their entries.
    ~LifecycleTest() override { g_log = nullptr; }
    test::CallLog log;
};

TEST_F(LifecycleTest, AwakeEnableAtCreationStartBeforeFirstUpdate) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Probe>()->id = "a";
    // Both hooks ran inside AddComponent, before the arrow could assign "a"; hence the default id.
    EXPECT_EQ(log.Joined(), "p.Awake p.OnEnable");
    log.Clear();
    Frames(2);
    EXPECT_EQ(log.Joined(), "a.Start a.Update a.LateUpdate a.Update a.LateUpdate");
}

TEST_F(LifecycleTest, InstantiateInUpdateStartsBeforeLateUpdateAndUpdatesNextFrame) {
    content().Write("resources/ProbePrefab.json",
                    R"({"gameObject": {"name": "P", "components": [{"type": "Probe", "id": "clone"}]}})");
    GameObject* go = GameObject::Create("A");
    auto* a = go->AddComponent<Probe>();
    a->id = "a";
    // Gets the Start of "a" out of the way, so the frames below hold no other first-frame entries
    // than those of the clone.
    Frames(1);
    a->spawnOnUpdate = Resources::Load<GameObject>("ProbePrefab");
    ASSERT_TRUE(a->spawnOnUpdate);
    log.Clear();
    Frames(1);
    // The clone wakes inside Instantiate, gets its Start in the same frame and joins LateUpdate,
    // but has no Update until the next frame: the Update pass does not take in objects made while
    // it runs.
    EXPECT_EQ(log.Joined(),
              "a.Update clone.Awake clone.OnEnable instantiated clone.Start a.LateUpdate clone.LateUpdate");
    log.Clear();
    Frames(1);
    EXPECT_EQ(log.Joined(), "a.Update clone.Update a.LateUpdate clone.LateUpdate");
}

TEST_F(LifecycleTest, InactiveTemplateGivesInactiveCopyWithoutAwake) {
    GameObject* tmpl = GameObject::Create("T");
    // Switched off before the component is added, so the template's own Probe doesn't wake and the
    // copy is made from one that never has.
    tmpl->SetActive(false);
    tmpl->AddComponent<Probe>();
    log.Clear();
    GameObject* copy = Instantiate(tmpl);
    EXPECT_EQ(copy->name(), "T(Clone)");
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(log.calls.empty());
    // The first activation is what wakes the copy: Awake was put off, not skipped.
    copy->SetActive(true);
    EXPECT_EQ(log.Joined(), "p.Awake p.OnEnable");
}

TEST_F(LifecycleTest, DestroyIsDeferredAndThenReadsNull) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Probe>();
    GameObject* child = GameObject::Create("Child", go->transform());
    Ref<GameObject> ref = go;
    // Nobody destroys the child directly. It has to go because its parent does, and its reference
    // must then read null as well.
    Ref<GameObject> childRef = child;
    Ref<Probe> probe = go->GetComponent<Probe>();
    Object::Destroy(go);
    EXPECT_TRUE(ref != nullptr);  // same frame: still there
    EXPECT_TRUE(go->IsDestroyRequested());
    log.Clear();
    Frames(1);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(childRef == nullptr);
    EXPECT_TRUE(probe == nullptr);
    // Start and Update ran in the frame (destruction comes after LateUpdate), then the hooks.
    EXPECT_EQ(log.Joined(), "p.Start p.Update p.LateUpdate p.OnDisable p.OnDestroy");
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref = go;
    Object::Destroy(go, 0.5f);
    Frames(20);  // 0.33 s
    EXPECT_TRUE(ref != nullptr);
    // Forty frames in all make 0.67 s, past the delay of 0.5 s.
    Frames(20);
    EXPECT_TRUE(ref == nullptr);
}

TEST_F(LifecycleTest, DeactivationStopsRoutinesButNotInvokes) {
    GameObject* go = GameObject::Create("A");
    auto* p = go->AddComponent<Probe>();
    p->StartCoroutine(p->Ticker());
    p->Invoke("Ping", 0.1f);
    // One frame uses up 0.017 s of the 0.1 s delay, so the invoke is still waiting when the object
    // is switched off.
    Frames(1);
    go->SetActive(false);
    log.Clear();
    // Twelve frames are 0.2 s, enough for the invoke to come due on the inactive object. An exact
    // match also shows that neither the routine nor Update ran.
    Frames(12);
    EXPECT_EQ(log.Joined(), "p.Ping");
    go->SetActive(true);
    log.Clear();
    Frames(2);
    // Switching the object on again does not bring the stopped routine back. Only the tick is
    // searched for, because Update and LateUpdate do write entries in these two frames.
    EXPECT_EQ(log.calls.end(), std::find(log.calls.begin(), log.calls.end(), "p.tick"));
}

TEST_F(LifecycleTest, DisablingKeepsRoutinesAndDestroyCancelsInvokes) {
    GameObject* go = GameObject::Create("A");
    auto* p = go->AddComponent<Probe>();
    p->StartCoroutine(p->Ticker());
    p->SetEnabled(false);
    log.Clear();
    Frames(2);
    EXPECT_EQ(log.Joined(), "p.tick p.tick");  // no Update while disabled, routines go on
    p->Invoke("Ping", 0.5f);
    EXPECT_TRUE(p->IsInvoking("Ping"));
    Object::Destroy(go);
    // A full second, twice the delay. The object goes at the end of the first of these frames,
    // long before the invoke would be due.
    Frames(60);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "p.Ping"), 0);
}

TEST_F(LifecycleTest, StartCoroutineOnInactiveObjectLogsAndDoesNothing) {
    GameObject* go = GameObject::Create("Sleeper");
    auto* p = go->AddComponent<Probe>();
    go->SetActive(false);
    LogCapture cap;
    // The call still returns a handle, but one that is not running; the reason goes to the log
    // with the name of the object.
    EXPECT_FALSE(p->StartCoroutine(p->Ticker()).IsRunning());
    EXPECT_TRUE(cap.Contains("game object 'Sleeper' is inactive"));
}

TEST_F(LifecycleTest, InvokeWithoutDelayBeforeTheFirstFrameRunsBeforeItsUpdate) {
    struct Case {
        const char* delay;
        const char* firstFrame;
    };
    // The delay is kept as text because it is pasted into the scene's JSON. 0.01 s is shorter than
    // a frame of 0.0167 s, so both invokes fire in the first frame and only their place in it
    // differs: before Update without a delay, after it with one.
    const Case cases[] = {
        {"0", "a.Start a.Ping a.Update a.LateUpdate"},
        {"0.01", "a.Start a.Update a.Ping a.LateUpdate"},  // delayed: the ordinary slot
    };
    for (const Case& c : cases) {
        content().Write("scenes/Early.json", std::string(R"({"objects": [{"name": "A", "components": [
            {"type": "Probe", "id": "a", "pingFromAwake": )") + c.delay + "}]}]}");
        RuntimeOptions options;
        options.contentPath = content().path();
        // Each case needs a runtime of its own, as the early slot exists only before the first
        // frame. The static calls below act on this one.
        Runtime fresh(options);  // before its first frame
        ASSERT_TRUE(SceneManager::LoadSceneNow("Early"));
        // Loading the scene has already run Awake, which queued the invoke, and OnEnable. Their
        // entries are dropped so that the log holds the frame alone.
        log.Clear();
        fresh.Frame(1.0 / 60);
        EXPECT_EQ(log.Joined(), c.firstFrame) << c.delay;
        // Later calls without delay run after the frame's Update.
        GameObject::Find("A")->GetComponent<Probe>()->Invoke("Ping", 0);
        log.Clear();
        fresh.Frame(1.0 / 60);
        EXPECT_EQ(log.Joined(), "a.Update a.Ping a.LateUpdate") << c.delay;
    }
}

TEST_F(LifecycleTest, InvokeOfUnknownMethodIsAnError) {
    auto* p = GameObject::Create("A")->AddComponent<Probe>();
    LogCapture cap;
    // Methods are looked up by their registered name. An unknown one is reported by this call
    // itself, without waiting for a frame.
    p->Invoke("Nope", 0);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Nope"));
}

TEST_F(LifecycleTest, HooksAreFoundFromTheType) {
    EXPECT_EQ(TypeOf<Quiet>().engineHooks, 0u);
    // Only the hooks called from the frame lists have a bit here. Probe also overrides Awake,
    // OnEnable, OnDisable and OnDestroy, and these do not show up in the mask.
    EXPECT_EQ(TypeOf<Probe>().engineHooks, kHookStart | kHookUpdate | kHookLateUpdate);
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndActiveInHierarchy) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    child->AddComponent<Probe>()->id = "c";
    log.Clear();
    parent->SetActive(false);
    // The child's own flag stays as it was; only the effective state, which takes the parents into
    // account, turns false.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(log.Joined(), "c.OnDisable");
    log.Clear();
    parent->SetActive(true);
    // Awake is not repeated: it runs once, at the first activation, while OnEnable follows each
    // change back to active.
    EXPECT_EQ(log.Joined(), "c.OnEnable");
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndOthersStillRun) {
    struct Thrower : Script {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // Created ahead of the Probe, so the exception is thrown before the Update that must still
    // run.
    GameObject::Create("T")->AddComponent<Thrower>();
    GameObject::Create("A")->AddComponent<Probe>()->id = "a";
    LogCapture cap;
    log.Clear();
    Frames(1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "boom"));
    EXPECT_NE(log.Joined().find("a.Update"), std::string::npos);
}

}  // namespace
}  // namespace vorn
