// The leaderboard's list: bounds and order of the rows, the drawn text and colours, the
// rivals' climb, a name pool smaller than the list, and its place on the HUD.
#include "game/ui/ManagerLeaderboard.h"

#include <set>

#include "game/bots/ControllerBot.h"
#include "game/enemies/HealthBossUI.h"
#include "game/player/PlayerFixture.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Works on a bare board with no HUD around it. Most tests fill it through InitLeaderboard and read
// the rows back, where a smaller index means a higher place.
class LeaderboardTest : public test::EngineTest {
protected:
    LeaderboardTest() {
        // Seeding before the board is made gives every test the same sequence of random numbers on
        // each run.
        Random::InitState(7);
        board = GameObject::Create("Board")->AddComponent<ManagerLeaderboard>();
    }
    // Returns the index of the first row that matches, or -1 when none does.
    static int Rank(const std::vector<PlayerRank>& rows, const std::function<bool(const PlayerRank&)>& pred) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (pred(rows[i])) return static_cast<int>(i);
        return -1;
    }
    // The list must contain a player row, since the index is used without a check. The result
    // refers into the rows passed in, so it must not be kept after they change.
    static const PlayerRank& Player(const std::vector<PlayerRank>& rows) {
        return rows[Rank(rows, [](const PlayerRank& r) { return r.isRealPlayer; })];
    }
    static int MaxRival(const std::vector<PlayerRank>& rows) {
        int m = 0;
        for (const auto& r : rows)
            if (!r.isRealPlayer) m = std::max(m, r.score);
        return m;
    }
    // Calls the climbing step directly, so tests need not wait for the board's timed loop.
    void Climb(int times) {
        for (int i = 0; i < times; ++i) board->UpdateOneFakePlayer();
    }
    ManagerLeaderboard* board = nullptr;
};

TEST_F(LeaderboardTest, TenRowsNineDistinctPoolNamesAndThePlayerBestFirst) {
    // Names and scores are drawn at random, so the rules are checked over twenty seeds and not on
    // a single lucky draw.
    for (int seed = 0; seed < 20; ++seed) {
        Random::InitState(seed);
        board->InitLeaderboard(4, 12);
        const auto& rows = board->GetLeaderboard();
        ASSERT_EQ(rows.size(), 10u);
        // A set drops repeats, so nine entries for nine rivals prove that no name was given twice.
        std::set<std::string> names;
        const auto& pool = BotNameLabel::DefaultNames();
        for (const auto& r : rows) {
            if (r.isRealPlayer) continue;
            names.insert(r.playerName);
            EXPECT_NE(std::find(pool.begin(), pool.end(), r.playerName), pool.end()) << r.playerName;
            EXPECT_GE(r.score, 1);
            EXPECT_LE(r.score, 12);
        }
        EXPECT_EQ(names.size(), 9u);
        EXPECT_EQ(Player(rows).playerName, "You");
        EXPECT_EQ(Player(rows).score, 4);
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].score, rows[i].score);
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const PlayerRank& r) { return r.isEqualBot; }), 2);
    }
}

TEST_F(LeaderboardTest, AtTheFirstCheckpointTheTwoLevelRivalsStartAtOneAboveThePlayer) {
    board->InitLeaderboard(0, 10);
    const auto& rows = board->GetLeaderboard();
    const int player = Rank(rows, [](const PlayerRank& r) { return r.isRealPlayer; });
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isEqualBot) {
            // Level with a player at 0 would mean a score of 0, but rivals start no lower than 1,
            // so these two stand above the player.
            EXPECT_EQ(rows[i].score, 1);
            EXPECT_LT(static_cast<int>(i), player);
        }
    // No checkpoint yet (-1 in the profile) counts as none reached.
    board->InitLeaderboard(-1, 10);
    EXPECT_EQ(Player(board->GetLeaderboard()).score, 0);
}

