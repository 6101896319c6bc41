#include "game/ui/MenuPanel.h"

#include "engine/input/Input.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"

namespace vorn {

void MenuPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("textCoin", &MenuPanel::textCoin);
    r.Field("chooseModeTemplate", &MenuPanel::chooseModeTemplate);
    r.Field("content", &MenuPanel::content);
}

void MenuPanel::OnEnable() {
    BaseUI::OnEnable();
    if (!spawned_) SpawnMode();
}

void MenuPanel::SpawnMode() {
    // The panel is made (and enabled once) before the catalogue exists: the cards wait for it.
    if (!chooseModeTemplate || !content || !ManagerGame::isInitialized()) return;
    spawned_ = true;
    chooseModeTemplate->gameObject()->SetActive(false);
    const int modes = ManagerGame::Instance()->MapMax();
    // Cards side by side, centred, as wide as the template.
    const auto* cardRect = chooseModeTemplate->GetComponent<RectTransform>();
    const float step = (cardRect ? cardRect->sizeDelta().x : 400) + 40;
    for (int id = 0; id < modes; ++id) {
        ChooseMode* card = Instantiate(chooseModeTemplate.get(), content.get());
        if (auto* r = card->GetComponent<RectTransform>())
            r->SetAnchoredPosition(Vector2((id - (modes - 1) * 0.5f) * step, 0));
        card->gameObject()->SetActive(true);
        card->gameObject()->SetName("Mode " + std::to_string(id));
        card->SetMode(id);
        listChooseMode.emplace_back(card);
    }
}

void MenuPanel::SetInfo() {
    SceneManager::LoadScene("Menu");
    UpdateMode();
    OnChangedTextCoin();
    ManagerAudio::PlayMusic("BGMenu");
}

void MenuPanel::UpdateMode() {
    for (const auto& card : listChooseMode)
        if (card) card->OnChangedTextProgressCheckpoint();
}

void MenuPanel::OnChangedTextCoin() {
    const UtilityCoin* coins = DataManager::CoinUtility();
    if (textCoin) textCoin->text = std::to_string(coins ? coins->Profile.Coin : 0);
}

void MenuPanel::OnUpdate() {
    // Keys for the cards: 1-9 by place, Return for the current mode.
    for (int i = 0; i < 9 && i < static_cast<int>(listChooseMode.size()); ++i)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + i))) {
            if (listChooseMode[i]) listChooseMode[i]->OnClickChooseMode();
            return;
        }
    if (Input::GetKeyDown(KeyCode::Return)) {
        const UtilityGamePlay* gp = DataManager::GamePlayUtility();
        const int map = gp ? gp->Profile.Map : 0;
        for (const auto& card : listChooseMode)
            if (card && card->idMode == map && card->IsChoosable()) {
                card->OnClickChooseMode();
                return;
            }
        for (const auto& card : listChooseMode)
            if (card && card->IsChoosable()) {
                card->OnClickChooseMode();
                return;
            }
    }
}

VORN_COMPONENT(MenuPanel)

}  // namespace vorn
