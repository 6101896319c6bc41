// Nested canvases as layers: drawing and pointer order by sortingOrder, across roots.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIWorld.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class NestedCanvasTest : public test::EngineTest {
protected:
    NestedCanvasTest() { Canvas::SetScreenSize({1920, 1080}); }
    Canvas* MakeCanvas(const std::string& name, Transform* parent, int order) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
        go->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    GameObject* Square(const std::string& name, Transform* parent) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<RectTransform>()->SetSizeDelta({200, 200});
        go->AddComponent<Image>();
        return go;
    }
};

struct HitCase {
    int rootOrder, nestedOrder, otherRootOrder;
    const char* top;  // which square takes a pointer at the centre
    std::vector<std::string> drawOrder;
};

class NestedHits : public NestedCanvasTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(NestedHits, TheHighestSortingOrderTakesThePointer) {
    const HitCase& c = GetParam();
    Canvas* root = MakeCanvas("Root", nullptr, c.rootOrder);
    Square("RootSquare", root->transform());
    Canvas* nested = MakeCanvas("Nested", root->transform(), c.nestedOrder);
    Square("NestedSquare", nested->transform());
    // A later sibling of the nested canvas, drawn with its parent canvas.
    Square("AfterNested", root->transform());
    Canvas* other = MakeCanvas("Other", nullptr, c.otherRootOrder);
    Square("OtherSquare", other->transform());
    Frames(1);
    ASSERT_NE(EventSystem::RaycastTop({960, 540}), nullptr);
    EXPECT_EQ(EventSystem::RaycastTop({960, 540})->name(), c.top);
    std::vector<std::string> order;
    for (Canvas* cv : UIWorld::Get().CanvasesInDrawOrder()) order.push_back(cv->name());
    EXPECT_EQ(order, c.drawOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, NestedHits,
    ::testing::Values(
        // At equal orders a nested canvas is a layer above the canvas it is in.
        HitCase{0, 0, -1, "NestedSquare", {"Other", "Root", "Nested"}},
        // Below its parent's own order it draws under the parent's squares.
        HitCase{5, 1, 0, "AfterNested", {"Other", "Nested", "Root"}},
        // Above another root canvas although its own root is below it.
        HitCase{0, 10, 5, "NestedSquare", {"Root", "Other", "Nested"}},
        HitCase{0, 3, 5, "OtherSquare", {"Root", "Nested", "Other"}}));

TEST_F(NestedCanvasTest, ASwitchedOffNestedCanvasTakesNoPointers) {
    Canvas* root = MakeCanvas("Root", nullptr, 0);
    Square("RootSquare", root->transform());
    Canvas* nested = MakeCanvas("Nested", root->transform(), 1);
    Square("NestedSquare", nested->transform());
    EXPECT_EQ(EventSystem::RaycastTop({960, 540})->name(), "NestedSquare");
    nested->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::RaycastTop({960, 540})->name(), "RootSquare");
}

}  // namespace
}  // namespace vorn
