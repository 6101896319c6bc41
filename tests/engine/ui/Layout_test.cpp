// Layout groups, content size fitters and the layout queue, headless: a row with padding and
// spacing, a grid of cards with a column count, a fitter growing a scroll view's content, no
// rebuild when nothing changed, and content errors naming the file and JSON path.
#include <gtest/gtest.h>

#include "engine/core/ContentBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UIWorld.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Like a plain UI scene with one canvas, but the boxes carry no image, since most of these tests
// need sizes and not pointer hits.
class LayoutTest : public test::EngineTest {
protected:
    LayoutTest() {
        Canvas::SetScreenSize({1920, 1080});
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    RectTransform* Box(Transform* parent, const std::string& name, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        return rt;
    }
    // Left, top edges of a child in its parent's rectangle (y down from the top).
    Vector2 Inset(const RectTransform* child) {
        // Corner 1 is the top left one. World y points up, so the parent's top minus the child's
        // top gives a distance downwards.
        Vector3 c[4];
        child->GetWorldCorners(c);
        Vector3 p[4];
        child->parentRect()->GetWorldCorners(p);
        return Vector2(c[1].x - p[1].x, p[1].y - c[1].y);
    }
    GameObject* canvas;
};

struct RowCase {
    TextAnchor alignment;
    bool expand;
    std::vector<float> x;  // children's left edges
    float y;               // their top edge
};

class RowTest : public LayoutTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowTest, PlacesChildrenInsideThePaddingWithSpacing) {
    const RowCase& c = GetParam();
    RectTransform* row = Box(canvas->transform(), "Row", {600, 200});
    auto* g = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // Left, right, top, bottom, as the sums for the preferred size below show. Four different
    // values reveal any two sides that are swapped.
    g->padding = {10, 20, 30, 40};
    g->spacing = 15;
    g->childAlignment = c.alignment;
    // Without control over their size the children keep their 100 by 50, and the group only places
    // them.
    g->childControlWidth = g->childControlHeight = false;
    g->childForceExpandWidth = g->childForceExpandHeight = c.expand;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 3; ++i) kids.push_back(Box(row->transform(), "K" + std::to_string(i), {100, 50}));
    // Layout runs during the frame, so positions and sizes are read after it.
    Frames(1);
    for (int i = 0; i < 3; ++i) {
        // Centred, the first child starts at 10 + 240 / 2 = 130 and the next ones follow 100 + 15
        // further on. Expanded, each cell gains 240 / 3 = 80, so the first child sits 40 into its
        // cell at 50 and the others follow 195 apart.
        EXPECT_NEAR(Inset(kids[i]).x, c.x[i], 1e-3f) << i;
        EXPECT_NEAR(Inset(kids[i]).y, c.y, 1e-3f) << i;
        EXPECT_EQ(kids[i]->rect().size(), Vector2(100, 50));
    }
    // The preferred size comes from children, spacing and padding. It is the same for all cases,
    // whatever the row's real size or alignment.
    EXPECT_FLOAT_EQ(g->preferredWidth(), 10 + 20 + 3 * 100 + 2 * 15);
    EXPECT_FLOAT_EQ(g->preferredHeight(), 30 + 40 + 50);
}

// Inner width 570, children 330 wide: 240 to spare; inner height 130, children 50 high.
INSTANTIATE_TEST_SUITE_P(Alignments, RowTest,
                         ::testing::Values(RowCase{TextAnchor::UpperLeft, false, {10, 125, 240}, 30},
                                           RowCase{TextAnchor::MiddleCenter, false, {130, 245, 360}, 70},
                                           RowCase{TextAnchor::LowerRight, false, {250, 365, 480}, 110},
                                           // Expanded cells of 180 each, children centred in them.
                                           RowCase{TextAnchor::MiddleCenter, true, {50, 245, 440}, 70}));

TEST_F(LayoutTest, ControlledChildrenShareTheRowByTheirSizes) {
    RectTransform* row = Box(canvas->transform(), "Row", {500, 100});
    auto* g = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    g->spacing = 20;
    // With forced expansion off, spare width goes to the children that ask for it through a
    // flexible width.
    g->childForceExpandWidth = false;
    RectTransform* fixed = Box(row->transform(), "Fixed", {10, 10});
    auto* e = fixed->gameObject()->AddComponent<LayoutElement>();
    e->SetPreferredWidth(120);
    RectTransform* grow = Box(row->transform(), "Grow", {10, 10});
    grow->gameObject()->AddComponent<LayoutElement>()->SetFlexibleWidth(1);
    RectTransform* ignored = Box(row->transform(), "Ignored", {33, 33});
    ignored->gameObject()->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    Frames(1);
    EXPECT_FLOAT_EQ(fixed->rect().width, 120);
    // The growing child takes what the fixed one and a single gap leave: 360. If the ignored child
    // counted, a second gap would bring it down to 340.
    EXPECT_FLOAT_EQ(grow->rect().width, 500 - 120 - 20);
    EXPECT_FLOAT_EQ(fixed->rect().height, 100);  // controlled and expanded across
    // An ignored child keeps its own size even though the group controls the others.
    EXPECT_EQ(ignored->rect().size(), Vector2(33, 33));
}