TEST_F(LeaderboardTest, ARivalLevelWithThePlayerIsListedBelowThePlayer) {
    board->InitLeaderboard(6, 20);
    const auto& rows = board->GetLeaderboard();
    const int player = Rank(rows, [](const PlayerRank& r) { return r.isRealPlayer; });
    // Sorting by score alone would leave the order of equal rows open; here each rival with the
    // player's 6 must come later in the list.
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].isRealPlayer && rows[i].score == 6) EXPECT_GT(static_cast<int>(i), player) << rows[i].playerName;
    // Makes sure the loop above had something to compare: two rivals really are level with the
    // player.
    ASSERT_EQ(std::count_if(rows.begin(), rows.end(), [](const PlayerRank& r) { return r.isEqualBot && r.score == 6; }), 2);
}

TEST_F(LeaderboardTest, RivalsNeverStartOrClimbPastTheMapNorFiveAheadOfThePlayer) {
    const struct {
        // cap is the smaller of the map's length n and the player's score p plus 5: p 18 with n 20
        // gives 20, since 23 is past the map, and p 3 with n 30 gives 8.
        int p, n, cap;
    } cases[] = {{18, 20, 20}, {3, 30, 8}, {0, 3, 3}, {0, 30, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "p " << c.p << " n " << c.n);
        board->InitLeaderboard(c.p, c.n);
        EXPECT_LE(MaxRival(board->GetLeaderboard()), std::max(c.cap, 1));
        // Nine rivals climbing from 1 to the highest cap of 20 need at most 9 * 19 = 171 rises, so
        // 400 calls leave ample room for calls that raise nobody.
        Climb(400);
        const auto& rows = board->GetLeaderboard();
        EXPECT_EQ(MaxRival(rows), c.cap) << "all rivals end at the cap";
        for (const auto& r : rows)
            if (!r.isRealPlayer) EXPECT_EQ(r.score, c.cap);
        EXPECT_EQ(Player(rows).score, c.p) << "the player's score is taken once";
        EXPECT_EQ(rows.size(), 10u);
    }
}

TEST_F(LeaderboardTest, ClimbingRaisesOneRivalByOneAndKeepsTheOrder) {
    board->InitLeaderboard(2, 20);
    auto sum = [&] {
        int s = 0;
        for (const auto& r : board->GetLeaderboard()) s += r.isRealPlayer ? 0 : r.score;
        return s;
    };
    for (int i = 0; i < 10; ++i) {
        const int before = sum();
        board->UpdateOneFakePlayer();
        const int after = sum();
        // The cap is 2 + 5 = 7. A call may leave the sum unchanged only once some rival has
        // reached it; otherwise the sum grows by exactly one.
        EXPECT_TRUE(after == before + 1 || (after == before && MaxRival(board->GetLeaderboard()) == 7));
        const auto& rows = board->GetLeaderboard();
        for (size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k - 1].score, rows[k].score);
    }
}

TEST_F(LeaderboardTest, TheTextIsOneColouredLinePerRow) {
    // The rows are written straight into the list, already in order, so only the formatting is
    // tested. The player is placed third, where a rival would be bronze, to show that green takes
    // precedence.
    board->leaderboard = {PlayerRank("Emma", 7, false, false), PlayerRank("Carol", 5, false, false),
                          PlayerRank("You", 5, true, false), PlayerRank("Amy", 4, false, false),
                          PlayerRank("Paul", 2, false, false)};
    auto* label = GameObject::Create("Label")->AddComponent<Text>();
    board->tmpLeaderboard = label;
    board->UpdateTMPRank();
    EXPECT_EQ(label->text.str(),
              "<color=#FFD700>#1: Emma - 7</color>\n"
              "<color=#C0C0C0>#2: Carol - 5</color>\n"
              "<color=#00FF00>#3: You - 5</color>\n"
              "<color=white>#4: Amy - 4</color>\n"
              "<color=white>#5: Paul - 2</color>\n");
    // The player's green wins over the podium colours.
    EXPECT_EQ(ManagerLeaderboard::GetColorByRank(0, true), "<color=#00FF00>");
    EXPECT_EQ(ManagerLeaderboard::GetColorByRank(2, false), "<color=#CD7F32>");
    EXPECT_EQ(ManagerLeaderboard::GetColorByRank(9, false), "<color=white>");
}

