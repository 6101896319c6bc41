/*
 * Reads and changes the per-mode progress lists, mostly for the mode in Map. Each access tests the
 * index against the very list it touches, because the lists can differ in length until FitToModes
 * has run. The checkpoint, completion and time writers log a bad index, while the readers and
 * ResetMap pass over it silently.
 */
#include "game/flow/ProfileGamePlay.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/flow/ProfileRules.h"

namespace vorn {

namespace {
constexpr std::string_view kSection = "ProfileGamePlay";
}

void ProfileGamePlay::OnChangedCheckPointInMap(int idCheckPoint, const std::function<void()>& acOnChanged) {
    if (!profile::InRange(ListCheckPointEachMap, Map))
        return profile::OutOfRange(kSection, "mode", Map, ListCheckPointEachMap.size());
    if (ListCheckPointEachMap[Map] >= idCheckPoint) return;
    ListCheckPointEachMap[Map] = idCheckPoint;
    // Runs after the store, so a callback that asks for CheckPointCurrent gets the new value.
    if (acOnChanged) acOnChanged();
}

void ProfileGamePlay::IncreseCheckPointInMap() {
    if (!profile::InRange(ListCheckPointEachMap, Map))
        return profile::OutOfRange(kSection, "mode", Map, ListCheckPointEachMap.size());
    // The first step from -1 gives checkpoint 0; at the largest int the value stays put.
    ListCheckPointEachMap[Map] = profile::SaturatingAdd(ListCheckPointEachMap[Map], 1);
}

int ProfileGamePlay::CheckPointCurrent() const {
    return CheckPointInMode(Map);
}

int ProfileGamePlay::CheckPointInMode(int idMode) const {
    return profile::InRange(ListCheckPointEachMap, idMode) ? ListCheckPointEachMap[idMode] : -1;
}

void ProfileGamePlay::SetModeCompleted() {
    if (!profile::InRange(ListModeCompleted, Map))
        return profile::OutOfRange(kSection, "mode", Map, ListModeCompleted.size());
    ListModeCompleted[Map] = true;
}

bool ProfileGamePlay::GetModeCompleted(int mode) const {
    return profile::InRange(ListModeCompleted, mode) && ListModeCompleted[mode];
}

int ProfileGamePlay::GetTimePlayGame() const {
    return profile::InRange(ListTimePlayGame, Map) ? ListTimePlayGame[Map] : 0;
}

void ProfileGamePlay::IncreaseTimePlayGame() {
    if (!profile::InRange(ListTimePlayGame, Map))
        return profile::OutOfRange(kSection, "mode", Map, ListTimePlayGame.size());
    ListTimePlayGame[Map] = profile::SaturatingAdd(ListTimePlayGame[Map], 1);
}

void ProfileGamePlay::ResetMap() {
    ResetMap(Map);
}

void ProfileGamePlay::ResetMap(int mode) {
    // The lists are tested one by one, so a short one does not keep the others from being reset.
    if (profile::InRange(ListTimePlayGame, mode)) ListTimePlayGame[mode] = 0;
    if (profile::InRange(ListCheckPointEachMap, mode)) ListCheckPointEachMap[mode] = -1;
    if (profile::InRange(ListModeCompleted, mode)) ListModeCompleted[mode] = false;
}

void ProfileGamePlay::FitToModes(int modes) {
    modes = std::max(modes, 0);
    const auto n = static_cast<size_t>(modes);
    // Append where an entry is missing, then cut what the catalogue no longer has.
    if (ListCheckPointEachMap.size() < n) ListCheckPointEachMap.resize(n, -1);
    if (ListModeCompleted.size() < n) ListModeCompleted.resize(n, false);
    if (ListTimePlayGame.size() < n) ListTimePlayGame.resize(n, 0);
    // Each list now has at least n entries, so these calls can only cut. Growing with them alone
    // would give new modes checkpoint 0, which reads as reached, instead of -1: for 3 modes, {4}
    // must become {4, -1, -1}.
    ListCheckPointEachMap.resize(n);
    ListModeCompleted.resize(n);
    ListTimePlayGame.resize(n);
    // With no modes at all there is no valid index to fall back to, so Map is left as it is.
    if (modes > 0 && (Map < 0 || Map >= modes)) {
        Log::Warning("[VORN] |ProfileGamePlay| saved mode " + std::to_string(Map) + " is not in the " +
                     std::to_string(modes) + " modes; using mode 0");
        Map = 0;
    }
}

}  // namespace vorn
