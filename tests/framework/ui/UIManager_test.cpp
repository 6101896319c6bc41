/*
 * Checks the panel manager from template loading through showing, fading, hiding, stacking and
 * look-up by type or name, then the canvas scaler, the progress label and two UI helpers. The
 * panel fixture writes its templates and the list naming them into the test content, and
 * UIManager::OnInit() turns them into hidden panels under one root. The tests reach these through
 * the manager's static calls and compare object state, sibling order and captured log lines. The
 * content and the log capture must be in place before OnInit() runs.
 */
#include "framework/ui/UIManager.h"

#include <gtest/gtest.h>

#include "framework/core/TickUpdateManager.h"
#include "framework/ui/UIProgress.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class AlphaPanel : public BaseUI {
public:
    // Counts the calls of the two hooks: one Init when the panel is made, and one SetInfo for a
    // show.
    int infos = 0, inits = 0;
    void SetInfo() override { ++infos; }
    void Init() override { ++inits; }
};
VORN_COMPONENT(AlphaPanel)

class BetaPanel : public BaseUI {};
VORN_COMPONENT(BetaPanel)

class OrphanPanel : public BaseUI {};
// Registered as a component but carried by no template, so look-ups of this type have to fail.
VORN_COMPONENT(OrphanPanel)

class PanelTest : public test::EngineTest {
protected:
    PanelTest() {
        Canvas::SetScreenSize({1920, 1080});
        // The two %s take the object name and the panel type. Anchors from 0 to 1 with no size
        // delta stretch each panel over the whole root.
        const char* panel = R"({"gameObject": {"name": "%s", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "CanvasGroup"}, {"type": "Image"}, {"type": "%s"}]}})";
        char buf[512];
        std::snprintf(buf, sizeof buf, panel, "Alpha", "AlphaPanel");
        content().Write("resources/Panels/Alpha.json", buf);
        std::snprintf(buf, sizeof buf, panel, "Beta", "BetaPanel");
        content().Write("resources/Panels/Beta.json", buf);
        // A second object with the BetaPanel type, which sets up the duplicate that the manager
        // has to refuse.
        std::snprintf(buf, sizeof buf, panel, "Beta2", "BetaPanel");
        content().Write("resources/Panels/Beta2.json", buf);
        content().Write("resources/PanelConfig.json",
                        R"({"asset": "PanelConfig", "data": {"Panels": ["Panels/Alpha", "Panels/Beta", "Panels/Beta2"]}})");
        TickUpdateManager::Init();
        // Started before OnInit() so that the lines logged during loading are caught, and kept in
        // a member so that the tests can still read them.
        cap = std::make_unique<LogCapture>();
        UIManager::OnInit();
    }
    std::unique_ptr<LogCapture> cap;
};

TEST_F(PanelTest, EveryConfiguredPanelExistsHiddenUnderThePersistentRoot) {
    ASSERT_TRUE(UIManager::UIRoot);
    EXPECT_EQ(UIManager::UIRoot->name(), "UI ROOT");
    EXPECT_EQ(UIManager::UIRoot->scene(), rt().persistentScene());
    EXPECT_EQ(UIManager::Canvas->sortingOrder, 10);
    EXPECT_EQ(UIManager::canvasScaler->referenceResolution, Vector2(1920, 1080));
    auto* alpha = UIManager::Panel<AlphaPanel>();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->gameObject()->name(), "Alpha");
    EXPECT_FALSE(alpha->gameObject()->activeSelf());
    EXPECT_EQ(alpha->inits, 1);
    EXPECT_EQ(alpha->transform()->parent(), UIManager::UIRoot->transform());
    // The second template of a type is refused and the first kept.
    EXPECT_TRUE(cap->Contains(LogLevel::Error, "second template of BetaPanel ('Beta2')"));
    EXPECT_EQ(UIManager::Panel<BetaPanel>()->gameObject()->name(), "Beta");
    EXPECT_TRUE(cap->Contains("[VORN] |Panels| Initialized!"));
}

