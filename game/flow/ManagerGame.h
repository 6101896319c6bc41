// ManagerGame: the content catalogue (modes, character skins, enemy skins), loaded once when
// the manager is created, which also fits the saved profile to it. Kept across scene loads.
//   ManagerGame::Instance()->NameMode();         // name of the current mode
//   ManagerGame::Instance()->ListModeData[i]->Checkpoint;
#pragma once

#include <string>
#include <vector>

#include "framework/core/Singleton.h"
#include "game/flow/ModeData.h"
#include "game/flow/SkinCharacterData.h"
#include "game/flow/SkinEnemyData.h"

namespace vorn {

class ManagerGame : public Singleton<ManagerGame> {
public:
    std::vector<Ref<SkinCharacterData>> ListSkinCharacterData;
    std::vector<Ref<SkinEnemyData>> ListSkinEnemyData;
    std::vector<Ref<ModeData>> ListModeData;

    void Awake() override;

    // Loads the three folders, resets a worn skin past the catalogue, fits the profile.
    void LoadData();
    int MapMax() const { return static_cast<int>(ListModeData.size()); }
    // The current mode's record (ProfileGamePlay.Map), or null outside the catalogue.
    ModeData* CurrentMode() const;
    // NameMode of the current mode; empty outside the catalogue.
    std::string NameMode() const;
    int GetCheckpointInMap() const;
    // Marks the shop record whose NameSkin equals nameSkin (ignoring case) unlocked.
    void UnlockSkin(const std::string& nameSkin);

    // Every mode not coming soon has a scene "M" + index; false with an error naming the
    // first missing scene.
    bool CheckModeScenes(std::string* error = nullptr) const;

    // The name of the current mode without a live manager (analytics callers): "" when none.
    static std::string CurrentNameMode();
    // The music of play in the current mode: its record's Music, "BGIngame" without one.
    static std::string CurrentMusic();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
