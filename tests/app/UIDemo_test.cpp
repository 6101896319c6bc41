// The UI demo scene, headless: the switch button swaps the panels with fades, the keyboard
// drives the joystick that moves the capsule, the countdown ring empties.
#include <gtest/gtest.h>

#include "app/sandbox/UiDemo.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

TEST(UIDemoTest, PanelsSwitchAndTheCapsuleMoves) {
    Screen::SetResolution(1920, 1080);
    Runtime rt;
    ASSERT_TRUE(rt.Boot("UIDemo"));
    rt.RunFrames(30, 1.0 / 60);
    auto* a = GameObject::Find("UI/PanelA")->GetComponent<BaseUI>();
    GameObject* b = GameObject::Find("UI")->transform()->Find("PanelB")->gameObject();
    EXPECT_FLOAT_EQ(a->Group->alpha, 1);
    EXPECT_FALSE(b->activeSelf());
    // Tap the switch button at the bottom centre.
    EventSystem::Inject(0, {960, 100}, PointerPhase::Began);
    rt.Frame(1.0 / 60);
    EXPECT_LT(GameObject::Find("UI/Switch")->transform()->localScale().x, 1.0f);  // press-shrink
    EventSystem::Inject(0, {960, 100}, PointerPhase::Ended);
    rt.RunFrames(30, 1.0 / 60);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FLOAT_EQ(b->GetComponent<BaseUI>()->Group->alpha, 1);

    const Vector3 start = GameObject::Find("Capsule")->transform()->position();
    InputInjector::Key(KeyCode::W, true);
    rt.RunFrames(30, 1.0 / 60);
    InputInjector::Key(KeyCode::W, false);
    rt.RunFrames(5, 1.0 / 60);
    EXPECT_GT(GameObject::Find("Capsule")->transform()->position().z, start.z + 1.0f);
    auto* ring = GameObject::Find("UI/Countdown")->GetComponent<Image>();
    EXPECT_LT(ring->fillAmount(), 0.9f);
    rt.Shutdown();
}

}  // namespace
}  // namespace vorn