struct GridCase {
    GridCorner corner;
    int columns;
    Vector2 fourth;  // inset of the fourth card
    float height;    // preferred height of the grid
};

class GridTest : public LayoutTest, public ::testing::WithParamInterface<GridCase> {};

// The pitch from card to card is the cell plus the gap, 200 + 10 across and 150 + 12 down. From
// the upper right corner the fourth card opens the second row in the last of three columns, at 20
// + 2 * 210 = 440. From the lower left it lands in the middle of three rows, which is the same
// height counted from either end.
TEST_P(GridTest, FillsRowsOfTheColumnCountFromItsCorner) {
    const GridCase& c = GetParam();
    RectTransform* grid = Box(canvas->transform(), "Grid", {700, 600});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->padding = {20, 20, 20, 20};
    g->cellSize = {200, 150};
    g->spacing = {10, 12};
    g->constraint = GridConstraint::FixedColumnCount;
    g->constraintCount = c.columns;
    g->startCorner = c.corner;
    std::vector<RectTransform*> cards;
    // Seven cards leave the last row part full: three columns need 3 rows and two columns need 4.
    // Their own size of 1 by 1 must be replaced by the cell size.
    for (int i = 0; i < 7; ++i) cards.push_back(Box(grid->transform(), "Card" + std::to_string(i), {1, 1}));
    Frames(1);
    EXPECT_EQ(cards[0]->rect().size(), Vector2(200, 150));
    EXPECT_NEAR(Inset(cards[3]).x, c.fourth.x, 1e-3f);
    EXPECT_NEAR(Inset(cards[3]).y, c.fourth.y, 1e-3f);
    EXPECT_FLOAT_EQ(g->preferredHeight(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Corners, GridTest,
                         ::testing::Values(
                             // 3 columns, 3 rows: the fourth card starts the second row.
                             GridCase{GridCorner::UpperLeft, 3, {20, 20 + 162}, 20 + 3 * 150 + 2 * 12 + 20},
                             GridCase{GridCorner::UpperRight, 3, {20 + 2 * 210, 20 + 162}, 514},
                             GridCase{GridCorner::LowerLeft, 3, {20, 20 + 162}, 514},
                             // 2 columns, 4 rows (the rows overflow the 600 high grid).
                             GridCase{GridCorner::UpperLeft, 2, {20 + 210, 20 + 162}, 20 + 4 * 150 + 3 * 12 + 20}));

TEST_F(LayoutTest, AFitterGrowsAScrollViewsContentAsCardsArrive) {
    RectTransform* view = Box(canvas->transform(), "View", {400, 300});
    view->gameObject()->AddComponent<Image>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->vertical = true;
    RectTransform* content = Box(view->transform(), "Content", {0, 0});
    // Stretched across the view's top edge, the content takes its width of 400 from the anchors.
    // The fitter below sets only the height.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    scroll->content = content;
    auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->padding = {0, 0, 10, 10};
    column->spacing = 8;
    // The cards should take their preferred height and not be stretched to fill the column.
    column->childForceExpandHeight = false;
    auto* fit = content->gameObject()->AddComponent<ContentSizeFitter>();
    fit->verticalFit = FitMode::PreferredSize;
    auto card = [&](int i) {
        RectTransform* c = Box(content->transform(), "Card" + std::to_string(i), {10, 10});
        c->gameObject()->AddComponent<LayoutElement>()->SetPreferredHeight(100);
        return c;
    };
    for (int i = 0; i < 2; ++i) card(i);
    Frames(1);
    EXPECT_FLOAT_EQ(content->rect().height, 10 + 2 * 100 + 8 + 10);
    for (int i = 2; i < 5; ++i) card(i);
    Frames(1);
    // Cards added later must trigger a new layout by themselves: five cards of 100, four gaps of 8
    // and 20 of padding make 552.
    EXPECT_FLOAT_EQ(content->rect().height, 10 + 5 * 100 + 4 * 8 + 10);
    EXPECT_FLOAT_EQ(content->rect().width, 400);
    // The content is now 552 high in a 300 high view, so there are 252 to scroll and the bottom is
    // a real position.
    scroll->SetVerticalNormalizedPosition(0);  // the bottom in view
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
    // A card switched off gives its room back.
    content->transform()->GetChild(0)->gameObject()->SetActive(false);
    // One card and one gap go: 552 - 100 - 8 = 444.
    Frames(1);
    EXPECT_FLOAT_EQ(content->rect().height, 10 + 4 * 100 + 3 * 8 + 10);
}

TEST_F(LayoutTest, TextGrowsItsFitterAndWrapsInsideItsRow) {
    RectTransform* label = Box(canvas->transform(), "Label", {300, 10});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->horizontalOverflow = HorizontalWrapMode::Wrap;
    text->fontSize = 32;
    // Only the height is fitted. The width stays at 300 and is what the text wraps against.
    label->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    text->text = "short";
    Frames(1);
    // The height of a single line, used as the unit below so the test need not know the font's
    // exact line height.
    const float one = label->rect().height;
    EXPECT_GT(one, 30);
    text->text = "Run from checkpoint to checkpoint and keep away from the monsters.";
    Frames(1);
    // The long text wraps into five lines in 300 units. Changing the text alone has to be enough
    // to have the fitter run again.
    EXPECT_NEAR(label->rect().height, 5 * one, 1e-3f);
    EXPECT_EQ(label->rect().width, 300);
}

TEST_F(LayoutTest, NothingIsRebuiltWhileNothingChanges) {
    RectTransform* row = Box(canvas->transform(), "Row", {600, 100});
    row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    RectTransform* a = Box(row->transform(), "A", {50, 50});
    Box(row->transform(), "B", {50, 50});
    auto* label = Box(canvas->transform(), "Free", {200, 50})->gameObject()->AddComponent<Text>();
    // Lets the first layout settle, so the counter is read when nothing is waiting to be rebuilt.
    Frames(2);
    UIWorld& w = UIWorld::Get();
    const long before = w.layoutRebuilds();
    Frames(10);
    EXPECT_EQ(w.layoutRebuilds(), before);
    label->text = "a label outside any layout";  // nothing reads its size
    Frames(1);
    EXPECT_EQ(w.layoutRebuilds(), before);
    a->transform()->SetAsLastSibling();  // the row's order changed
    Frames(1);
    // One change to the order costs one rebuild, not one per child.
    EXPECT_EQ(w.layoutRebuilds(), before + 1);
    // B is now the first child, so it must lie to the left of A.
    EXPECT_LT(Inset(row->transform()->GetChild(0)->GetComponent<RectTransform>()).x, Inset(a).x);
}

// The component is a JSON fragment that gets spliced into a small scene, and the path is where the
// error must point.
struct BadContent {
    const char* component;
    const char* path;  // JSON path named by the error
};

class BadLayoutContent : public LayoutTest, public ::testing::WithParamInterface<BadContent> {};

TEST_P(BadLayoutContent, NamesTheFileAndThePath) {
    const BadContent& c = GetParam();
    // The RectTransform comes first in the list, so the component under test has index 1 in the
    // expected paths.
    const Json doc = Json::parse(std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"name": "Row", "components": [{"type": "RectTransform"}, )") + c.component + "]}]}]}");
    try {
        ContentBuilder::BuildScene(doc, "scenes/Bad.json", SceneManager::GetActiveScene());
        // A scene that builds without an error is a failure too. Without this line the test would
        // pass when nothing is thrown.
        FAIL() << "built";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("Bad.json"), std::string::npos) << e.what();
        EXPECT_EQ(e.jsonPath(), c.path) << e.what();
    }
}

