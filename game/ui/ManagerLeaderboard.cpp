/*
 * Shows the player's checkpoint count among invented rivals whose scores start near it. Enabling
 * builds the list once per scene and starts a loop that, at random gaps of 10 to 15 seconds, tries
 * to raise one rival by a point. A new player score comes in through AddRealPlayerScore, which
 * also moves the rivals marked as equal. Changes go through UpdateLeaderboard for the order, and
 * UpdateTMPRank then writes the rows as rich text; a row's place in the list is its rank.
 */
#include "game/ui/ManagerLeaderboard.h"

#include <cstdio>

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "game/bots/ControllerBot.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"

namespace vorn {

void ManagerLeaderboard::Reflect(Reflector& r) {
    Singleton::Reflect(r);
    r.Field("tmpLeaderboard", &ManagerLeaderboard::tmpLeaderboard)
        .Field("MaxPlayers", &ManagerLeaderboard::MaxPlayers)
        .Field("realPlayerName", &ManagerLeaderboard::realPlayerName)
        .Field("englishNames", &ManagerLeaderboard::englishNames);
}

void ManagerLeaderboard::Awake() {
    Singleton::Awake();
    // One pool of rival names for the bots' labels and the list.
    if (englishNames.empty()) englishNames = BotNameLabel::DefaultNames();
}

void ManagerLeaderboard::OnEnable() {
    Singleton::OnEnable();
    stored() = this;
    // The HUD outlives scenes: a scene it has not built the list in gets a fresh one.
    const Scene* scene = SceneManager::GetActiveScene();
    const int handle = scene ? scene->handle() : 0;
    if (builtForScene_ == 0 || handle != builtForScene_) {
        // A stored 0 forces a build. Without a scene the handle is 0 and -1 is stored, so a later
        // 0 does not match it and the list is built again.
        builtForScene_ = handle == 0 ? -1 : handle;
        InitLeaderboard();
        UpdateTMPRank();
        candidates_.reserve(leaderboard.capacity());  // picked from in later frames
    }
    // Stopping the old loop first keeps a second one from running beside it and raising rivals
    // twice as often.
    StopCoroutine(corUpdate);
    corUpdate = StartCoroutine(UpdateLoop(), "UpdateLeaderboard");
}

void ManagerLeaderboard::OnDisable() {
    StopCoroutine(corUpdate);
    Singleton::OnDisable();
}

int ManagerLeaderboard::PlayerCheckPoint() const {
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    return gp ? gp->Profile.CheckPointCurrent() : 0;
}

int ManagerLeaderboard::MapCheckPoints() const {
    return ManagerGame::isInitialized() ? ManagerGame::Instance()->GetCheckpointInMap() : 0;
}

int ManagerLeaderboard::RivalCount() const {
    // A MaxPlayers of 0 or 1 gives no rivals, and the pool's size is the ceiling: 12 places with 8
    // names give 8 rivals.
    return std::clamp(MaxPlayers - 1, 0, static_cast<int>(englishNames.size()));
}

void ManagerLeaderboard::InitLeaderboard() { InitLeaderboard(PlayerCheckPoint(), MapCheckPoints()); }

void ManagerLeaderboard::InitLeaderboard(int p, int n) {
    // Before the first checkpoint the profile holds -1: no checkpoint yet is a score of 0.
    n = std::max(0, n);
    // n is floored first because clamp needs a lower bound that is not above the upper one.
    p = std::clamp(p, 0, n);
    mapCheckPoints_ = n;
    leaderboard.clear();
    leaderboard.emplace_back(realPlayerName, p, true, false);
    AddRealPlayerScore(p, n);
    // Shuffle: each name ordered by a fresh random key.
    std::vector<std::pair<float, std::string>> keyed;
    keyed.reserve(englishNames.size());
    for (const auto& name : englishNames) keyed.emplace_back(Random::value(), name);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) englishNames[i] = std::move(keyed[i].second);
    // A pool smaller than the list leaves rows empty rather than reading past its end.
    const int rivals = RivalCount();
    if (rivals < MaxPlayers - 1)
        Log::Warning("[ManagerLeaderboard] " + std::to_string(englishNames.size()) + " rival names for " +
                     std::to_string(MaxPlayers - 1) + " rivals: the list is shorter");
    for (int i = 0; i < rivals; ++i) {
        // The first two rivals are the equal ones and start on the player's score;
        // AddRealPlayerScore later draws them again within a point of it.
        const bool level = i < 2;
        const int b = level ? p : p + Random::Range(-5, 6);
        // With p = 8 and n = 10 the ordinary rivals draw 3 to 13, and anything above 10 becomes
        // 10; a draw of 0 or less becomes 1.
        const int score = b <= 0 ? 1 : std::min(b, n);
        leaderboard.emplace_back(englishNames[i], score, false, level);
    }
    UpdateLeaderboard();
}

