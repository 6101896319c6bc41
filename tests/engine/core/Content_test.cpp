// Content loading, references and their remapping, resources, scene switches, events.
#include <gtest/gtest.h>

#include "engine/core/ContentBuilder.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Runs content through the engine end to end: tests write JSON under the content path, load it
// through SceneManager or Resources, and check the resulting objects, the logged error or the
// frame in which a change takes effect. Linker and Catalogue provide the fields to fill. Queued
// scene requests need frames to pass before their outcome shows, while LoadSceneNow answers at
// once. The closing tests cover listener lifetimes and the order of startup hooks.
class Linker : public Script {
public:
    float speed = 1;
    Ref<GameObject> other;
    Ref<Linker> peer;
    std::vector<int> numbers;
    Event<int> onHit;
    // Not registered in Reflect, so content cannot set it: a value other than 0 shows that Receive
    // really ran.
    int received = 0;
    void Receive(int v) { received += v; }
    static void Reflect(Reflector& r) {
        Script::Reflect(r);
        r.Field("speed", &Linker::speed)
            .Field("other", &Linker::other)
            .Field("peer", &Linker::peer)
            .Field("numbers", &Linker::numbers)
            .Field("onHit", &Linker::onHit);
        r.Method("Receive", &Linker::Receive);
    }
};
VORN_COMPONENT(Linker)

class Catalogue : public Asset {
public:
    std::string title;
    int count = 0;
    Ref<GameObject> prefab;
    static void Reflect(Reflector& r) {
        r.Field("title", &Catalogue::title).Field("count", &Catalogue::count).Field("prefab", &Catalogue::prefab);
    }
};
VORN_ASSET(Catalogue)

class ContentTest : public test::EngineTest {
protected:
    // Takes the objects as bare JSON text, comma separated and without the enclosing brackets, and
    // inserts it unchanged.
    void WriteScene(const std::string& name, const std::string& objects) {
        content().Write("scenes/" + name + ".json", "{\"objects\": [" + objects + "]}");
    }
};

