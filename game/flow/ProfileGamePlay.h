// ProfileGamePlay ("gameplay_data"): progress per mode, lists indexed by the mode index.
//
//   auto& g = DataManager::GamePlayUtility()->Profile;
//   g.OnChangedCheckPointInMap(2, [] { /* a new checkpoint */ });
//   if (g.GetModeCompleted(g.Map)) g.ResetMap();
//
// The lists are fitted to the mode catalogue at start (FitToModes). An index outside the
// lists (a mode the catalogue no longer has) changes nothing and reads as "no progress",
// with a warning, rather than touching memory that is not there.
#pragma once

#include <functional>
#include <vector>

#include "framework/data/DataUtility.h"

namespace vorn {

struct ProfileGamePlay {
    int Map = 0;                                 // current mode index
    std::vector<int> ListCheckPointEachMap{-1};  // per mode: highest checkpoint reached, -1 none
    std::vector<int> ListTimePlayGame;           // per mode: seconds played in this attempt
    std::vector<bool> ListModeCompleted;         // per mode: the end was reached

    template <class V>
    static void Fields(V& v) {
        v("Map", &ProfileGamePlay::Map)("ListCheckPointEachMap", &ProfileGamePlay::ListCheckPointEachMap)(
            "ListTimePlayGame", &ProfileGamePlay::ListTimePlayGame)("ListModeCompleted",
                                                                    &ProfileGamePlay::ListModeCompleted);
    }

    // Stores a higher checkpoint of the current mode and calls acOnChanged; a lower or equal one
    // changes nothing and calls nothing.
    void OnChangedCheckPointInMap(int idCheckPoint, const std::function<void()>& acOnChanged = nullptr);
    void IncreseCheckPointInMap();
    int CheckPointCurrent() const;
    int CheckPointInMode(int idMode) const;
    void SetModeCompleted();
    bool GetModeCompleted(int mode) const;
    int GetTimePlayGame() const;
    void IncreaseTimePlayGame();
    // Time 0, checkpoint -1, not completed: for the current mode or the given one.
    void ResetMap();
    void ResetMap(int mode);

    // One entry per mode in each list: missing entries are appended with "no progress", extra
    // ones dropped from the end. A current mode the catalogue no longer has becomes mode 0.
    void FitToModes(int modes);
};

class UtilityGamePlay : public DataUtility<ProfileGamePlay> {
public:
    using DataUtility::DataUtility;
};

}  // namespace vorn