TEST_F(PanelTest, ShowAtOnceOrFadingOnUnscaledTime) {
    Time::SetTimeScale(0.1f);  // slow motion does not slow the fade
    // A duration of 0 needs no frame: alpha and raycasts are checked straight after the call.
    auto* alpha = UIManager::ShowPanel<AlphaPanel>(0);
    EXPECT_FLOAT_EQ(alpha->Group->alpha, 1);
    EXPECT_TRUE(alpha->Group->blocksRaycasts);
    EXPECT_EQ(alpha->infos, 1);
    alpha->OnHide();
    auto* beta = UIManager::ShowPanel<BetaPanel>(1.0f);
    // Cleared by hand, so that the true seen at the end can come from nothing but the finished
    // fade.
    beta->Group->blocksRaycasts = false;
    // 30 frames of 1/60 s are half of the one-second fade, hence alpha 0.5. On scaled time it
    // would be near 0.05.
    Frames(30);
    EXPECT_NEAR(beta->Group->alpha, 0.5f, 0.03f);
    EXPECT_FALSE(beta->Group->blocksRaycasts);  // clickable only at the end
    // 62 frames in all, just past the 60 that the fade needs.
    Frames(32);
    EXPECT_FLOAT_EQ(beta->Group->alpha, 1);
    EXPECT_TRUE(beta->Group->blocksRaycasts);
}

