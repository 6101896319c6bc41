/*
 * Checks when the take-me figure offers its skin and when it hides. Each figure gets its id and
 * then a frame to run before its visibility is read, and offers are caught by replacing the
 * ShowTakeMe seam.
 */
#include "game/level/ItemTakeSkinCharacter.h"

#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class TakeMeTest : public test::LevelTest {
protected:
    TakeMeTest() {
        MakePlayer();
        Frames(1);
    }
};

TEST_F(TakeMeTest, TheTakeMeFigureOffersItsSkinOnceInFiveSeconds) {
    std::vector<int> offered;
    LevelSeams::ShowTakeMe = [&](int id) { offered.push_back(id); };
    auto* figure = Node("TakeMe")->AddComponent<ItemTakeSkinCharacter>();
    figure->SetID(3);
    Frames(1);
    ASSERT_TRUE(figure->gameObject()->activeSelf());
    figure->OnTriggerEnter(PlayerCollider());
    figure->OnTriggerEnter(PlayerCollider());
    // The touch at 0 s gave the one offer. At 4.9 s the wait still holds; 0.2 s more makes 5.1 s,
    // and Interact offers again.
    Seconds(4.9);
    figure->Interact();
    EXPECT_EQ(offered, (std::vector<int>{3}));
    Seconds(0.2);
    figure->Interact();
    EXPECT_EQ(offered, (std::vector<int>{3, 3}));
}

TEST_F(TakeMeTest, AFigureWhoseSkinIsOwnedOrUnknownHides) {
    DataManager::ShopUtility()->Profile.ListSkinUnlocked[2] = true;
    const struct {
        int id;
        bool shown;
    } cases[] = {{2, false}, {3, true}, {-1, false}};
    for (const auto& c : cases) {
        auto* figure = Node("TakeMe")->AddComponent<ItemTakeSkinCharacter>();
        figure->SetID(c.id);
        Frames(1);
        EXPECT_EQ(figure->gameObject()->activeSelf(), c.shown) << c.id;
    }
    // This skin becomes owned after the figure is up, so HideSkinUnlock must read the profile
    // again.
    auto* shown = Node("TakeMe")->AddComponent<ItemTakeSkinCharacter>();
    shown->SetID(4);
    Frames(1);
    DataManager::ShopUtility()->Profile.ListSkinUnlocked[4] = true;
    shown->HideSkinUnlock();
    EXPECT_FALSE(shown->gameObject()->activeSelf());
}

}  // namespace
}  // namespace vorn
