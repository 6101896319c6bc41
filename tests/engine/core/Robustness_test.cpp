// Hooks that change the world under the engine's feet: destroying themselves, loading scenes,
// making objects while their scene unloads, moving children out of a dying parent.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Destroys its object at once, in the middle of the deactivation that called the hook.
class SelfKill : public Script {
public:
    void OnDisable() override { Object::DestroyImmediate(gameObject()); }
};

class Tally : public Script {
public:
    // Static, so the count outlives the objects that raise it. It also carries over between tests
    // and has to be reset before use.
    static inline int disables = 0;
    void OnDisable() override { ++disables; }
};

class LoadsMenu : public Script {
public:
    void Awake() override { SceneManager::LoadSceneNow("Menu"); }
};
VORN_COMPONENT(LoadsMenu)

class MakesOrphan : public Script {
public:
    // Called while the scene is being unloaded, so the new object appears in a scene that is
    // already on its way out.
    void OnDestroy() override { GameObject::Create("orphan"); }
};
VORN_COMPONENT(MakesOrphan)

class MovesChildOut : public Script {
public:
    Ref<Transform> child;
    // Runs while the parent is being destroyed and makes the child a root, out of the reach of a
    // walk over the parent's children. The check skips a child that is unset or already gone.
    void OnDisable() override {
        if (child) child->SetParent(nullptr);
    }
};

class RobustnessTest : public test::EngineTest {
protected:
    // Writes a scene file into the test's content folder. The objects text is one or more JSON
    // objects separated by commas and is pasted in as it stands.
    void Scene(const std::string& name, const std::string& objects) {
        content().Write("scenes/" + name + ".json", "{\"objects\": [" + objects + "]}");
    }
};

TEST_F(RobustnessTest, ScenesLoadedBackAndForthLeaveOnlyTheLastOnesObjects) {
    Scene("A", R"({"name": "fromA"})");
    Scene("B", R"({"name": "fromB"})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("A"));
    ASSERT_TRUE(SceneManager::LoadSceneNow("B"));
    ASSERT_TRUE(SceneManager::LoadSceneNow("A"));
    EXPECT_EQ(GameObject::Find("fromB"), nullptr);
    EXPECT_NE(GameObject::Find("fromA"), nullptr);
    ASSERT_TRUE(SceneManager::LoadSceneNow("B"));
    EXPECT_EQ(GameObject::Find("fromA"), nullptr);
}

TEST_F(RobustnessTest, DestroyingItselfWhileBeingDeactivated) {
    Tally::disables = 0;
    GameObject* go = GameObject::Create("Doomed");
    go->AddComponent<SelfKill>();
    go->AddComponent<Tally>();
    GameObject::Create("Child", go->transform())->AddComponent<Tally>();
    Ref<GameObject> ref = go;
    // SelfKill was added first, so the Tally beside it and the one on the child are still waiting
    // for their OnDisable when the object dies.
    go->SetActive(false);
    EXPECT_FALSE(ref);
    // Runs the engine's lists once more with the object gone.
    Frames(1);
}

TEST_F(RobustnessTest, LoadingASceneFromAnAwakeDuringActivation) {
    Scene("Boot", R"({"name": "x", "components": [{"type": "LoadsMenu"}]}, {"name": "y"}, {"name": "z"})");
    Scene("Menu", R"({"name": "menu"})");
    // "x" comes first, and its Awake loads Menu while "y" and "z" are still waiting to be
    // activated. The outer call must notice that its scene has been replaced, leave the rest alone
    // and still report success.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Boot"));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
    EXPECT_NE(GameObject::Find("menu"), nullptr);
    EXPECT_EQ(GameObject::Find("y"), nullptr);
    Frames(2);
}

TEST_F(RobustnessTest, ObjectsMadeWhileTheirSceneUnloadsGoWithIt) {
    Scene("A", R"({"name": "a", "components": [{"type": "MakesOrphan"}]})");
    Scene("B", R"({"name": "b"})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("A"));
    // Unloading A runs OnDestroy, which creates the orphan. It must go with A and not end up in B.
    ASSERT_TRUE(SceneManager::LoadSceneNow("B"));
    EXPECT_EQ(GameObject::Find("orphan"), nullptr);
    ASSERT_TRUE(SceneManager::LoadSceneNow("A"));
    // Looks at the runtime's own list rather than using Find, so an object left behind in an
    // unloaded scene would show up under any name.
    for (const auto& go : rt().allObjects()) EXPECT_TRUE(go->scene()->isLoaded()) << go->name();
}

TEST_F(RobustnessTest, ChildMovedOutOfADyingParentIsReleasedToo) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    parent->AddComponent<MovesChildOut>()->child = child->transform();
    Ref<GameObject> c = child;
    Object::Destroy(parent);
    Frames(1);
    // The child was under the parent when the destruction began, so it goes too, although it was a
    // root by then.
    EXPECT_FALSE(c);
}

TEST_F(RobustnessTest, DelayedDestroyKeepsTheObjectFindableUntilItGoes) {
    GameObject* go = GameObject::Create("Later");
    Object::Destroy(go, 1.0f);
    EXPECT_EQ(GameObject::Find("Later"), go);
    // Seventy frames are 1.17 s, past the delay of one second.
    Frames(70);
    EXPECT_EQ(GameObject::Find("Later"), nullptr);
}

class Counts : public Script {
public:
    int small = 0;
    static void Reflect(Reflector& r) { r.Field("small", &Counts::small); }
};
VORN_COMPONENT(Counts)

TEST_F(RobustnessTest, IntegersOutOfRangeAreContentErrors) {
    // The first value is 2^32 + 1, which would wrap to 1 in 32 bits; the second lies below
    // -2147483648, the third is far too large and the last has a fraction. None may be cut to fit:
    // the load fails and the message gives the path to the field.
    for (const char* v : {"4294967297", "-3000000000", "1e12", "2.5"}) {
        Scene("N", std::string(R"({"components": [{"type": "Counts", "small": )") + v + "}]}");
        LogCapture cap;
        EXPECT_FALSE(SceneManager::LoadSceneNow("N")) << v;
        EXPECT_TRUE(cap.Contains("/objects/0/components/0/small")) << v;
    }
    // Written with a decimal point but whole in value, so it is accepted.
    Scene("N", R"({"components": [{"type": "Counts", "small": 3.0}]})");
    EXPECT_TRUE(SceneManager::LoadSceneNow("N"));
}

}  // namespace
}  // namespace vorn