TEST_F(PanelTest, HideTakesATenthOfASecondOrNothingWhenInactive) {
    auto* alpha = UIManager::ShowPanel<AlphaPanel>(0);
    alpha->Hide();
    // A tenth of a second is six frames: after three the panel is still active, after seven it is
    // gone.
    Frames(3);
    EXPECT_TRUE(alpha->gameObject()->activeSelf());
    Frames(4);
    EXPECT_FALSE(alpha->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(alpha->Group->alpha, 0);
    auto* beta = UIManager::Panel<BetaPanel>();
    beta->Hide();  // inactive: at once
    EXPECT_FLOAT_EQ(beta->Group->alpha, 0);
    EXPECT_FALSE(beta->Group->blocksRaycasts);
}

TEST_F(PanelTest, ShowSoonAfterHideEndsVisible) {
    auto* alpha = UIManager::ShowPanel<AlphaPanel>(0);
    alpha->Hide();
    // Two frames into the six-frame hide. The ten frames after the new show run past the moment
    // when that hide would have switched the panel off, so a hide left running would be noticed.
    Frames(2);
    UIManager::ShowPanel<AlphaPanel>(0);
    Frames(10);
    EXPECT_TRUE(alpha->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(alpha->Group->alpha, 1);
}

TEST_F(PanelTest, HidePanelKeepsAlphaAndNewerPanelsGoOnTop) {
    auto* alpha = UIManager::ShowPanel<AlphaPanel>(0);
    // Unlike Hide(), this switches the object off at once and leaves its alpha at 1.
    UIManager::HidePanel<AlphaPanel>();
    EXPECT_FALSE(alpha->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(alpha->Group->alpha, 1);
    UIManager::ShowPanel<AlphaPanel>(0);
    auto* beta = UIManager::ShowPanel<BetaPanel>(0);
    // The last sibling is drawn on top, so showing a panel has to move it to the end of the root's
    // children.
    EXPECT_EQ(beta->transform()->GetSiblingIndex(), UIManager::UIRoot->transform()->childCount() - 1);
    Frames(1);
    // Both panels cover the screen centre, so the order decides which of them the ray hits.
    EXPECT_EQ(EventSystem::RaycastTop({960, 540}), beta->gameObject());
    UIManager::HideAllPanel();
    EXPECT_FALSE(alpha->gameObject()->activeSelf());
    EXPECT_FALSE(beta->gameObject()->activeSelf());
}

TEST_F(PanelTest, UnknownPanelsAreReportedOrIgnored) {
    // Hiding a type without a panel is silently ignored, while showing one logs an error and
    // returns null.
    UIManager::HidePanel<OrphanPanel>();
    EXPECT_EQ(UIManager::Panel<OrphanPanel>(), nullptr);
    EXPECT_EQ(UIManager::ShowPanel<OrphanPanel>(0), nullptr);
    EXPECT_TRUE(cap->Contains(LogLevel::Error, "no panel template of type OrphanPanel"));
}

TEST_F(PanelTest, ShowPanelByNameShowsTheSamePanelAsTheTypedCall) {
    // The name is that of the component type, "AlphaPanel", and not that of the object, which is
    // "Alpha".
    BaseUI* shown = UIManager::ShowPanelByName("AlphaPanel", 0);
    auto* alpha = UIManager::Panel<AlphaPanel>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, alpha);
    EXPECT_TRUE(alpha->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(alpha->Group->alpha, 1);
    EXPECT_EQ(alpha->infos, 1);
    // Shown last, it is drawn on top.
    UIManager::ShowPanel<BetaPanel>(0);
    UIManager::ShowPanelByName("AlphaPanel", 0);
    EXPECT_EQ(alpha->transform()->GetSiblingIndex(), UIManager::UIRoot->transform()->childCount() - 1);
    EXPECT_TRUE(UIManager::HasPanel("BetaPanel"));
}

TEST_F(PanelTest, ShowPanelByNameOfAnAbsentPanelIsAnErrorLineAndNull) {
    for (const char* name : {"OrphanPanel", "NoSuchPanel", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UIManager::ShowPanelByName(name, 0.2f), nullptr);
        EXPECT_FALSE(UIManager::HasPanel(name));
        EXPECT_TRUE(cap->Contains(LogLevel::Error, std::string("no panel of type ") + name + " to show"));
    }
    // count() looks without inserting, so the check itself cannot create the entry it is looking
    // for.
    EXPECT_EQ(UIManager::Panels.count("NoSuchPanel"), 0u) << "a failed look-up leaves no empty entry";
}

TEST(PanelScalerTest, PortraitScreenGetsThePortraitReference) {
    Runtime rt;
    Canvas::SetScreenSize({1080, 2400});
    UIManager::SpawnRoot();
    EXPECT_EQ(UIManager::canvasScaler->referenceResolution, Vector2(1080, 1920));
    // The screen size is set through a static call, so the landscape size that the other tests use
    // is put back.
    Canvas::SetScreenSize({1920, 1080});
}

TEST(UIProgressTest, LabelForms) {
    Runtime rt;
    GameObject* go = GameObject::Create("Bar");
    auto* p = go->AddComponent<UIProgress>();
    p->slider = go->AddComponent<Slider>();
    p->text = GameObject::Create("Label", go->transform())->AddComponent<Text>();
    struct Case {
        bool show, percent, fractions;
        float value;
        std::string label;
    };
    // 0.456 gives "45%", so the percentage is cut and not rounded. With showText off the label
    // stays empty even when percent is set, and with neither form chosen the plain value is
    // written.
    for (const Case& c : {Case{true, true, false, 0.456f, "45%"}, Case{true, false, true, 0.5f, "50/100"},
                          Case{false, true, false, 0.5f, ""}, Case{true, false, false, 0.25f, "0.25"}}) {
        p->showText = c.show;
        p->percent = c.percent;
        p->fractions = c.fractions;
        p->SetProgress(c.value);
        EXPECT_EQ(p->text->text, c.label);
        // The slider follows the value in every row, also when the label is hidden.
        EXPECT_FLOAT_EQ(p->slider->value(), c.value);
    }
}

TEST(UIUtilitiesTest, TitleCaseKeepsEmptyPieces) {
    // The text is split at each underscore and joined with spaces, so the empty piece in "a__b"
    // leaves two spaces and the one before "_x" a leading space. Capitals after a piece's first
    // letter become small.
    const std::pair<std::string, std::string> cases[] = {
        {"NINJA_red", "Ninja Red"}, {"a__b", "A  B"}, {"", ""}, {"_x", " X"}, {"ONE", "One"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(UIUtilities::ToTitleCaseWithUnderscore(in), out) << in;
}

TEST(UIUtilitiesTest, ResizeEffectShrinksWhilePressed) {
    Runtime rt;
    Canvas::SetScreenSize({1920, 1080});
    GameObject* canvas = GameObject::Create("C");
    canvas->AddComponent<Canvas>();
    GameObject* b = GameObject::Create("B", canvas->transform());
    b->AddComponent<RectTransform>()->SetSizeDelta({200, 200});
    b->AddComponent<Image>();
    auto* button = b->AddComponent<Button>();
    // A starting scale other than 1 shows that the release brings back the button's own scale, 2,
    // and not a fixed 1.
    b->transform()->SetLocalScale({2, 2, 2});
    UIUtilities::AddResizeEffect(button);
    // The screen centre is where the button lies; the injected event is handled in the frame that
    // follows.
    EventSystem::Inject(0, {960, 540}, PointerPhase::Began);
    rt.Frame(1.0 / 60);
    EXPECT_EQ(b->transform()->localScale(), Vector3(1.9f, 1.9f, 1.9f));
    EventSystem::Inject(0, {960, 540}, PointerPhase::Ended);
    rt.Frame(1.0 / 60);
    EXPECT_EQ(b->transform()->localScale(), Vector3(2, 2, 2));
}

}  // namespace
}  // namespace vorn
