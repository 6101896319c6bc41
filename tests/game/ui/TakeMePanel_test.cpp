// The skin offer: opened by the level's take-me seam, pressed through the pointer routing and
// the keys, with a granted, a refused and an unavailable rewarded advertisement.
#include "game/ui/TakeMePanel.h"

#include "engine/core/Layers.h"
#include "game/level/LevelSeams.h"
#include "game/ui/ShopFixture.h"

namespace vorn {
namespace {

class TakeMePanelTest : public test::ShopTest {
protected:
    // Opens the offer through the level's own static seam instead of building the panel, then asks
    // UIManager for it. The wait of 1.1 s is needed by every caller that taps or presses a key
    // next.
    TakeMePanel* Offer(int id) {
        LevelSeams::ShowTakeMe(id);
        Seconds(1.1);  // the offer fades in over a second and takes presses once it is in
        return UIManager::Panel<TakeMePanel>();
    }
};

TEST_F(TakeMePanelTest, TheLevelsSeamOpensTheOfferWithTheSkinTurningOnItsStand) {
    auto* offer = Offer(3);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(Shown(offer));
    EXPECT_EQ(Game()->GameState, GameState::Pause);
    EXPECT_EQ(offer->idSkin, 3);
    EXPECT_EQ(offer->cameraView3D->localPosition(), Skins()[3]->PosCameraTakeMe);
    EXPECT_EQ(offer->txtNameSkin->text, "Cat Yellow");
    SkinPreview3D* preview = offer->SkinPreview3D.get();
    ASSERT_NE(preview->model(), nullptr);
    // The preview holds an instance of the skin's prefab, so the expected name is the prefab's
    // name plus the "(Clone)" suffix.
    EXPECT_EQ(preview->model()->name(), Skins()[3]->SkinTakeMe->name() + "(Clone)");
    const int layer = Layers::NameToLayer("SkinPreview3D");
    for (Transform* part : preview->model()->transform()->children()) EXPECT_EQ(part->gameObject()->layer(), layer);
    const Quaternion before = preview->parentSkin->localRotation();
    Seconds(0.5);
    EXPECT_NE(preview->parentSkin->localRotation(), before) << "the model turns while the game is paused";
}

TEST_F(TakeMePanelTest, TakeNowGivesTheSkinOnlyOnAGrantedReward) {
    // The order of rows matters: the granted case unlocks skin 2 and makes it current, while the
    // two before it expect it locked and SkinCurrent still 0. The first row has reward set but
    // nothing loaded, so a reward flag alone must not give the skin.
    const struct {
        bool loaded, reward, takes;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << c.reward);
        auto* offer = Offer(2);
        ads_->loaded = c.loaded;
        ads_->reward = c.reward;
        // Cleared each round so that the size check counts this tap alone. One request is expected
        // even when no advertisement is loaded.
        ads_->rewarded.clear();
        Tap(offer->btnTakeNow.get());
        ASSERT_EQ(ads_->rewarded.size(), 1u);
        EXPECT_EQ(ads_->rewarded[0], "take_me_btn_take_now_" + Mode());
        EXPECT_EQ(Shown(offer), !c.takes);
        EXPECT_EQ(Shop().ListSkinUnlocked[2], c.takes);
        EXPECT_EQ(Shop().SkinCurrent, c.takes ? 2 : 0);
        EXPECT_EQ(Game()->GameState, c.takes ? GameState::Playing : GameState::Pause);
    }
    EXPECT_TRUE(Logged("take_me_take_now_" + Mode()));
    EXPECT_TRUE(ads_->interstitials.empty()) << "a reward button shows no interstitial";
    Frames(2);
    const std::string want = Skins()[2]->SkinBaseCharacter->name();
    bool wears = false;
    // Children already marked for destruction are passed over, so a skin on its way out cannot
    // satisfy the check. rfind(want, 0) == 0 tests for a prefix, which lets a suffix such as
    // "(Clone)" through.
    for (Transform* c : Controller()->parentSkin->children())
        wears |= !c->gameObject()->IsDestroyRequested() && c->gameObject()->name().rfind(want, 0) == 0;
    EXPECT_TRUE(wears) << "the player wears the skin taken";
}

TEST_F(TakeMePanelTest, EscapeIsLaterThroughTheInterstitialAndEnterIsTakeNow) {
    auto* offer = Offer(4);
    ads_->showInterstitial = true;
    Press(KeyCode::Escape);
    ASSERT_EQ(ads_->interstitials.size(), 1u);
    EXPECT_EQ(ads_->interstitials[0], "take_me_btn_later_" + Mode());
    EXPECT_TRUE(Shown(offer)) << "still there while the interstitial shows";
    // The offer closes and play resumes only after the interstitial is closed, so the check before
    // this line and those after it pin the order.
    ads_->CloseInterstitial();
    Frames(1);
    EXPECT_FALSE(Shown(offer));
    EXPECT_EQ(Game()->GameState, GameState::Playing);
    EXPECT_TRUE(Logged("take_me_later_" + Mode()));
    EXPECT_FALSE(Shop().ListSkinUnlocked[4]);

    // Later left skin 4 locked, so the same skin can be offered again. No rewarded setting is
    // touched here, so Enter relies on the fixture's starting values granting the reward.
    offer = Offer(4);
    Press(KeyCode::Return);
    EXPECT_FALSE(Shown(offer));
    EXPECT_TRUE(Shop().ListSkinUnlocked[4]);
    EXPECT_EQ(Shop().SkinCurrent, 4);
}

}  // namespace
}  // namespace vorn
