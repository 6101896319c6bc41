/*
 * Checks items the player picks up or touches: an energy drink with its exit volume, a hammer and
 * a figure that offers a skin. The drink switches on a mode that is read back through a hook, and
 * the exit, the same component with isExit set, switches it off. The hammer and the figure depend
 * on saved profile data, which the tests write directly to stand for earlier play. Repeated
 * touches check what blocks a second use and when it is allowed again.
 */
#include "game/level/ItemEnergyDrink.h"

#include "game/level/ItemHammer.h"
#include "game/level/ItemTakeSkinCharacter.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class PickupTest : public test::LevelTest {
protected:
    PickupTest() {
        player = MakePlayer();
        CountPushes();
        Frames(1);
    }
    // An exit gets neither can nor effect, so its soda and vfxExplosion stay unset.
    ItemEnergyDrink* MakeDrink(bool isExit) {
        GameObject* go = Node(isExit ? "Exit" : "Drink", Vector3(0, 0, 2));
        go->AddComponent<BoxCollider>()->SetIsTrigger(true);
        if (!isExit) {
            Node("Can", Vector3(0, 0.5f, 0), go->transform());
            Node("Fizz", Vector3::zero, go->transform())->SetActive(false);
        }
        go->SetActive(false);
        auto* d = go->AddComponent<ItemEnergyDrink>();
        d->isExit = isExit;
        if (!isExit) {
            // Child order follows creation above: Can is 0, Fizz is 1.
            d->soda = go->transform()->GetChild(0);
            d->vfxExplosion = go->transform()->GetChild(1);
        }
        go->SetActive(true);
        return d;
    }
    bool Energy() const { return LevelSeams::GetEnergy(player); }
    MovementPlayer* player = nullptr;
};

TEST_F(PickupTest, TheDrinkGivesTheEnergyModeUntilAnExitVolume) {
    ItemEnergyDrink* drink = MakeDrink(false);
    ItemEnergyDrink* exit = MakeDrink(true);
    drink->Interact();
    EXPECT_EQ(pushes, 1);
    EXPECT_TRUE(drink->isCollider);
    // The mode comes on between 0.45 s and 0.55 s after the push, not with the push itself.
    Seconds(0.45);
    EXPECT_FALSE(Energy());
    Seconds(0.1);
    EXPECT_TRUE(Energy());
    EXPECT_FALSE(drink->soda->gameObject()->activeSelf());
    EXPECT_TRUE(drink->vfxExplosion->gameObject()->activeSelf());
    // The drink stands at z 2, so the effect has been moved away from it, to one unit above the
    // origin.
    EXPECT_NEAR(Vector3::Distance(drink->vfxExplosion->position(), Vector3(0, 1, 0)), 0, 0.01f);
    drink->Interact();  // under way: nothing
    EXPECT_EQ(pushes, 1);
    Seconds(1.05);
    EXPECT_FALSE(drink->isCollider);
    EXPECT_FALSE(drink->vfxExplosion->gameObject()->activeSelf());
    // isCollider is false again by now, so this touch is turned down because of the energy mode
    // alone.
    drink->Interact();  // the mode is on already
    EXPECT_EQ(pushes, 1);
    exit->Interact();
    EXPECT_FALSE(Energy());
    EXPECT_FALSE(exit->colliderBox->enabled());
}

TEST_F(PickupTest, APushThePlayerDoesNotTakeLeavesTheDrinkReady) {
    ItemEnergyDrink* drink = MakeDrink(false);
    // Plays a player who refuses the push. Were isCollider set anyway, the drink would count as
    // under way and ignore the next touch.
    LevelSeams::PlayerButtonPushing = [](MovementPlayer*, Transform*, std::function<void()>) { return false; };
    drink->Interact();
    EXPECT_FALSE(drink->isCollider);
    // Puts the counting hook back in place of the refusing one.
    CountPushes();
    drink->Interact();
    EXPECT_EQ(pushes, 1);
}

// The hammer stays gone across restarts (a new scene) until the map is reset.
TEST_F(PickupTest, AHammerPickedUpStaysGoneUntilTheMapIsReset) {
    GameObject* a = Node("Hammer");
    a->AddComponent<ItemHammer>()->Interact();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(DataManager::SelfUtility()->Profile.Hammer);
    GameObject* again = Node("Hammer");
    // No frame passes before the check: a new hammer hides as soon as it is added if the profile
    // says it was taken.
    again->AddComponent<ItemHammer>();
    EXPECT_FALSE(again->activeSelf());
    DataManager::SelfUtility()->Profile.Hammer = false;  // what the map reset does
    GameObject* back = Node("Hammer");
    back->AddComponent<ItemHammer>();
    EXPECT_TRUE(back->activeSelf());
}

TEST_F(PickupTest, TheTakeMeFigureOffersItsSkinOnceInFiveSeconds) {
    std::vector<int> offered;
    LevelSeams::ShowTakeMe = [&](int id) { offered.push_back(id); };
    auto* figure = Node("TakeMe")->AddComponent<ItemTakeSkinCharacter>();
    figure->SetID(3);
    Frames(1);
    ASSERT_TRUE(figure->gameObject()->activeSelf());
    // Two entries and a touch at 4.9 s give one offer; the touch at 5.1 s gives the second.
    figure->OnTriggerEnter(PlayerCollider());
    figure->OnTriggerEnter(PlayerCollider());
    Seconds(4.9);
    figure->Interact();
    EXPECT_EQ(offered, (std::vector<int>{3}));
    Seconds(0.2);
    figure->Interact();
    EXPECT_EQ(offered, (std::vector<int>{3, 3}));
}

// Skin 2 is owned, 3 is not, and -1 is no skin at all. The id is set before the first frame, after
// which the figure is either shown or hidden.
TEST_F(PickupTest, AFigureWhoseSkinIsOwnedOrUnknownHides) {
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
    auto* shown = Node("TakeMe")->AddComponent<ItemTakeSkinCharacter>();
    shown->SetID(4);
    Frames(1);
    DataManager::ShopUtility()->Profile.ListSkinUnlocked[4] = true;
    // The figure was already standing when its skin was unlocked, so it is told to look again.
    shown->HideSkinUnlock();
    EXPECT_FALSE(shown->gameObject()->activeSelf());
}

}  // namespace
}  // namespace vorn
