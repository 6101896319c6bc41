/*
 * Offers one skin and carries out the player's answer. SetIdAndActiveSkin3D must come before Take
 * now, because the reward handler reads idSkin when it runs. Both buttons go through the shopui
 * helpers, whose callbacks run only while the panel still exists. SetInfo pauses the game and
 * Close lets it play, so each callback has to reach Close; a refused reward runs none, and the
 * popup stays open.
 */
#include "game/ui/TakeMePanel.h"

#include "engine/core/Log.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/flow/ProfileRules.h"
#include "game/player/ControllerPlayer.h"
#include "game/ui/ShopPanelAds.h"

namespace vorn {

namespace {
std::string ModeName() { return ManagerGame::CurrentNameMode(); }
int CheckPoint() { return ControllerMap::CurrentCheckPoint(); }
// Null when the game manager is not up, the id is out of range or the slot is empty, so callers
// need one check.
const SkinCharacterData* SkinDataAt(int id) {
    if (!ManagerGame::isInitialized()) return nullptr;
    const auto& skins = ManagerGame::Instance()->ListSkinCharacterData;
    return profile::InRange(skins, id) ? skins[id].get() : nullptr;
}
}  // namespace

void TakeMePanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("SkinPreview3D", &TakeMePanel::SkinPreview3D)
        .Field("cameraView3D", &TakeMePanel::cameraView3D)
        .Field("idSkin", &TakeMePanel::idSkin)
        .Field("btnLater", &TakeMePanel::btnLater)
        .Field("btnTakeNow", &TakeMePanel::btnTakeNow)
        .Field("txtNameSkin", &TakeMePanel::txtNameSkin);
}

void TakeMePanel::Awake() {
    BaseUI::Awake();
    shopui::Wire(this, btnLater, [this] { OnClickLater(); });
    shopui::Wire(this, btnTakeNow, [this] { OnClickTakeNow(); });
}

void TakeMePanel::SetInfo() { shopui::SetState(GameState::Pause); }

void TakeMePanel::SetIdAndActiveSkin3D(int id) {
    idSkin = id;
    if (SkinPreview3D) SkinPreview3D->SetCharacter(id);
    const SkinCharacterData* data = SkinDataAt(id);
    // For an unknown id idSkin is already stored, but the camera and the name keep their previous
    // values.
    if (!data) return;
    if (cameraView3D) cameraView3D->SetLocalPosition(data->PosCameraTakeMe);
    if (txtNameSkin) txtNameSkin->text = UIUtilities::ToTitleCaseWithUnderscore(data->NameSkin);
}

void TakeMePanel::OnClickLater() {
    shopui::Interstitial(this, "take_me_btn_later_" + ModeName(), [this] {
        // Logged when the interstitial is over, not at the click.
        AnalyticFirebase::LogTakeMeLater(CheckPoint(), ModeName());
        Close();
    });
}

void TakeMePanel::OnClickTakeNow() {
    shopui::Rewarded(this, "take_me_btn_take_now_" + ModeName(), [this] {
        const int id = idSkin;
        const SkinCharacterData* data = SkinDataAt(id);
        // An offer of a skin the catalogue does not have would leave the profile wearing nothing.
        if (!data) {
            Log::Warning("[VORN] |TakeMePanel| skin " + std::to_string(id) + " is not in the catalogue; nothing taken");
            Close();
            return;
        }
        UtilityShop* shop = DataManager::ShopUtility();
        if (shop) shop->Profile.SkinCurrent = id;
        AnalyticFirebase::LogTakeMeTakeNow(data->NameSkin, CheckPoint(), ModeName());
        Close();
        // The unlock comes before the map call below, which hides the pickups of owned skins and
        // so must find this one owned.
        if (shop) shop->Profile.SetUnlockSkin(id);
        if (ControllerPlayer* player = PlayerManager::GetPlayer<ControllerPlayer>()) player->OnChangedSkinCharacter(id);
        if (ControllerMap* map = ControllerMap::Current()) map->HideTakeSkinCharacterUnlocked();
    });
}

void TakeMePanel::Close() {
    OnHide();
    shopui::SetState(GameState::Playing);
}

VORN_COMPONENT(TakeMePanel)

}  // namespace vorn
