// Kept scene component lists answer what a fresh walk of the scene's roots would, through every
// kind of change a course sees.
#include "app/driver/SceneComponents.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Script.h"
#include "support/EngineFixture.h"

namespace vorn {

// An empty script, registered as a component so the tests can put it on objects; only which
// objects carry it matters.
class KeptProbe : public Script {};
VORN_COMPONENT(KeptProbe)

namespace {

// The answer the kept list is held to: it asks the scene's roots anew on each call, in their
// order, and keeps nothing between calls.
std::vector<KeptProbe*> FreshWalk() {
    std::vector<KeptProbe*> out;
    for (GameObject* root : Runtime::Current().activeScene()->GetRootGameObjects())
        for (KeptProbe* p : root->GetComponentsInChildren<KeptProbe>()) out.push_back(p);
    return out;
}

class SceneComponentsTest : public test::EngineTest {
protected:
    SceneComponentsTest() { rt().Boot(); }
};

TEST_F(SceneComponentsTest, FollowsEveryChangeOfTheScene) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* a1 = GameObject::Create("A1", a->transform());
    GameObject* b1 = GameObject::Create("B1", b->transform());
    a->AddComponent<KeptProbe>();
    a1->AddComponent<KeptProbe>();
    b1->AddComponent<KeptProbe>();
    // Made once, when three probes exist, and used through all the steps below, so a change it
    // misses shows as a stale list.
    autoplaysteer::SceneComponents<KeptProbe> kept;
    ASSERT_EQ(kept.Active().size(), 3u);

    // The steps run in order and build on one another: A1 moves under B1 before A is destroyed, so
    // it outlives its old parent and can be destroyed by itself in the next step.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"nothing changed", [] {}},
        {"parent switched off", [&] { a->SetActive(false); }},
        {"parent back on", [&] { a->SetActive(true); }},
        {"child switched off", [&] { b1->SetActive(false); }},
        {"child back on", [&] { b1->SetActive(true); }},
        {"component added", [&] { b->AddComponent<KeptProbe>(); }},
        {"child moved to the other root", [&] { a1->transform()->SetParent(b1->transform()); }},
        {"new root with a probe", [&] { GameObject::Create("C")->AddComponent<KeptProbe>(); }},
        {"root destroyed, a frame later",
         [&] {
             Object::Destroy(a);
             Frames(1);
         }},
        {"child destroyed, a frame later",
         [&] {
             Object::Destroy(a1);
             Frames(1);
         }},
        {"child made a root", [&] { b1->transform()->SetParent(nullptr); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        // Whole vectors are compared, so the order of the probes counts as well as which ones are
        // listed.
        EXPECT_EQ(kept.Active(), FreshWalk()) << name;
    }
}

TEST_F(SceneComponentsTest, ByRootNamesEachComponentsRoot) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject::Create("B1", b->transform())->AddComponent<KeptProbe>();
    a->AddComponent<KeptProbe>();
    autoplaysteer::SceneComponents<KeptProbe> kept;
    const auto& roots = Runtime::Current().activeScene()->GetRootGameObjects();
    // The first half of a pair is an index into the scene's root list. A's probe sits on the root
    // itself, so this also relies on IsChildOf holding for a transform and itself.
    for (const auto& [root, probe] : kept.ActiveByRoot())
        EXPECT_TRUE(probe->transform()->IsChildOf(roots[root]->transform()));
    // Without the count, an empty list would pass the loop above unchecked.
    EXPECT_EQ(kept.ActiveByRoot().size(), 2u);
}

}  // namespace
}  // namespace vorn
