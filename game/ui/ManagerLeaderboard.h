// ManagerLeaderboard: the player ranked against made-up rivals for the current map, drawn into
// one rich-text label. Scores are checkpoint counts: the player's is taken when the list is
// built; the rivals start around it and creep up one point every 10-15 s of game time, never
// more than five ahead of the player nor past the map's checkpoints. Nothing leaves the game.
// It sits on the HUD (a screen-space canvas) and builds its list afresh in each scene it is
// shown in.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "framework/core/Singleton.h"

namespace vorn {

struct PlayerRank {
    std::string playerName;
    int score = 0;
    bool isRealPlayer = false;
    bool isEqualBot = false;  // one of the two rivals kept level with the player

    PlayerRank() = default;
    PlayerRank(std::string name, int s, bool real, bool equal)
        : playerName(std::move(name)), score(s), isRealPlayer(real), isEqualBot(equal) {}
};

class ManagerLeaderboard : public Singleton<ManagerLeaderboard> {
public:
    Ref<Text> tmpLeaderboard;
    int MaxPlayers = 10;
    std::string realPlayerName = "You";
    std::vector<PlayerRank> leaderboard;
    std::vector<std::string> englishNames;  // empty in content: the bots' name pool

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Reads the player's checkpoint and the map's checkpoint count from the profile and the
    // catalogue; the two-argument forms take them given.
    void InitLeaderboard();
    void InitLeaderboard(int playerCheckPoint, int mapCheckPoints);
    void AddRealPlayerScore();
    void AddRealPlayerScore(int playerCheckPoint, int mapCheckPoints);
    void UpdateLeaderboard();
    void UpdateOneFakePlayer();
    void UpdateTMPRank();
    static std::string GetColorByRank(int rank, bool isRealPlayer);
    const std::vector<PlayerRank>& GetLeaderboard() const { return leaderboard; }
    // Rivals the list can hold: MaxPlayers - 1, but never more than the names in the pool.
    int RivalCount() const;

    static void Reflect(Reflector& r);

private:
    Routine UpdateLoop();
    int PlayerCheckPoint() const;
    int MapCheckPoints() const;
    CoroutineHandle corUpdate;
    int mapCheckPoints_ = 0;  // n of the list being run
    int builtForScene_ = 0;  // handle of the scene the list was built in; 0 = none yet
    // Kept between updates, so a refresh of the board reuses their storage.
    std::string rankText_;
    std::vector<PlayerRank*> candidates_;
};

}  // namespace vorn
