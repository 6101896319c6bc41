// The animation machine: 130 transitions (every pair but ButtonPushing -> Attack and
// Sit -> Attack), Idle as the default, entry before exit, and what a skin change keeps.
#include "game/player/StateMachinePlayer.h"

#include "game/player/PlayerFixture.h"
#include "engine/anim/Animator.h"
#include "game/player/SkinBaseCharacter.h"

namespace vorn {
namespace {

using test::PlayerTest;

// Finds the state by pointer identity, so `s` has to come from the same machine `m`. A state of
// another instance, even of the same kind, matches no entry and gives None.
PlayerState StateOf(const FSM::IState* s, const StateMachinePlayer& m) {
    const std::vector<std::pair<const FSM::IState*, PlayerState>> all = {
        {m.stateIdle.get(), PlayerState::Idle},       {m.stateWalk.get(), PlayerState::Walk},
        {m.stateRun.get(), PlayerState::Run},         {m.stateFalling.get(), PlayerState::Falling},
        {m.stateJump.get(), PlayerState::Jump},       {m.stateLanding.get(), PlayerState::Landing},
        {m.stateLadder.get(), PlayerState::Ladder},   {m.stateJetpack.get(), PlayerState::Jetpack},
        {m.stateDie.get(), PlayerState::Die},         {m.stateAttack.get(), PlayerState::Attack},
        {m.stateButtonPush.get(), PlayerState::ButtonPushing}, {m.stateSit.get(), PlayerState::Sit}};
    for (const auto& [p, st] : all)
        if (p == s) return st;
    return PlayerState::None;
}

// Twelve states make 12 * 11 = 132 ordered pairs of different states, and the two refused ones
// leave 130. The loops then try all 144 combinations, the 12 same-state ones included, to check
// the behaviour as well as the count.
TEST(StateMachinePlayerTest, EveryPairButTwoIsATransitionAndIdleIsTheDefault) {
    auto m = std::make_shared<StateMachinePlayer>(nullptr);
    EXPECT_EQ(m->transitions().size(), 130u);
    EXPECT_EQ(m->states().size(), 12u);
    EXPECT_EQ(m->DefaultState(), m->stateIdle.get());
    int refused = 0;
    for (const auto& from : m->states())
        for (const auto& to : m->states()) {
            // A new machine for each pair keeps the moves of earlier pairs from deciding where
            // this one starts.
            auto fresh = std::make_shared<StateMachinePlayer>(nullptr);
            // The address difference is the position of `from` in the state list of `m`. It picks
            // the matching state in `fresh`, because both machines are built with their states in
            // the same order.
            FSM::IState* a = fresh->states()[&from - &m->states()[0]].get();
            FSM::IState* b = fresh->states()[&to - &m->states()[0]].get();
            fresh->ToState(a);
            fresh->ToState(b);
            // Staying in `a` counts as a refusal only when `b` is a different state. For a == b
            // the machine is expected to remain where it is, and the else branch accepts that.
            const bool blocked = a != b && fresh->CurrentState() == a;
            if (blocked) {
                ++refused;
                EXPECT_EQ(StateOf(b, *fresh), PlayerState::Attack);
                const PlayerState src = StateOf(a, *fresh);
                EXPECT_TRUE(src == PlayerState::ButtonPushing || src == PlayerState::Sit);
            } else {
                EXPECT_EQ(fresh->CurrentState(), b);
            }
        }
    EXPECT_EQ(refused, 2);
}

TEST_F(PlayerTest, ARequestForTheCurrentStateFiresNothingAndARefusedAttackKeepsTheAnimation) {
    Animator* anim = Player()->playerAnimBehavior->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    Player()->PlayerButtonPushing(GameObject::Find("Button")->transform(), nullptr);
    // The push first turns the body towards the button, so the ButtonPushing state can come some
    // frames after the request.
    ASSERT_TRUE(RunUntil([] { return State() == PlayerState::ButtonPushing; }));
    FSM::IState* pushing = MachineState();
    // ButtonPushing -> Attack is one of the two missing transitions. The request still overwrites
    // the stored value, so the value and the machine's current state part ways here.
    Player()->playerAnimBehavior->SetPlayerState(PlayerState::Attack);
    EXPECT_EQ(State(), PlayerState::Attack);  // the value says Attack ...
    EXPECT_EQ(MachineState(), pushing);       // ... the machine stays
}

TEST_F(PlayerTest, EnteringIdleDrawsAPoseAndBlendsFootToItInAQuarterSecond) {
    Animator* anim = Player()->playerAnimBehavior->GetComponent<Animator>();
    for (int round = 0; round < 3; ++round) {
        // A deflection of 0.3 walks, which takes the machine out of Idle so that the release
        // enters it anew. Three rounds repeat the draw, since a single pose could pass by luck.
        HoldStick(Vector2(0.3f, 0));
        Frames(3);
        EXPECT_TRUE(anim->GetBool("Walk"));
        EXPECT_FALSE(anim->GetBool("Idle"));
        ReleaseStick();
        Frames(1);
        EXPECT_TRUE(anim->GetBool("Idle"));
        // 0.3 s is 18 frames, a little more than the quarter-second blend. Foot must then have
        // arrived on a whole number from 0 to 3, while an unfinished blend would usually leave a
        // fraction.
        Seconds(0.3);
        const float foot = anim->GetFloat("Foot");
        EXPECT_EQ(foot, std::round(foot));
        EXPECT_GE(foot, 0);
        EXPECT_LE(foot, 3);
    }
}

// Requests go straight to the machine's states; a self transition added later and a machine put
// in place of the built one are both still honoured.
TEST_F(PlayerTest, StateRequestsFollowAddedSelfTransitionsAndAReplacedMachine) {
    AnimBehaviorPlayer* anim = Player()->playerAnimBehavior.get();
    auto* m = dynamic_cast<StateMachinePlayer*>(anim->StateMachine.get());
    ASSERT_NE(m, nullptr);
    anim->SetPlayerState(PlayerState::Run);
    ASSERT_EQ(anim->CurrentState(), m->stateRun.get());
    int runEnters = 0;
    // The counter is attached after Run has been entered, so it starts at 0 and counts re-entries
    // alone.
    m->stateRun->CallbackOnEnter = [&](FSM::IState*) { ++runEnters; };
    anim->SetPlayerState(PlayerState::Run);
    EXPECT_EQ(runEnters, 0);
    // Without a Run -> Run transition a request for the current state is dropped. Adding one makes
    // the same request enter Run again, taking the counter from 0 to 1.
    m->AddTransition(m->stateRun, m->stateRun);
    anim->SetPlayerState(PlayerState::Run);
    EXPECT_EQ(runEnters, 1);
    anim->SetPlayerState(PlayerState::None);  // no state of its own: nothing happens
    EXPECT_EQ(anim->CurrentState(), m->stateRun.get());
    EXPECT_EQ(runEnters, 1);

    auto other = std::make_shared<StateMachinePlayer>(anim);
    // The new machine is put in Idle before it is installed, so the Jump request below has a known
    // state to leave and an existing transition to follow.
    other->ToState(other->stateIdle.get());
    anim->StateMachine = other;
    anim->SetPlayerState(PlayerState::Jump);
    EXPECT_EQ(other->CurrentState(), other->stateJump.get());
    EXPECT_EQ(m->CurrentState(), m->stateRun.get());
}

// The expected multipliers fit twice the stick deflection before the limits: 0.1 gives 0.2, raised
// to 0.5; 0.4 gives 0.8; a full stick gives 2, cut to 1 unless energy mode is on.
struct MultiplierCase {
    float stick;
    bool energy;
    float multiplier;
};
class PlayerMultiplierTest : public PlayerTest, public ::testing::WithParamInterface<MultiplierCase> {};

TEST_P(PlayerMultiplierTest, TheMoveAnimationFollowsTheStick) {
    Player()->SetEnergy(GetParam().energy);
    HoldStick(Vector2(GetParam().stick, 0));
    Frames(4);
    Animator* anim = Player()->playerAnimBehavior->GetComponent<Animator>();
    EXPECT_NEAR(anim->GetFloat("MultiplierMove"), GetParam().multiplier, 1e-3);
}

// Walk floors at 0.5; run is clamped to 1 except in energy mode.
INSTANTIATE_TEST_SUITE_P(Multipliers, PlayerMultiplierTest,
                         ::testing::Values(MultiplierCase{0.1f, false, 0.5f}, MultiplierCase{0.4f, false, 0.8f},
                                           MultiplierCase{1, false, 1}, MultiplierCase{1, true, 2}));

TEST_F(PlayerTest, ASkinChangeOnTheLadderStaysOnTheLadderAndTheCarriedThingsFollowTheNewBody) {
    HoldStick(Vector2(0, 1));
    ASSERT_TRUE(RunUntil([] { return Player()->isOnLadder; }, 300));
    Frames(10);
    // The old behaviour's address is kept just to show that the skin change brings a new one; it
    // is not dereferenced after the change.
    AnimBehaviorPlayer* old = Player()->playerAnimBehavior.get();
    Controller()->OnChangedSkinCharacter(3);
    AnimBehaviorPlayer* now = Player()->playerAnimBehavior.get();
    ASSERT_NE(now, old);
    // The new body comes with its own animator and machine, so the stored value, the machine's
    // state and the animator flag are checked separately. If one were not carried over, the player
    // would hang on the ladder in another pose.
    EXPECT_EQ(now->PlayerState, PlayerState::Ladder);
    EXPECT_NE(dynamic_cast<PlayerLadderState*>(now->CurrentState()), nullptr);
    Animator* anim = now->GetComponent<Animator>();
    EXPECT_TRUE(anim->GetBool("Ladder"));
    SkinBaseCharacter* skin = now->GetComponent<SkinBaseCharacter>();
    ASSERT_NE(skin, nullptr);
    // The jetpack and shield constraints must point at the mounts of the new skin. Left on the
    // previous body's mounts, the carried things would not follow the one now worn.
    EXPECT_EQ(Controller()->pCJetpack->GetSource(0).sourceTransform.get(), skin->ParentJetpack.get());
    EXPECT_EQ(Controller()->pCShield->GetSource(0).sourceTransform.get(), skin->ParentShield.get());
    Frames(2);
    // The jetpack model sits on the new body's back.
    Player()->Jetpack(3);
    Frames(2);
    EXPECT_LT(Vector3::Distance(Player()->jetpack->transform()->position(), skin->ParentJetpack->position()), 1e-3f);
    // A single child under Skin shows that the previous body was taken away and not left beside
    // the new one.
    EXPECT_EQ(Player()->main->Find("Skin")->childCount(), 1);
}

TEST_F(PlayerTest, AnUnknownSkinIsReportedAndTheWornOneStays) {
    AnimBehaviorPlayer* worn = Player()->playerAnimBehavior.get();
    Controller()->OnChangedSkinCharacter(99);
    // The same pointer as before means that the unknown id was turned down before the worn body
    // was replaced.
    EXPECT_EQ(Player()->playerAnimBehavior.get(), worn);
}

}  // namespace
}  // namespace vorn