TEST_F(ContentTest, SceneObjectsFieldsAndReferences) {
    // The component on Root refers to a child that appears later in the text, so its paths can
    // only be resolved once that child exists. The same path gives a GameObject for 'other' and
    // that object's Linker for 'peer', following the type of the field.
    WriteScene("A", R"(
        {"name": "Root", "position": [1, 2, 3], "tag": "Player",
         "components": [{"type": "Linker", "speed": 4.5, "other": "Root/Child", "peer": "Root/Child",
                         "numbers": [1, 2, 3],
                         "onHit": [{"target": "Root/Child", "method": "Receive", "dynamic": true}]}],
         "children": [{"name": "Child", "active": false, "components": [{"type": "Linker"}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("A"));
    GameObject* root = GameObject::Find("Root");
    ASSERT_NE(root, nullptr);
    auto* l = root->GetComponent<Linker>();
    EXPECT_FLOAT_EQ(l->speed, 4.5f);
    EXPECT_EQ(l->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(root->CompareTag("Player"));
    EXPECT_EQ(root->transform()->position(), Vector3(1, 2, 3));
    GameObject* child = root->transform()->Find("Child")->gameObject();
    EXPECT_EQ(l->other.get(), child);
    EXPECT_EQ(l->peer.get(), child->GetComponent<Linker>());
    EXPECT_FALSE(child->activeSelf());
    // With 'dynamic' set the listener gets the event's own argument: 0 + 7 = 7, although the child
    // is inactive.
    l->onHit.Invoke(7);
    EXPECT_EQ(child->GetComponent<Linker>()->received, 7);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "A");
}

TEST_F(ContentTest, BadContentNamesFileAndPathAndKeepsTheCurrentScene) {
    WriteScene("Good", R"({"name": "Keep"})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Good"));
    const std::string file = Application::contentPath() + "/scenes/Bad.json";
    struct Case {
        std::string body;
        std::string line;  // the whole error after "<file>: "
    };
    // Well-formed text with 8000 levels, so that the depth limit and not the parser has to refuse
    // it. The comma joins both appends into the one loop statement.
    const std::string deep = [] {
        std::string open, close;
        for (int i = 0; i < 8000; ++i) open += R"({"children": [)", close += "]}";
        return R"({"objects": [)" + open + "{}" + close + "]}";
    }();
    const std::string tooDeep = "objects nest deeper than " + std::to_string(ContentBuilder::kMaxDepth) + " levels";
    // The path of the first object beyond the limit: the top object is level 1, so kMaxDepth steps
    // down reach level kMaxDepth + 1. With a limit of 2 this would be
    // /objects/0/children/0/children/0.
    const std::string deepPath = [] {
        std::string p = "/objects/0";
        for (int i = 1; i <= ContentBuilder::kMaxDepth; ++i) p += "/children/0";
        return p;
    }();
    // Expected paths count array elements from 0, so the second top-level object gives /objects/1.
    // The number 1e400 is too large for a double and is expected to fail as malformed JSON, not as
    // a bad position.
    const Case cases[] = {
        {R"({"objects": [ {"name": )", "malformed JSON: "},
        {R"({"objects": [{"position": [1e400, 0, 0]}]})", "malformed JSON: "},
        {R"({"objects": [{"components": [{"type": "NoSuchThing"}]}]})",
         "/objects/0/components/0/type: unknown component type 'NoSuchThing'"},
        {R"({"objects": [{"components": [{"type": "Linker", "speed": "fast"}]}]})",
         "/objects/0/components/0/speed: expected a number"},
        {R"({"objects": [{"components": [{"type": "Linker", "other": "Nowhere"}]}]})",
         "/objects/0/components/0/other: no object at path 'Nowhere'"},
        {R"({"objects": [{"components": [{"type": "Linker", "sped": 1}]}]})",
         "/objects/0/components/0/sped: unknown field 'sped' of Linker"},
        {R"({"objects": [{"position": [1, 2]}]})", "/objects/0/position: expected [x, y, z]"},
        {R"({"objects": [{"name": "A"}, {"children": [{"components": [{"type": "Linker", "speed": null}]}]}]})",
         "/objects/1/children/0/components/0/speed: expected a number"},
        {R"({"objects": [{"components": [{"type": "Linker", "onHit": [{"target": "", "method": "Nope"}]}]}]})",
         "/objects/0/components/0/onHit/0/target: no object at path ''"},
        {deep, deepPath + ": " + tooDeep},
    };
    for (const Case& c : cases) {
        content().Write("scenes/Bad.json", c.body);
        LogCapture cap;
        EXPECT_FALSE(SceneManager::LoadSceneNow("Bad")) << c.body.substr(0, 200);
        ASSERT_EQ(cap.Lines().size(), 1u) << c.body.substr(0, 200);
        const std::string& text = cap.Lines()[0].text;
        if (c.line.ends_with(": "))  // the JSON library's own words follow
            EXPECT_EQ(text.substr(0, file.size() + 2 + c.line.size()), file + ": " + c.line) << text;
        else
            EXPECT_EQ(text, file + ": " + c.line);
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Good");
        EXPECT_NE(GameObject::Find("Keep"), nullptr);
    }
    EXPECT_FALSE(SceneManager::LoadSceneNow("../Good"));
}

TEST_F(ContentTest, BadPrefabsNameFileAndWholePath) {
    const std::string root = Application::contentPath() + "/resources/";
    std::string chain = R"({"name": "Leaf"})";
    // Leaf is one level and the loop adds kMaxDepth - 1 parents, so the chain has exactly
    // kMaxDepth levels; with a limit of 4 that is 1 + 3.
    for (int i = 1; i < ContentBuilder::kMaxDepth; ++i) chain = R"({"children": [)" + chain + "]}";
    content().Write("resources/Tall.json", R"({"gameObject": )" + chain + "}");
    ASSERT_NE(Resources::Load<GameObject>("Tall"), nullptr);  // exactly at the limit
    // Tall loads on its own, but under a child its top sits at level 2 and its last object one
    // level past the limit. Depth is thus counted through nested prefabs, and the error points at
    // the 'prefab' key in the file that uses Tall.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"gameObject": {"components": [{"type": "Linker", "speed": true}]}})",
         "/gameObject/components/0/speed: expected a number"},
        {R"({"gameObject": {"children": [{}, {"components": [{"type": "Linker", "peer": "X"}]}]}})",
         "/gameObject/children/1/components/0/peer: no object at path 'X'"},
        {R"({"gameObject": {"children": [{"prefab": "Tall"}]}})",
         "/gameObject/children/0/prefab: objects nest deeper than " + std::to_string(ContentBuilder::kMaxDepth) +
             " levels"},
    };
    int n = 0;
    for (const auto& [body, line] : cases) {
        const std::string name = "Bad" + std::to_string(n++);
        content().Write("resources/" + name + ".json", body);
        LogCapture cap;
        EXPECT_EQ(Resources::Load<GameObject>(name), nullptr) << body;
        ASSERT_EQ(cap.Lines().size(), 1u) << body;
        EXPECT_EQ(cap.Lines()[0].text, root + name + ".json: " + line);
    }
    content().Write("resources/Huge.json", R"({"gameObject": {"position": [0, -1e400, 0]}})");
    LogCapture cap;
    EXPECT_EQ(Resources::Load<GameObject>("Huge"), nullptr);
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_TRUE(cap.Lines()[0].text.starts_with(root + "Huge.json: malformed JSON: ")) << cap.Lines()[0].text;
    EXPECT_EQ(FindObjectsOfType<Linker>().size(), 0u);
}

TEST_F(ContentTest, InstantiateRemapsReferencesInsideTheCopy) {
    content().Write("resources/Pair.json", R"({"gameObject": {"name": "Pair",
        "components": [{"type": "Linker", "other": "Pair/Inner", "speed": 2}],
        "children": [{"name": "Inner"}]}})");
    GameObject* outside = GameObject::Create("Outside");
    auto* prefab = Resources::Load<GameObject>("Pair");
    ASSERT_NE(prefab, nullptr);
    EXPECT_TRUE(prefab->isTemplate());
    // Set on the template after loading, to an object outside its tree. That target has no
    // counterpart in the copy, so the copy must point to the same Linker, while 'other' must move
    // from the template's Inner to the copy's.
    prefab->GetComponent<Linker>()->peer = outside->AddComponent<Linker>();
    GameObject* copy = Instantiate(prefab, Vector3(0, 1, 0), Quaternion::identity);
    auto* l = copy->GetComponent<Linker>();
    EXPECT_EQ(copy->name(), "Pair(Clone)");
    EXPECT_EQ(l->other.get(), copy->transform()->Find("Inner")->gameObject());  // inside: remapped
    EXPECT_EQ(l->peer.get(), outside->GetComponent<Linker>());                  // outside: kept
    EXPECT_FLOAT_EQ(l->speed, 2);
    EXPECT_EQ(copy->transform()->position(), Vector3(0, 1, 0));
    EXPECT_EQ(FindObjectsOfType<Linker>().size(), 2u);  // the template is not a scene object
}