TEST_F(LeaderboardTest, APoolSmallerThanTheListGivesFewerRowsNotAFault) {
    LogCapture cap;
    // Three names can fill only three of the nine rival places, so with the player the list has
    // four rows.
    board->englishNames = {"Ann", "Bob", "Cid"};
    board->InitLeaderboard(5, 10);
    ASSERT_EQ(board->GetLeaderboard().size(), 4u);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "3 rival names for 9 rivals"));
    // The climb must pick among the rivals that exist and not among the nine planned, or it would
    // reach past the end of the short list.
    Climb(50);
    EXPECT_EQ(board->GetLeaderboard().size(), 4u);
    board->englishNames.clear();
    board->InitLeaderboard(5, 10);
    ASSERT_EQ(board->GetLeaderboard().size(), 1u);
    EXPECT_TRUE(board->GetLeaderboard()[0].isRealPlayer);
    // Even with room for nobody and a name on offer, the list does not shrink below the player's
    // own row.
    board->MaxPlayers = 0;
    board->englishNames = {"Ann"};
    board->InitLeaderboard(5, 10);
    EXPECT_EQ(board->GetLeaderboard().size(), 1u) << "the player's row always stays";
}

TEST_F(LeaderboardTest, ThePlayersRowIsPutBackWhenMissing) {
    board->leaderboard = {PlayerRank("Emma", 7, false, false), PlayerRank("Amy", 1, false, false)};
    // InitLeaderboard has not been called, so the row put back has a score of 0 and sorts below
    // Amy's 1.
    board->UpdateLeaderboard();
    const auto& rows = board->GetLeaderboard();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[2].isRealPlayer);
    EXPECT_EQ(rows[2].score, 0);
}

TEST_F(LeaderboardTest, TheLoopRaisesARivalEveryTenToFifteenSecondsOfGameTime) {
    board->InitLeaderboard(0, 30);
    auto sum = [&] {
        int s = 0;
        for (const auto& r : board->GetLeaderboard()) s += r.isRealPlayer ? 0 : r.score;
        return s;
    };
    const int before = sum();
    // 540 frames of 1/60 s make 9 s, one second short of the shortest gap between rises.
    Frames(60 * 9, 1.0 / 60);
    EXPECT_EQ(sum(), before) << "nothing before ten seconds";
    // 22 s more make 31 s in total. Gaps of 15 s allow two rises by then (15 and 30) and gaps of
    // 10 s allow three (10, 20 and 30), which gives the two limits below.
    Frames(60 * 22, 1.0 / 60);
    EXPECT_GE(sum(), before + 2);
    EXPECT_LE(sum(), before + 3);
}

// Uses the full player world, because the board under test here is the one belonging to the HUD.
class LeaderboardOnHudTest : public test::PlayerTest {};

TEST_F(LeaderboardOnHudTest, TheHudDrawsTheListOnItsScreenCanvasAndTheBossBarShowsInAFight) {
    ManagerLeaderboard* board = ManagerLeaderboard::Instance();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->gameObject()->activeInHierarchy());
    EXPECT_EQ(board->tmpLeaderboard->canvas()->renderMode, RenderMode::ScreenSpaceOverlay);
    const std::string text = board->tmpLeaderboard->text.str();
    // Each row ends with a line break, so ten breaks mean ten rows were drawn.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
    EXPECT_NE(text.find("<color=#00FF00>"), std::string::npos);
    // The boss bar is part of the aiming panel of the fight, full at its start.
    Hud()->ActivePanelShootBazoka(true);
    Frames(1);
    HealthBossUI* bar = HealthBossUI::Current();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->gameObject()->activeInHierarchy());
    EXPECT_TRUE(bar->transform()->IsChildOf(Hud()->transform()));
    EXPECT_FLOAT_EQ(bar->slider->value(), 1);
    // No death action is passed, as a quarter of a full bar leaves 0.75 and the boss survives.
    bar->TakeDamage(0.25f, nullptr);
    EXPECT_FLOAT_EQ(bar->slider->value(), 0.75f);
}

}  // namespace
}  // namespace vorn
