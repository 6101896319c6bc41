/*
 * Exercises the zones that offer the player a shield or a jetpack through a popup. The rule itself
 * is checked as a pure function first, then through a zone placed in a running game, where a fake
 * remote config supplies the switch and the cool-down. The popups are replaced by counters, so a
 * case sets up one condition at a time, triggers the zone and looks at whether a counter moved.
 */
#include "game/level/BoxBoosterSupport.h"

#include "game/flow/ControllerGame.h"
#include "game/level/LevelFixture.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {
namespace {

class FakeRemote : public IRemoteConfigService {
public:
    bool on = true;
    float coolDown = 60;
    void Initialize() override {}
    Task<void> FetchRemoteConfig() override { co_return; }
    std::string GetText(const std::string&) override { return {}; }
    int GetInt(const std::string&) override { return 0; }
    // rfind with position 0 matches only at the start, so any key with this prefix gets the same
    // cool-down and any other key gets 0.
    float GetFloat(const std::string& key) override { return key.rfind("Time_Show_Popup_", 0) == 0 ? coolDown : 0; }
    bool GetBool(const std::string& key) override { return key.rfind("On_Off_Booster_", 0) == 0 && on; }
};

TEST(BoosterOfferRuleTest, TheSwitchTheCoolDownAndTheBoosterInUse) {
    // The cool-down is met when the time since closing equals it: 100 - 40 = 60 is offered, 100 -
    // 41 = 59 is not. The switch and a booster in use each block the offer even after 100 s, and a
    // cool-down of 0 allows one at time 0.
    const struct {
        bool on;
        float now, closed, coolDown;
        bool inUse, offered;
    } cases[] = {{true, 100, 40, 60, false, true},  {true, 100, 41, 60, false, false}, {false, 100, 0, 60, false, false},
                 {true, 100, 0, 60, true, false},   {true, 59, 0, 60, false, false},   {true, 0, 0, 0, false, true}};
    for (const auto& c : cases)
        EXPECT_EQ(BoxBoosterSupport::CanOffer(c.on, c.now, c.closed, c.coolDown, c.inUse), c.offered)
            << c.now << " " << c.closed << " " << c.coolDown;
}

class BoosterSupportTest : public test::LevelTest {
protected:
    BoosterSupportTest() {
        remote = std::make_shared<FakeRemote>();
        ServiceRemoteConfig::Register(remote);
        game = GameObject::Create("ControllerGame")->AddComponent<ControllerGame>();
        game->GameState = GameState::Playing;
        player = MakePlayer();
        LevelSeams::ShowPopupShield = [this] { ++shieldOffers; };
        LevelSeams::ShowPopupJetpack = [this] { ++jetpackOffers; };
        Frames(1);
    }
    // The registered service is static state, so it is reset here to keep this fake out of later
    // tests.
    ~BoosterSupportTest() override { ServiceRemoteConfig::ResetState(); }
    BoxBoosterSupport* Zone(TypeBooster type) {
        auto* z = Node("Offer")->AddComponent<BoxBoosterSupport>();
        z->typeBooster = type;
        return z;
    }
    std::shared_ptr<FakeRemote> remote;
    ControllerGame* game = nullptr;
    MovementPlayer* player = nullptr;
    int shieldOffers = 0, jetpackOffers = 0;
};

TEST_F(BoosterSupportTest, TheShieldOfferWaitsSixtySecondsSinceTheLastOneClosedAndNeverWhileShielded) {
    BoxBoosterSupport* zone = Zone(TypeBooster::Shield);
    Seconds(61);
    zone->OnTriggerEnter(PlayerCollider());
    EXPECT_EQ(shieldOffers, 1);
    game->SetTimeShowPopupShield(Time::time());  // the popup closed now
    Seconds(30);
    zone->OnTriggerEnter(PlayerCollider());
    EXPECT_EQ(shieldOffers, 1);
    // 30 + 31 = 61 s since the popup closed, so the cool-down is over and only the shield can hold
    // back the next offer.
    Seconds(31);
    auto* cp = player->GetComponent<ControllerPlayer>();
    cp->shield = Node("Shield", Vector3::zero, player->transform());
    cp->ActiveShield(true);
    zone->OnTriggerEnter(PlayerCollider());
    EXPECT_EQ(shieldOffers, 1);
    cp->ActiveShield(false);
    zone->OnTriggerEnter(PlayerCollider());
    EXPECT_EQ(shieldOffers, 2);
    EXPECT_EQ(jetpackOffers, 0);
}

TEST_F(BoosterSupportTest, TheJetpackOfferIsNotMadeInFlightPausedDeadOrSwitchedOff) {
    // With no cool-down, none of the refusals below can be put down to time.
    remote->coolDown = 0;
    BoxBoosterSupport* zone = Zone(TypeBooster::Jetpack);
    player->Jetpack(5);
    zone->ActivePopupSupport();
    // Each blocking condition is lifted before the next one is set, so every refusal has a single
    // cause.
    player->StopJetpack();
    game->GameState = GameState::Pause;
    zone->ActivePopupSupport();
    game->GameState = GameState::Playing;
    remote->on = false;
    zone->ActivePopupSupport();
    EXPECT_EQ(jetpackOffers, 0);
    remote->on = true;
    // The same zone with all the blocks lifted does offer, which shows that the earlier zeros came
    // from the conditions and not from a dead zone.
    zone->ActivePopupSupport();
    EXPECT_EQ(jetpackOffers, 1);
    player->Die(false);
    zone->ActivePopupSupport();
    EXPECT_EQ(jetpackOffers, 1);
    // A zone with no booster type must raise neither counter, so the sum stays at the one jetpack
    // offer.
    Zone(TypeBooster::None)->ActivePopupSupport();
    EXPECT_EQ(shieldOffers + jetpackOffers, 1);
}

}  // namespace
}  // namespace vorn
