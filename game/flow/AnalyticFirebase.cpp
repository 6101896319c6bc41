/*
 * Turns game events into a name, at most one text parameter and a call to the logging service. The
 * public methods mostly just choose the prefix, key and value; the helpers Checkpoint, WithMode
 * and FixedName shape these into one of the usual forms, and what is sent goes out through Send.
 * Nothing is remembered between calls, so they may come in any order and a repeated call sends a
 * repeated event.
 */
#include "game/flow/AnalyticFirebase.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "framework/core/Vorn.h"
#include "services/API.h"
#include "services/logevent/LogEventParameter.h"
#include "services/logevent/ServiceLogEvent.h"

namespace vorn {
namespace {

// One event: name, at most one text parameter, the development log line, then the service.
void Send(const std::string& name, const char* key, const std::string& value, const std::string& devLine) {
    // A null key means an event without parameters, and value is then ignored.
    LogEventParameter e(name);
    if (key) e.AddParam(key, value);
    if (Application::isDebugBuild()) Vorn::Log(devLine);
    // The service may be absent; the event is then dropped quietly, though a debug build has
    // already written its log line.
    if (auto* service = API::Get<ServiceLogEvent>()) service->Log(e);
}

// name = prefix + mode; the log line shows the value after "----".
void WithMode(const char* prefix, std::string_view mode, const char* key, const std::string& value) {
    // For example "coins_", mode "M0" and value "3" give the event "coins_M0" and the log line
    // "coins_M0----3".
    const std::string name = std::string(prefix) + std::string(mode);
    Send(name, key, value, name + "----" + value);
}

void Checkpoint(const char* prefix, int checkpoint, std::string_view mode) {
    // Widened before the addition so that the largest int cannot overflow: 2147483647 is sent as
    // "2147483648". A checkpoint of -1 is sent as "0".
    WithMode(prefix, mode, "checkpoint", std::to_string(static_cast<int64_t>(checkpoint) + 1));
}

void FixedName(const char* name, std::string_view mode) {
    // Here the mode is a parameter and not part of the event name, so all modes share one event.
    // The joined form, such as "start_mode_M0", appears only in the log line.
    Send(name, "mode", std::string(mode), std::string(name) + "_" + std::string(mode));
}

}  // namespace

// This method and those down to LogReviveNoThanks differ only in their prefix. They pass the index
// counted from 0, because Checkpoint adds the 1; adding it in the caller as well would report one
// checkpoint too many.
void AnalyticFirebase::LogCheckpoint(int c, std::string_view m) {
    Checkpoint("checkpoint_", c, m);
}
void AnalyticFirebase::LogLoseCheckpoint(int c, std::string_view m) {
    Checkpoint("lose_checkpoint_", c, m);
}
void AnalyticFirebase::LogPopupCheckpoint(int c, std::string_view m) {
    Checkpoint("popup_checkpoint_", c, m);
}
void AnalyticFirebase::LogCheckpointContinue(int c, std::string_view m) {
    Checkpoint("checkpoint_continue_", c, m);
}
void AnalyticFirebase::LogPopupLose(int c, std::string_view m) {
    Checkpoint("popup_lose_", c, m);
}
void AnalyticFirebase::LogLoseSkip(int c, std::string_view m) {
    Checkpoint("lose_skip_", c, m);
}
void AnalyticFirebase::LogLoseNoThanks(int c, std::string_view m) {
    Checkpoint("lose_nothanks_", c, m);
}
void AnalyticFirebase::LogBoosterJetpack(int c, std::string_view m) {
    Checkpoint("booster_jetpack_", c, m);
}
void AnalyticFirebase::LogBoosterShield(int c, std::string_view m) {
    Checkpoint("booster_shield_", c, m);
}
void AnalyticFirebase::LogBoosterSpeed(int c, std::string_view m) {
    Checkpoint("booster_speed_", c, m);
}
void AnalyticFirebase::LogResetGame(int c, std::string_view m) {
    Checkpoint("settings_reset_game_", c, m);
}
void AnalyticFirebase::LogSettingsHome(int c, std::string_view m) {
    Checkpoint("settings_home_", c, m);
}
void AnalyticFirebase::LogPopupTakeMe(int c, std::string_view m) {
    Checkpoint("popup_take_me_", c, m);
}
void AnalyticFirebase::LogTakeMeLater(int c, std::string_view m) {
    Checkpoint("take_me_later_", c, m);
}
void AnalyticFirebase::LogPopupJetpack(int c, std::string_view m) {
    Checkpoint("popup_jetpack_", c, m);
}
void AnalyticFirebase::LogJetpackLater(int c, std::string_view m) {
    Checkpoint("jetpack_later_", c, m);
}
void AnalyticFirebase::LogJetpackGetIt(int c, std::string_view m) {
    Checkpoint("jetpack_get_it_", c, m);
}
void AnalyticFirebase::LogPopupShield(int c, std::string_view m) {
    Checkpoint("popup_shield_", c, m);
}
void AnalyticFirebase::LogShieldLater(int c, std::string_view m) {
    Checkpoint("shield_later_", c, m);
}
void AnalyticFirebase::LogShieldGetIt(int c, std::string_view m) {
    Checkpoint("shield_get_it_", c, m);
}
void AnalyticFirebase::LogPopupRevive(int c, std::string_view m) {
    Checkpoint("popup_revive_", c, m);
}
void AnalyticFirebase::LogReviveRevive(int c, std::string_view m) {
    Checkpoint("revive_revive_", c, m);
}
void AnalyticFirebase::LogReviveNoThanks(int c, std::string_view m) {
    Checkpoint("revive_nothanks_", c, m);
}

// Goes round Checkpoint because nothing is added here: 4 is sent as "4", where LogCheckpoint would
// send "5". The -1 that BoxCheckPoint passes when there is no gameplay data therefore goes out as
// "-1".
void AnalyticFirebase::LogPopupRate(int c, std::string_view m) {
    WithMode("popup_rate_", m, "checkpoint", std::to_string(c));
}
void AnalyticFirebase::LogRateClose(int c, std::string_view m) {
    WithMode("rate_close_", m, "checkpoint", std::to_string(c));
}

void AnalyticFirebase::LogStartMode(std::string_view m) {
    FixedName("start_mode", m);
}
void AnalyticFirebase::LogPopupWin(std::string_view m) {
    FixedName("popup_win", m);
}
void AnalyticFirebase::LogWinPlayAgain(std::string_view m) {
    FixedName("win_btn_play_again", m);
}
void AnalyticFirebase::LogWinHome(std::string_view m) {
    FixedName("win_btn_home", m);
}
void AnalyticFirebase::LogPopupNewChapter(std::string_view m) {
    FixedName("popup_new_chapter", m);
}
void AnalyticFirebase::LogNewChapterHome(std::string_view m) {
    FixedName("new_chapter_home", m);
}

// 60 seconds give "1", 61 give "2" and half a second gives "1"; -5, NaN and infinity give "0".
void AnalyticFirebase::LogTimeEndGame(double seconds, std::string_view mode) {
    // Whole minutes, rounded up; a negative or broken time counts as none.
    const double minutes = std::isfinite(seconds) && seconds > 0 ? std::ceil(seconds / 60.0) : 0.0;
    // Converted to an integer first, since std::to_string of a double would give "2.000000" and
    // not "2".
    const std::string value = std::to_string(static_cast<int64_t>(minutes));
    // Calls Send directly because its log line shows the parameter's name and not the event's.
    Send("complete_map_" + std::string(mode), "completion_time", value, "completion_time: " + value);
}

// Takes the index counted from 0, so the first coin is sent as "1"; widened first for the same
// reason as in Checkpoint.
void AnalyticFirebase::LogCoin(int coin, std::string_view mode) {
    WithMode("coins_", mode, "coin", std::to_string(static_cast<int64_t>(coin) + 1));
}

// The text arrives finished, as BoxDeadZone::LoseByText builds it with the checkpoint already
// raised by 1, so no number is changed here.
void AnalyticFirebase::LogLoseBy(std::string_view nameAndCheckpoint, std::string_view mode) {
    WithMode("lose_by_", mode, "lose", std::string(nameAndCheckpoint));
}

void AnalyticFirebase::LogPopupShop(std::string_view mode) {
    const std::string name = "popup_shop_" + std::string(mode);
    Send(name, nullptr, {}, name);
}

// The way of paying takes the place of the mode in the name, so claims from all modes fall under
// the same event.
void AnalyticFirebase::LogShopClaim(std::string_view nameCharacter, std::string_view adsOrCoin) {
    WithMode("shop_claim_", adsOrCoin, "character", std::string(nameCharacter));
}

// The checkpoint counts from 0: name "Robot" with checkpoint 2 is sent as "Robot_3".
void AnalyticFirebase::LogTakeMeTakeNow(std::string_view nameCharacter, int checkpoint,
                                        std::string_view mode) {
    WithMode("take_me_take_now_", mode, "character",
             Format("{0}_{1}", {nameCharacter, static_cast<int64_t>(checkpoint) + 1}));
}

void AnalyticFirebase::LogRateStar(std::string_view star, std::string_view mode) {
    WithMode("rate_star_", mode, "star", std::string(star));
}

// The arguments swap their usual roles: contentAds ends the event name and mode becomes the
// parameter. Both have the same type, so a caller that mixes them up still compiles.
void AnalyticFirebase::LogNewChapterTeleport(std::string_view mode, std::string_view contentAds) {
    WithMode("new_chapter_teleport_", contentAds, "mode", std::string(mode));
}

void AnalyticFirebase::LogSettingSound(std::string_view) {}
void AnalyticFirebase::LogSettingMusic(std::string_view) {}
void AnalyticFirebase::LogSettingVibrate(std::string_view) {}

}  // namespace vorn
