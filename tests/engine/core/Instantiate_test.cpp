// Instantiate of a component: the copy's counterpart of that very component.
#include "engine/core/Instantiate.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Checks that Instantiate, given a component, copies its whole game object and returns the copy of
// that same component. Marked carries a reflected text by which copies are told apart. Uncopyable
// has its factory removed by the fixture, so a copy holds fewer components than its source and an
// index into the list no longer matches.
class Marked : public Script {
public:
    std::string mark;
    static void Reflect(Reflector& r) {
        Script::Reflect(r);
        r.Field("mark", &Marked::mark);
    }
};
VORN_COMPONENT(Marked)

// Stands for a component type that cannot be copied (no factory), so the copy lacks it.
class Uncopyable : public Script {};

class InstantiateTest : public test::EngineTest {
protected:
    InstantiateTest() { TypeOf<Uncopyable>().factory = nullptr; }
    Marked* Add(GameObject* go, const char* mark) {
        auto* m = go->AddComponent<Marked>();
        m->mark = mark;
        return m;
    }
};

TEST_F(InstantiateTest, ComponentCopyIsTheCounterpartEvenWhenAnEarlierOneWasNotCopied) {
    GameObject* src = GameObject::Create("Src");
    src->AddComponent<Uncopyable>();
    Marked* first = Add(src, "first");
    Marked* second = Add(src, "second");
    LogCapture cap;
    // The source holds Uncopyable, first, second and the copy only first, second: matching by
    // position would return second for first and nothing for second.
    for (Marked* original : {first, second}) {
        Marked* copy = Instantiate(original, Vector3(1, 2, 3), Quaternion::identity);
        ASSERT_NE(copy, nullptr) << original->mark;
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->mark, original->mark);
        EXPECT_EQ(copy->gameObject()->name(), "Src(Clone)");
        EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
    }
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "it has no factory"));
}

TEST_F(InstantiateTest, ComponentThatCouldNotBeCopiedGivesNull) {
    GameObject* src = GameObject::Create("Src");
    auto* lost = src->AddComponent<Uncopyable>();
    Add(src, "kept");
    LogCapture cap;
    EXPECT_EQ(Instantiate(lost), nullptr);
    // The missing component does not stop the copy: its sibling arrives with its text.
    EXPECT_EQ(Instantiate(src->transform())->gameObject()->GetComponent<Marked>()->mark, "kept");
}

}  // namespace
}  // namespace vorn
