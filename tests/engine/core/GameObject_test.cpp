// Component lookups by type: the first match in component order, through base classes and
// interfaces, never a destroyed component; the answers stay those of dynamic_cast when they are
// served from the per-type table.
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Instantiate.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Interfaces that are not components, placed before and after the component base, so the
// interface sits at a negative and at a positive offset from the Component.
struct IHit {
    virtual ~IHit() = default;
    virtual std::string Hit() const = 0;
    int hitPad[5] = {};
};
struct IGlow {
    virtual ~IGlow() = default;
    virtual int Glow() const = 0;
};

class Base : public Script {};
class Mid : public Base {};
class Leaf final : public Mid, public IGlow {
public:
    int Glow() const override { return 7; }
};
// Answers for Base and IHit but not for Mid. The interface is listed first here and last in
// HitSecond, and the two return different texts, so a pointer adjusted by the wrong offset can
// show up when Hit is called.
class HitFirst final : public IHit, public Base {
public:
    std::string Hit() const override { return "first"; }
};
class HitSecond final : public Script, public IHit {
public:
    std::string Hit() const override { return "second"; }
};
class Other final : public Script {};

class GameObjectLookupTest : public test::EngineTest {};

// The reference the lookups are measured against: walks components() in order and returns the
// first that casts to T, or null. It never goes through the table, so a wrong table entry cannot
// spoil both sides of a comparison.
template <class T>
T* ByDynamicCast(const GameObject* go) {
    for (const auto& c : go->components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// Every type asked for on objects with the components in several orders, twice each (the second
// answer comes from the table), against a plain dynamic_cast walk.
TEST_F(GameObjectLookupTest, AnswersAreThoseOfDynamicCastInComponentOrder) {
    struct Case {
        const char* name;
        std::vector<int> kinds;  // 0 Base, 1 Mid, 2 Leaf, 3 HitFirst, 4 HitSecond, 5 Other
    };
    // In 'mixed' the order is Other, HitFirst, Mid, HitSecond, Leaf, Base: a lookup of Base is
    // answered by HitFirst, since Other does not derive from it, Mid by the Mid, IHit by HitFirst
    // and IGlow by Leaf.
    const std::vector<Case> cases = {
        {"none", {}},
        {"leaf before base", {2, 0}},
        {"base before leaf", {0, 2}},
        {"mid then leaf", {1, 2}},
        {"interfaces both ways", {4, 3}},
        {"mixed", {5, 3, 1, 4, 2, 0}},
        {"two of a kind", {2, 2}},
    };
    // The second round builds new objects from the same types, so what was remembered in the first
    // has to hold for a type and not for one object.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            GameObject* go = GameObject::Create(c.name);
            for (int k : c.kinds) {
                switch (k) {
                    case 0: go->AddComponent<Base>(); break;
                    case 1: go->AddComponent<Mid>(); break;
                    case 2: go->AddComponent<Leaf>(); break;
                    case 3: go->AddComponent<HitFirst>(); break;
                    case 4: go->AddComponent<HitSecond>(); break;
                    default: go->AddComponent<Other>(); break;
                }
            }
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            EXPECT_EQ(go->GetComponent<Base>(), ByDynamicCast<Base>(go));
            EXPECT_EQ(go->GetComponent<Mid>(), ByDynamicCast<Mid>(go));
            EXPECT_EQ(go->GetComponent<Leaf>(), ByDynamicCast<Leaf>(go));
            EXPECT_EQ(go->GetComponent<Script>(), ByDynamicCast<Script>(go));
            EXPECT_EQ(go->GetComponent<Behaviour>(), ByDynamicCast<Behaviour>(go));
            EXPECT_EQ(go->GetComponent<Other>(), ByDynamicCast<Other>(go));
            EXPECT_EQ(go->GetComponent<IGlow>(), ByDynamicCast<IGlow>(go));
            EXPECT_EQ(go->GetComponent<const IHit>(), ByDynamicCast<const IHit>(go));
            // Transform is a component too and comes before the added ones, so it answers for
            // Component even in the case 'none'.
            EXPECT_EQ(go->GetComponent<Component>(), go->transform());
            EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
            if (auto* hit = go->GetComponent<IHit>()) EXPECT_EQ(hit->Hit(), ByDynamicCast<IHit>(go)->Hit());
            if (auto* glow = go->GetComponent<IGlow>()) EXPECT_EQ(glow->Glow(), 7);
            std::vector<IHit*> all;
            for (const auto& comp : go->components())
                if (auto* h = dynamic_cast<IHit*>(comp.get())) all.push_back(h);
            EXPECT_EQ(go->GetComponents<IHit>(), all);
        }
    }
}

