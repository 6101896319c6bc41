// AnalyticFirebase: the game's analytics catalogue, one operation per event. Callers say when
// an event happens and pass the checkpoint (counting from 0), the mode name or a few fixed
// words; the catalogue fixes names and parameters. Every parameter value is sent as text.
// Mode names go into event names unchanged (no cleaning).
//   AnalyticFirebase::LogCheckpoint(0, "M0");   // "checkpoint_M0" with checkpoint = "1"
#pragma once

#include <string>
#include <string_view>

namespace vorn {

class AnalyticFirebase {
public:
    // prefix + mode, "checkpoint" = checkpoint + 1.
    static void LogCheckpoint(int checkpoint, std::string_view mode);
    static void LogLoseCheckpoint(int checkpoint, std::string_view mode);
    static void LogPopupCheckpoint(int checkpoint, std::string_view mode);
    static void LogCheckpointContinue(int checkpoint, std::string_view mode);
    static void LogPopupLose(int checkpoint, std::string_view mode);
    static void LogLoseSkip(int checkpoint, std::string_view mode);
    static void LogLoseNoThanks(int checkpoint, std::string_view mode);
    static void LogBoosterJetpack(int checkpoint, std::string_view mode);
    static void LogBoosterShield(int checkpoint, std::string_view mode);
    static void LogBoosterSpeed(int checkpoint, std::string_view mode);
    static void LogResetGame(int checkpoint, std::string_view mode);
    static void LogSettingsHome(int checkpoint, std::string_view mode);
    static void LogPopupTakeMe(int checkpoint, std::string_view mode);
    static void LogTakeMeLater(int checkpoint, std::string_view mode);
    static void LogPopupJetpack(int checkpoint, std::string_view mode);
    static void LogJetpackLater(int checkpoint, std::string_view mode);
    static void LogJetpackGetIt(int checkpoint, std::string_view mode);
    static void LogPopupShield(int checkpoint, std::string_view mode);
    static void LogShieldLater(int checkpoint, std::string_view mode);
    static void LogShieldGetIt(int checkpoint, std::string_view mode);
    static void LogPopupRevive(int checkpoint, std::string_view mode);
    static void LogReviveRevive(int checkpoint, std::string_view mode);
    static void LogReviveNoThanks(int checkpoint, std::string_view mode);

    // prefix + mode, "checkpoint" = the stored checkpoint as given.
    static void LogPopupRate(int checkpoint, std::string_view mode);
    static void LogRateClose(int checkpoint, std::string_view mode);

    // Fixed name, "mode" = mode.
    static void LogStartMode(std::string_view mode);
    static void LogPopupWin(std::string_view mode);
    static void LogWinPlayAgain(std::string_view mode);
    static void LogWinHome(std::string_view mode);
    static void LogPopupNewChapter(std::string_view mode);
    static void LogNewChapterHome(std::string_view mode);

    // "complete_map_" + mode, "completion_time" = whole minutes rounded up.
    static void LogTimeEndGame(double seconds, std::string_view mode);
    // "coins_" + mode, "coin" = coin index + 1.
    static void LogCoin(int coin, std::string_view mode);
    // "lose_by_" + mode, "lose" = the killer text.
    static void LogLoseBy(std::string_view nameAndCheckpoint, std::string_view mode);
    // "popup_shop_" + mode, no parameters.
    static void LogPopupShop(std::string_view mode);
    // "shop_claim_" + adsOrCoin ("reward" or "coin"), "character" = the skin's name.
    static void LogShopClaim(std::string_view nameCharacter, std::string_view adsOrCoin);
    // "take_me_take_now_" + mode, "character" = name + "_" + (checkpoint + 1).
    static void LogTakeMeTakeNow(std::string_view nameCharacter, int checkpoint, std::string_view mode);
    // "rate_star_" + mode, "star" = "1_3" or "4_5".
    static void LogRateStar(std::string_view star, std::string_view mode);
    // "new_chapter_teleport_" + contentAds ("ads" or "no_ads"), "mode" = mode.
    static void LogNewChapterTeleport(std::string_view mode, std::string_view contentAds);
    // Called by the settings toggles with "true"/"false"; they send nothing.
    static void LogSettingSound(std::string_view onOrOff);
    static void LogSettingMusic(std::string_view onOrOff);
    static void LogSettingVibrate(std::string_view onOrOff);
};

}  // namespace vorn
