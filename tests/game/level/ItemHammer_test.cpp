#include "game/level/ItemHammer.h"

#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class HammerTest : public test::LevelTest {
protected:
    HammerTest() {
        MakePlayer();
        Frames(1);
    }
};

// The hammer stays gone across restarts (a new scene) until the map is reset.
TEST_F(HammerTest, AHammerPickedUpStaysGoneUntilTheMapIsReset) {
    GameObject* a = Node("Hammer");
    a->AddComponent<ItemHammer>()->Interact();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(DataManager::SelfUtility()->Profile.Hammer);
    GameObject* again = Node("Hammer");
    again->AddComponent<ItemHammer>();
    EXPECT_FALSE(again->activeSelf());
    DataManager::SelfUtility()->Profile.Hammer = false;  // what the map reset does
    GameObject* back = Node("Hammer");
    back->AddComponent<ItemHammer>();
    EXPECT_TRUE(back->activeSelf());
}

}  // namespace
}  // namespace vorn