TEST_F(GameObjectLookupTest, DestroyedComponentIsNotFound) {
    GameObject* go = GameObject::Create("Go");
    Leaf* leaf = go->AddComponent<Leaf>();
    Mid* mid = go->AddComponent<Mid>();
    // Both components are Mids; leaf was added first and wins. Asking now also means the lookup
    // after the destruction repeats a question whose earlier answer is gone.
    ASSERT_EQ(go->GetComponent<Mid>(), leaf);
    Object::DestroyImmediate(leaf);
    EXPECT_EQ(go->GetComponent<Mid>(), mid);
    EXPECT_EQ(go->GetComponent<Leaf>(), nullptr);
    EXPECT_EQ(go->GetComponent<IGlow>(), nullptr);
    // Destroy acts at the end of the frame, unlike DestroyImmediate above, so one frame has to
    // pass before the lookup.
    Object::Destroy(mid);
    Frames(1);
    EXPECT_EQ(go->GetComponent<Base>(), nullptr);
}

TEST_F(GameObjectLookupTest, ChildrenParentsAndSceneSearchesUseTheSameAnswers) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root->transform());
    GameObject* grandchild = GameObject::Create("Grandchild", child->transform());
    auto* hit = child->AddComponent<HitSecond>();
    auto* leaf = grandchild->AddComponent<Leaf>();
    root->AddComponent<Other>();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(root->GetComponentInChildren<IHit>(), hit);
        EXPECT_EQ(root->GetComponentInChildren<IGlow>(), leaf);
        EXPECT_EQ(leaf->GetComponentInParent<IHit>(), hit);
        EXPECT_EQ(leaf->GetComponentInParent<Other>(), root->GetComponent<Other>());
        // One Script on each of the three objects: Other, HitSecond and Leaf. Transforms are not
        // counted.
        EXPECT_EQ(root->GetComponentsInChildren<Script>().size(), 3u);
        EXPECT_EQ(FindObjectOfType<IGlow>(), leaf);
        EXPECT_EQ(FindObjectsOfType<IHit>(), std::vector<IHit*>{hit});
    }
    // Only the child is switched off, yet leaf on the grandchild is skipped too, because a
    // parent's state covers its subtree. Passing true includes inactive objects.
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<IGlow>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<IGlow>(true), leaf);
}

// The table is per asked-for type and bounded: many distinct component types asked for the same
// interface (more than the table holds) still get dynamic_cast's answers.
template <int N>
class Many final : public Script, public IGlow {
public:
    int Glow() const override { return N; }
};
// Lacks the interface, so the test also asks about types whose right answer is null.
template <int N>
class ManyPlain final : public Script {};

// Folds over the comma operator, adding the Many types in the order of N and then the ManyPlain
// types: with N from 0 to 99 that makes 200 different types on one object.
template <int... N>
void AddMany(GameObject* go, std::integer_sequence<int, N...>) {
    (go->AddComponent<Many<N>>(), ...);
    (go->AddComponent<ManyPlain<N>>(), ...);
}

TEST_F(GameObjectLookupTest, MoreTypesThanTheTableHoldsStillAnswerRight) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 2; ++i) {
        GameObject* go = GameObject::Create("Many");
        AddMany(go, std::make_integer_sequence<int, 100>());
        objects.push_back(go);
    }
    // The first object asks about more types than the table holds; the second asks about the same
    // types again, whether their answers were kept or not.
    for (GameObject* go : objects) {
        int sum = 0;
        for (const auto& c : go->components()) {
            IGlow* byCast = dynamic_cast<IGlow*>(c.get());
            IGlow* byTable = detail::ComponentAs<IGlow>(c.get());
            ASSERT_EQ(byTable, byCast) << c->type().name;
            if (byTable) sum += byTable->Glow();
        }
        // Each Many counts once with its own N: 0 + 1 + ... + 99 = 4950. A single missed one other
        // than N = 0 would change the sum.
        EXPECT_EQ(sum, 99 * 100 / 2);
        EXPECT_EQ(go->GetComponents<IGlow>().size(), 100u);
    }
}

}  // namespace
}  // namespace vorn
