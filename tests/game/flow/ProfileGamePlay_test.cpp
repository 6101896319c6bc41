/*
 * Exercises the saved progress of each mode: its highest checkpoint, its play count and whether it
 * is completed. These live in three parallel lists indexed by mode, and Map picks the entry that
 * calls without a mode argument work on. FitToModes brings the lists to the same length and pulls
 * Map back into range, so the cases fit first and change progress afterwards. A checkpoint of -1
 * means that none has been reached.
 */
#include "game/flow/ProfileGamePlay.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace vorn {
namespace {

// Fitting comes first so that the time and completed lists get as many entries as there are
// checkpoints. The checkpoint list is then replaced by one of the same length, which keeps the
// three in step. Map is set last, so it can be put out of range on purpose.
ProfileGamePlay WithCheckpoints(std::vector<int> checkpoints, int map = 0) {
    ProfileGamePlay g;
    g.FitToModes(static_cast<int>(checkpoints.size()));
    g.ListCheckPointEachMap = std::move(checkpoints);
    g.Map = map;
    return g;
}

TEST(ProfileGamePlayTest, OnlyAHigherCheckpointIsStoredAndReported) {
    struct Case {
        int stored, id, expected;
        bool called;
    };
    // Each row is stored, id, expected, called. An id equal to the stored one (3 and 3) is not
    // news, so the callback stays silent, while id 0 over -1 counts as the first checkpoint
    // reached.
    const Case cases[] = {
        {3, 2, 3, false}, {3, 3, 3, false}, {-1, 0, 0, true}, {0, 5, 5, true}, {-1, -1, -1, false}};
    for (const Case& c : cases) {
        // Mode 1 is under test; mode 0 holds 7 as a bystander that must come through unchanged.
        ProfileGamePlay g = WithCheckpoints({7, c.stored}, 1);
        bool called = false;
        g.OnChangedCheckPointInMap(c.id, [&] { called = true; });
        EXPECT_EQ(g.CheckPointCurrent(), c.expected) << c.stored << " <- " << c.id;
        EXPECT_EQ(called, c.called) << c.stored << " <- " << c.id;
        EXPECT_EQ(g.CheckPointInMode(0), 7);
    }
    ProfileGamePlay g = WithCheckpoints({-1});
    g.OnChangedCheckPointInMap(1);  // no callback given
    EXPECT_EQ(g.CheckPointCurrent(), 1);
}

TEST(ProfileGamePlayTest, CountersAndResetsAffectOnlyTheirMode) {
    ProfileGamePlay g = WithCheckpoints({4, 6, 8}, 1);
    g.IncreseCheckPointInMap();
    g.IncreaseTimePlayGame();
    g.IncreaseTimePlayGame();
    g.SetModeCompleted();
    EXPECT_EQ(g.CheckPointCurrent(), 7);
    EXPECT_EQ(g.GetTimePlayGame(), 2);
    EXPECT_TRUE(g.GetModeCompleted(1));
    EXPECT_FALSE(g.GetModeCompleted(0));

    g.ResetMap();
    EXPECT_EQ(g.CheckPointCurrent(), -1);
    EXPECT_EQ(g.GetTimePlayGame(), 0);
    EXPECT_FALSE(g.GetModeCompleted(1));
    // With an argument the reset applies to that mode, not to the current one, which is still 1.
    g.ResetMap(2);
    EXPECT_EQ(g.CheckPointInMode(2), -1);
    EXPECT_EQ(g.CheckPointInMode(0), 4);
}

TEST(ProfileGamePlayTest, ACheckpointCountHasNoUpperBoundButDoesNotOverflow) {
    ProfileGamePlay g = WithCheckpoints({std::numeric_limits<int>::max()});
    g.IncreseCheckPointInMap();
    EXPECT_EQ(g.CheckPointCurrent(), std::numeric_limits<int>::max());
}

TEST(ProfileGamePlayTest, AModeOutsideTheListsChangesNothing) {
    // One below the first index, one past the last of three entries, and one far outside.
    for (int map : {-1, 3, 100}) {
        ProfileGamePlay g = WithCheckpoints({1, 2, 3});
        g.Map = map;
        LogCapture cap;
        g.OnChangedCheckPointInMap(5, [] { ADD_FAILURE() << "not called"; });
        g.IncreseCheckPointInMap();
        g.IncreaseTimePlayGame();
        g.SetModeCompleted();
        g.ResetMap();
        EXPECT_EQ(g.CheckPointCurrent(), -1);
        EXPECT_EQ(g.GetTimePlayGame(), 0);
        EXPECT_FALSE(g.GetModeCompleted(map));
        EXPECT_EQ(g.ListCheckPointEachMap, (std::vector<int>{1, 2, 3}));
        // Eight calls above use the bad mode but four messages are expected, so a call that starts
        // or stops logging shows up here.
        EXPECT_EQ(cap.Count("is outside the 3 saved entries"), 4) << map;
    }
}

TEST(ProfileGamePlayTest, FittingAppendsMissingModesAndCutsRemovedOnes) {
    struct Case {
        const char* name;
        std::vector<int> checkpoints;
        int modes;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"fresh install, three modes", {-1}, 3, {-1, -1, -1}},
        {"a fourth mode keeps the first three", {2, 0, 5}, 4, {2, 0, 5, -1}},
        {"removing the last mode drops its progress", {2, 0, 5}, 2, {2, 0}},
        {"no modes", {2}, 0, {}},
        {"a negative count is no modes", {2}, -3, {}},
    };
    for (const Case& c : cases) {
        ProfileGamePlay g;
        g.ListCheckPointEachMap = c.checkpoints;
        // 9 and true differ from the 0 and false that new entries get, so kept entries can be told
        // from appended ones.
        g.ListTimePlayGame = std::vector<int>(c.checkpoints.size(), 9);
        g.ListModeCompleted = std::vector<bool>(c.checkpoints.size(), true);
        g.FitToModes(c.modes);
        EXPECT_EQ(g.ListCheckPointEachMap, c.expected) << c.name;
        ASSERT_EQ(g.ListTimePlayGame.size(), c.expected.size()) << c.name;
        ASSERT_EQ(g.ListModeCompleted.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Going from 3 to 4 modes, indexes 0 to 2 keep 9 and true, and index 3 starts at 0 and
            // false.
            const bool kept = i < c.checkpoints.size();
            EXPECT_EQ(g.ListTimePlayGame[i], kept ? 9 : 0) << c.name;
            EXPECT_EQ(g.ListModeCompleted[i], kept) << c.name;
        }
    }
}

TEST(ProfileGamePlayTest, FittingMovesACurrentModeThatNoLongerExistsToModeZero) {
    ProfileGamePlay g;
    g.Map = 4;
    LogCapture cap;
    g.FitToModes(3);
    EXPECT_EQ(g.Map, 0);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "saved mode 4 is not in the 3 modes"));
    // 2 is the last valid index of three modes, so fitting must leave it alone.
    g.Map = 2;
    g.FitToModes(3);
    EXPECT_EQ(g.Map, 2);
}

}  // namespace
}  // namespace vorn