TEST_F(ContentTest, PrefabInstancesInScenesTakeOverrides) {
    content().Write("resources/Thing.json",
                    R"({"gameObject": {"name": "Thing", "components": [{"type": "Linker", "speed": 3}]}})");
    // A names the Linker type the prefab already has, so its entry changes that component, 3 to 9,
    // instead of adding a second. B changes only its name and keeps 3.
    WriteScene("S", R"({"prefab": "Thing", "name": "A", "components": [{"type": "Linker", "speed": 9}]},
                       {"prefab": "Thing", "name": "B"})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("S"));
    EXPECT_FLOAT_EQ(GameObject::Find("A")->GetComponent<Linker>()->speed, 9);
    EXPECT_FLOAT_EQ(GameObject::Find("B")->GetComponent<Linker>()->speed, 3);
    EXPECT_EQ(GameObject::Find("A")->GetComponents<Linker>().size(), 1u);
}

TEST_F(ContentTest, AssetRecordsAndLoadAllInNameOrder) {
    // Written with b before a, so the order expected below must come from the names and not from
    // the order of creation.
    content().Write("resources/Shop/b.json", R"({"asset": "Catalogue", "data": {"title": "second", "count": 2}})");
    content().Write("resources/Shop/a.json", R"({"asset": "Catalogue", "data": {"title": "first", "prefab": "P"}})");
    content().Write("resources/P.json", R"({"gameObject": {"name": "P"}})");
    content().Write("resources/Info.json", R"({"key": "value"})");
    auto all = Resources::LoadAll<Catalogue>("Shop");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->title, "first");
    EXPECT_EQ(all[0]->name(), "a");
    EXPECT_EQ(all[0]->prefab.get(), Resources::Load<GameObject>("P"));
    EXPECT_EQ(all[1]->count, 2);
    EXPECT_EQ(Resources::Load<Catalogue>("Shop/a"), all[0]);  // cached
    ASSERT_NE(Resources::Load<TextAsset>("Info"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Info")->text(), R"({"key": "value"})");
    EXPECT_EQ(Resources::Load<GameObject>("Missing"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("../scenes/x"), nullptr);
}

TEST_F(ContentTest, SceneSwitchKeepsPersistentObjects) {
    WriteScene("One", R"({"name": "Local"})");
    WriteScene("Two", R"({"name": "Other"})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    GameObject* keeper = GameObject::Create("Keeper");
    KeepAcrossLoads(keeper);
    // A Ref turns false when its object is destroyed, so it can still be asked after the switch,
    // when a raw pointer would dangle.
    Ref<GameObject> local = GameObject::Find("Local");
    SceneManager::LoadScene("Two");
    EXPECT_TRUE(local);  // the switch happens at the end of the frame
    Frames(1);
    EXPECT_FALSE(local);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(GameObject::Find("Other"), nullptr);
    EXPECT_EQ(keeper->scene(), rt().persistentScene());
}

TEST_F(ContentTest, AsyncLoadReportsDoneOnceActive) {
    WriteScene("Next", R"({"name": "N"})");
    auto op = SceneManager::LoadSceneAsync("Next");
    // Held before the first frame runs, so the load cannot become active early. Progress then
    // rests at 0.9 after three frames, and isDone waits for activation.
    op->allowSceneActivation = false;
    Frames(3);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->succeeded());
    EXPECT_NE(GameObject::Find("N"), nullptr);
}

TEST_F(ContentTest, AHeldAsyncLoadHoldsTheLoadsBehindIt) {
    WriteScene("A", R"({"name": "a"})");
    WriteScene("B", R"({"name": "b"})");
    auto op = SceneManager::LoadSceneAsync("A");
    op->allowSceneActivation = false;
    // B waits behind the held A, so five frames do not load it. After the release A becomes active
    // first and B then replaces it, which is why the last scene is B.
    SceneManager::LoadScene("B");
    Frames(5);
    EXPECT_EQ(GameObject::Find("b"), nullptr);
    op->allowSceneActivation = true;
    Frames(2);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "B");  // requested last, loaded last
}

TEST_F(ContentTest, ObjectsMadeBeforeTheFirstSceneJoinIt) {
    WriteScene("First", R"({"name": "F"})");
    // Made before any scene has been loaded. It must move into First rather than be destroyed like
    // the objects of a scene that is switched away.
    GameObject* early = GameObject::Create("Early");
    ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
    EXPECT_EQ(early->scene()->name(), "First");
    EXPECT_NE(GameObject::Find("Early"), nullptr);
}

TEST_F(ContentTest, EventListenersOfDestroyedOwnersAreNeverCalled) {
    Event<int> e;
    int plain = 0, owned = 0;
    GameObject* owner = GameObject::Create("Owner");
    e.AddListener([&](int v) { plain += v; });
    e.AddListener(owner, [&](int v) { owned += v; });
    e.Invoke(1);
    // Destroy takes effect at the end of the frame, hence the frame before the second Invoke. The
    // plain listener counts 1 + 1 = 2; the owned one stays at 1 and leaves the list.
    Object::Destroy(owner);
    Frames(1);
    e.Invoke(1);
    EXPECT_EQ(plain, 2);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(e.listenerCount(), 1);
}

TEST_F(ContentTest, StaticEventSubscriptionEndsWithItsToken) {
    int calls = 0;
    {
        // The subscription lasts as long as this object, which ends with the block. The second
        // notification passes the opposite value, so a count of 1 cannot come from a repeated
        // state being ignored.
        Subscription s = Application::focusChanged().Subscribe([&](bool) { ++calls; });
        rt().NotifyFocus(false);
    }
    rt().NotifyFocus(true);
    EXPECT_EQ(calls, 1);
}

// The hooks below are registered for the whole test program, not for one test, so they record only
// while this points to a list.
std::vector<std::string>* g_order = nullptr;
VORN_STARTUP_HOOK(AfterSceneLoad, 5, "test.after5", [] {
    if (g_order) g_order->push_back("after5");
})
VORN_STARTUP_HOOK(BeforeSceneLoad, 20, "test.before20", [] {
    if (g_order) g_order->push_back("before20");
})
VORN_STARTUP_HOOK(BeforeSceneLoad, 1, "test.before1", [] {
    if (g_order) g_order->push_back(std::string("before1:") + (SceneManager::GetActiveScene()->name()));
})

TEST_F(ContentTest, StartupHooksRunInPhaseAndOrder) {
    WriteScene("Boot", R"({"name": "B"})");
    std::vector<std::string> order;
    g_order = &order;
    ASSERT_TRUE(rt().Boot("Boot"));
    g_order = nullptr;
    // The phase decides first and the number only within a phase: 5 lies between 1 and 20, yet
    // after5 comes last. 'Untitled' shows that the first hook ran before Boot became the active
    // scene.
    EXPECT_EQ(order, (std::vector<std::string>{"before1:Untitled", "before20", "after5"}));
}

}  // namespace
}  // namespace vorn
