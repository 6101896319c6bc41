/*
 * Loads the mode and skin records from the resources and answers questions about the current mode.
 * A mode is known by its index in ListModeData, and that same number is the profile's Map and the
 * number in its scene name. Awake loads everything and adjusts the saved profile to it, so the
 * profile sections need to exist by then; those that do not are passed over.
 */
#include "game/flow/ManagerGame.h"

#include "engine/text/Format.h"
#include "game/flow/DataManager.h"
#include "game/flow/ProfileRules.h"

namespace vorn {

void ManagerGame::Reflect(Reflector& r) { TickBehaviour::Reflect(r); }

void ManagerGame::Awake() {
    TickBehaviour::Awake();
    stored() = this;
    KeepAcrossLoads(gameObject());
    LoadData();
}

void ManagerGame::LoadData() {
    // Emptied first, so a second call rebuilds the lists instead of appending duplicates.
    ListSkinCharacterData.clear();
    ListSkinEnemyData.clear();
    ListModeData.clear();
    for (auto* s : Resources::LoadAll<SkinCharacterData>("SkinCharacterData")) ListSkinCharacterData.emplace_back(s);
    for (auto* s : Resources::LoadAll<SkinEnemyData>("SkinEnemyData")) ListSkinEnemyData.emplace_back(s);
    for (auto* m : Resources::LoadAll<ModeData>("ModeData")) ListModeData.emplace_back(m);

    const int skins = static_cast<int>(ListSkinCharacterData.size());
    if (UtilityShop* shop = DataManager::ShopUtility()) {
        int& worn = shop->Profile.SkinCurrent;
        // With 4 skins the valid indexes are 0 to 3, so a saved 4 or -1 falls back to 0. This is
        // settled before the shop list is fitted below.
        if (worn >= skins || worn < 0) worn = 0;
    }
    std::vector<int> coinsPerMode;
    // An empty record counts as 0 coins but keeps its place, so the counts stay aligned with the
    // mode indexes.
    for (const auto& m : ListModeData) coinsPerMode.push_back(m ? m->NumberCoin : 0);
    DataManager::FitToCatalogue(coinsPerMode, skins);

    std::string error;
    // A missing scene is only logged; the catalogue stays loaded and usable.
    if (!CheckModeScenes(&error)) Log::Error(error);
}

bool ManagerGame::CheckModeScenes(std::string* error) const {
    for (size_t i = 0; i < ListModeData.size(); ++i) {
        // Skipped modes still use up their index: if mode 2 is coming soon, mode 3 must still have
        // "M3".
        if (!ListModeData[i] || ListModeData[i]->IsComingSoon) continue;
        const std::string scene = "M" + std::to_string(i);
        if (!SceneManager::SceneExists(scene)) {
            if (error)
                *error = "[ManagerGame] mode " + std::to_string(i) + " ('" + ListModeData[i]->NameMode +
                         "') has no scene \"" + scene + "\" (content/scenes/" + scene + ".json)";
            return false;
        }
    }
    return true;
}

ModeData* ManagerGame::CurrentMode() const {
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    if (!gp || !profile::InRange(ListModeData, gp->Profile.Map)) return nullptr;
    return ListModeData[gp->Profile.Map].get();
}

std::string ManagerGame::NameMode() const {
    const ModeData* m = CurrentMode();
    return m ? m->NameMode : std::string();
}

int ManagerGame::GetCheckpointInMap() const {
    const ModeData* m = CurrentMode();
    return m ? m->GetCheckpoint() : 0;
}

void ManagerGame::UnlockSkin(const std::string& nameSkin) {
    UtilityShop* shop = DataManager::ShopUtility();
    if (!shop) return;
    // The first record that matches is unlocked and ends the search; a name that matches none
    // changes nothing.
    for (auto& entry : shop->Profile.ListShopData)
        if (entry && EqualsIgnoreCase(entry->NameSkin, nameSkin)) {
            entry->isUnlocked = true;
            return;
        }
}

std::string ManagerGame::CurrentNameMode() {
    ManagerGame* m = FindStored();
    return m ? m->NameMode() : std::string();
}

std::string ManagerGame::CurrentMusic() {
    CurrentNameMode();  // finds the manager when none is stored yet
    const ModeData* m = stored() ? stored()->CurrentMode() : nullptr;
    return m && !m->Music.empty() ? m->Music : std::string("BGIngame");
}

VORN_COMPONENT(ManagerGame)

}  // namespace vorn