// How deep the path goes depends on the fault. One bad number in a grid's spacing pair names the
// whole pair, a bad padding names the side, and a minimum text size above the maximum names the
// minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayoutContent,
    ::testing::Values(BadContent{R"({"type": "HorizontalLayoutGroup", "spacing": -4})", "/objects/0/children/0/components/1/spacing"},
                      BadContent{R"({"type": "GridLayoutGroup", "spacing": [8, -1]})", "/objects/0/children/0/components/1/spacing"},
                      BadContent{R"({"type": "Text", "resizeTextForBestFit": true, "resizeTextMinSize": 50, "resizeTextMaxSize": 20})",
                                 "/objects/0/children/0/components/1/resizeTextMinSize"},
                      BadContent{R"({"type": "VerticalLayoutGroup", "padding": {"left": -2}})",
                                 "/objects/0/children/0/components/1/padding/left"}));

TEST_F(LayoutTest, ALayoutGroupWithoutARectTransformIsAContentError) {
    const Json doc = Json::parse(R"({"objects": [{"name": "Loose", "components": [{"type": "VerticalLayoutGroup"}]}]})");
    try {
        ContentBuilder::BuildScene(doc, "scenes/NoRect.json", SceneManager::GetActiveScene());
        FAIL() << "built";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("NoRect.json"), std::string::npos);
        // No single field is at fault, so the path stops at the component and the message names
        // the type that is lacking.
        EXPECT_EQ(e.jsonPath(), "/objects/0/components/0");
        EXPECT_NE(std::string(e.what()).find("RectTransform"), std::string::npos) << e.what();
    }
    // A build that fails must not leave its objects behind in the active scene.
    EXPECT_EQ(GameObject::Find("Loose"), nullptr);
}

}  // namespace
}  // namespace vorn