void ManagerLeaderboard::AddRealPlayerScore() { AddRealPlayerScore(std::max(0, PlayerCheckPoint()), MapCheckPoints()); }

void ManagerLeaderboard::AddRealPlayerScore(int p, int n) {
    for (auto& row : leaderboard) {
        if (row.isRealPlayer) {
            row.score = p;
        } else if (row.isEqualBot) {
            // Range excludes its upper bound, so an equal rival is drawn one below, level with or
            // one above the player; ordinary rivals keep their score.
            const int s = p + Random::Range(-1, 2);
            row.score = s <= 0 ? 1 : std::min(s, n);
        }
    }
    UpdateLeaderboard();
    UpdateTMPRank();
}

void ManagerLeaderboard::UpdateLeaderboard() {
    // Highest first; on a tie the player before the rivals; otherwise the previous order.
    const auto better = [](const PlayerRank& a, const PlayerRank& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.isRealPlayer && !b.isRealPlayer;
    };
    const auto player = std::find_if(leaderboard.begin(), leaderboard.end(), [](const PlayerRank& r) { return r.isRealPlayer; });
    const bool hasPlayer = player != leaderboard.end();
    const PlayerRank remembered = hasPlayer ? *player : PlayerRank(realPlayerName, 0, true, false);
    // Stable insertion sort: a dozen rows, and std::stable_sort takes a heap buffer each time.
    const auto sort = [&] {
        for (size_t i = 1; i < leaderboard.size(); ++i)
            for (size_t j = i; j > 0 && better(leaderboard[j], leaderboard[j - 1]); --j)
                std::swap(leaderboard[j], leaderboard[j - 1]);
    };
    sort();
    // A list without the player gets a row with score 0, and the second sort puts it in its place.
    if (!hasPlayer) {
        leaderboard.push_back(remembered);
        sort();
    }
    const size_t keep = static_cast<size_t>(std::max(1, MaxPlayers));
    if (leaderboard.size() > keep) leaderboard.resize(keep);
}

void ManagerLeaderboard::UpdateOneFakePlayer() {
    const auto player = std::find_if(leaderboard.begin(), leaderboard.end(), [](const PlayerRank& r) { return r.isRealPlayer; });
    if (player == leaderboard.end()) return;
    // A rival may climb to five above the player but not past the map's checkpoint count: player 4
    // on a map of 10 gives 9, so a rival at 8 can rise and one at 9 cannot.
    const int maxScore = std::min(mapCheckPoints_, player->score + 5);
    std::vector<PlayerRank*>& candidates = candidates_;
    candidates.clear();
    for (auto& row : leaderboard)
        if (!row.isRealPlayer && row.score < maxScore) candidates.push_back(&row);
    if (candidates.empty()) return;
    candidates[Random::Range(0, static_cast<int>(candidates.size()))]->score += 1;
    // The pointers name places in the list, and the sort below changes which rival stands there,
    // so none may be used after it.
    candidates.clear();
    UpdateLeaderboard();
}

std::string ManagerLeaderboard::GetColorByRank(int rank, bool isRealPlayer) {
    if (isRealPlayer) return "<color=#00FF00>";
    switch (rank) {
        case 0: return "<color=#FFD700>";
        case 1: return "<color=#C0C0C0>";
        case 2: return "<color=#CD7F32>";
        default: return "<color=white>";
    }
}

void ManagerLeaderboard::UpdateTMPRank() {
    // Clearing the member string keeps its capacity, so repeated repaints can reuse the buffer.
    std::string& out = rankText_;
    out.clear();
    char number[32];
    for (size_t i = 0; i < leaderboard.size(); ++i) {
        const PlayerRank& row = leaderboard[i];
        out += GetColorByRank(static_cast<int>(i), row.isRealPlayer);
        std::snprintf(number, sizeof number, "#%zu: ", i + 1);
        out += number;
        out += row.playerName;
        std::snprintf(number, sizeof number, " - %d", row.score);
        out += number;
        out += "</color>\n";
    }
    if (tmpLeaderboard) tmpLeaderboard->text = std::string_view(out);
}

Routine ManagerLeaderboard::UpdateLoop() {
    for (;;) {
        // The wait comes first, so the loop leaves a freshly built list alone for at least 10
        // seconds.
        co_await WaitForSeconds(Random::Range(10.0f, 15.0f));
        UpdateOneFakePlayer();
        UpdateLeaderboard();
        UpdateTMPRank();
    }
}

VORN_COMPONENT(ManagerLeaderboard)

}  // namespace vorn
