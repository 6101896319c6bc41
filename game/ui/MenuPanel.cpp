/*
 * Builds the mode cards from a hidden template and keeps the row, the coin label and the keyboard
 * focus in step with the profile. OnEnable calls SpawnMode, which fills listChooseMode once;
 * UpdateMode, CurrentCard and the number keys then work from that list, where a card's index is
 * also its mode id. SetInfo refreshes the contents for a show. The button handlers open other
 * panels through UIManager, two of them by name.
 */
#include "game/ui/MenuPanel.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIProgress.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/ui/CointText.h"
#include "game/ui/SettingsPanel.h"

namespace vorn {

namespace {
// The shop and the wheel are named, not included: the menu only opens them.
void ShowByName(const char* typeName) {
    // A false result is only logged, so a press for a missing panel leaves the menu as it was.
    if (!UIManager::ShowPanelByName(typeName, 0))
        Log::Error(std::string("[MenuPanel] the ") + typeName + " panel does not exist (yet): nothing to open");
}
}  // namespace

void MenuPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnSettings", &MenuPanel::btnSettings)
        .Field("btnShop", &MenuPanel::btnShop)
        .Field("btnLuckyWheel", &MenuPanel::btnLuckyWheel)
        .Field("textCoin", &MenuPanel::textCoin)
        .Field("chooseModeTemplate", &MenuPanel::chooseModeTemplate)
        .Field("content", &MenuPanel::content)
        .Field("keyFocus", &MenuPanel::keyFocus)
        .Field("cardGap", &MenuPanel::cardGap);
}

void MenuPanel::Awake() {
    BaseUI::Awake();
    // The inner lambda copies the member pointer, because the parameter is gone by the time a
    // click arrives. A button that was not assigned is skipped.
    const auto wire = [this](const Ref<Button>& b, void (MenuPanel::*handler)()) {
        if (!b) return;
        b->onClick.AddListener(this, [this, handler] { (this->*handler)(); });
        UIUtilities::AddResizeEffect(b.get());
    };
    wire(btnSettings, &MenuPanel::OnClickBtnSettings);
    wire(btnShop, &MenuPanel::OnClickBtnShop);
    wire(btnLuckyWheel, &MenuPanel::OnClickBtnLuckyWheel);
}

void MenuPanel::OnEnable() {
    BaseUI::OnEnable();
    // When SpawnMode returns early the flag stays false, so the next enable tries again.
    if (!spawned_) SpawnMode();
}

void MenuPanel::SpawnMode() {
    // Made at the first show with a catalogue (the panel exists before the catalogue does).
    if (spawned_ || !chooseModeTemplate || !content || !ManagerGame::isInitialized()) return;
    // Set only once all the preconditions hold; set any earlier, a show without a catalogue would
    // use up the single chance to build the cards.
    spawned_ = true;
    // The template is switched off so that it does not appear as an extra card; each copy is
    // switched on below.
    chooseModeTemplate->gameObject()->SetActive(false);
    const int modes = ManagerGame::Instance()->MapMax();
    std::vector<Ref<Selectable>> cards;
    for (int id = 0; id < modes; ++id) {
        ChooseMode* card = Instantiate(chooseModeTemplate.get(), content.get());
        card->gameObject()->SetName("Mode " + std::to_string(id));
        card->gameObject()->SetActive(true);
        card->SetMode(id);
        // Every card goes in here, even one without a button, which keeps index and mode id equal.
        // Only cards with a button join the focus order.
        listChooseMode.emplace_back(card);
        if (card->btnChoose) cards.emplace_back(card->btnChoose.get());
    }
    // Needs the complete list, as both the scale and the centring depend on the number of cards.
    LayOutCards();
    // The cards come first in the keyboard order, the buttons after them.
    if (keyFocus) keyFocus->items.insert(keyFocus->items.begin(), cards.begin(), cards.end());
}

void MenuPanel::LayOutCards() {
    // Side by side and centred; more cards than fit are made smaller, never cut.
    const auto* cardRect = chooseModeTemplate->GetComponent<RectTransform>();
    const auto* area = content->gameObject()->GetComponent<RectTransform>();
    const float width = cardRect ? cardRect->sizeDelta().x : 400;
    const int n = static_cast<int>(listChooseMode.size());
    if (n == 0) return;
    // n cards span n * step - cardGap, since no gap follows the last one. Five cards of 400 with a
    // gap of 40 span 5 * 440 - 40 = 2160; in an area 1080 wide the scale becomes 0.5.
    const float step = width + cardGap;
    // The whole row shrinks (the cards' own scale belongs to their press effect).
    const float scale = area && n * step - cardGap > area->rect().width ? area->rect().width / (n * step - cardGap) : 1;
    content->SetLocalScale(Vector3(scale, scale, 1));
    // Offsets are symmetric about 0: with a step of 440, two cards sit at -220 and 220, three at
    // -440, 0 and 440.
    for (int i = 0; i < n; ++i)
        if (auto* r = listChooseMode[i]->GetComponent<RectTransform>())
            r->SetAnchoredPosition(Vector2((i - (n - 1) * 0.5f) * step, 0));
}

void MenuPanel::SetInfo() {
    SceneManager::LoadScene("Menu");
    UpdateMode();
    OnChangedTextCoin();
    ManagerAudio::PlayMusic("BGMenu");
    // With no card to choose, the focus stays where it was.
    if (keyFocus)
        if (ChooseMode* card = CurrentCard(); card && card->btnChoose) keyFocus->Focus(card->btnChoose.get());
}

void MenuPanel::UpdateMode() {
    for (const auto& card : listChooseMode)
        if (card) card->OnChangedTextProgressCheckpoint();
}

void MenuPanel::OnChangedTextCoin() {
    // The previous count is stopped first, so that two tweens do not write to the same label.
    // ShopPanel also calls this after a purchase.
    tweenCoin.Kill();
    const UtilityCoin* coins = DataManager::CoinUtility();
    tweenCoin = CointText::AnimateLabel(textCoin.get(), coins ? coins->Profile.Coin : 0);
}

void MenuPanel::OnClickBtnSettings() {
    ManagerAudio::AudioClickBtn();
    UIManager::ShowPanel<SettingsPanel>(0);
}

void MenuPanel::OnClickBtnShop() {
    ManagerAudio::AudioClickBtn();
    ShowByName("ShopPanel");
}

void MenuPanel::OnClickBtnLuckyWheel() {
    ManagerAudio::AudioClickBtn();
    ShowByName("LuckyWheelPanel");
}

// The first pass wants the profile's own mode, but only if it can be chosen; the second takes the
// lowest id that can. Returns null when neither finds one, so callers must check.
ChooseMode* MenuPanel::CurrentCard() const {
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    const int map = gp ? gp->Profile.Map : 0;
    for (const auto& card : listChooseMode)
        if (card && card->idMode == map && card->IsChoosable()) return card.get();
    for (const auto& card : listChooseMode)
        if (card && card->IsChoosable()) return card.get();
    return nullptr;
}

void MenuPanel::OnUpdate() {
    // 1-9: the card of that place, pressed as a finger would.
    if (!keyFocus || !keyFocus->OnTop()) return;
    // Relies on the digit key codes being consecutive: Alpha3 is Alpha1 + 2 and reaches index 2,
    // the third card. Cards past the ninth have no key.
    for (int i = 0; i < 9 && i < static_cast<int>(listChooseMode.size()); ++i)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + i))) {
            if (ChooseMode* card = listChooseMode[i].get(); card && card->btnChoose) {
                keyFocus->Focus(card->btnChoose.get());
                // A card that cannot be chosen still takes the focus but is not pressed.
                if (card->IsChoosable()) keyFocus->Press(card->btnChoose.get());
            }
            return;
        }
}

VORN_COMPONENT(MenuPanel)

}  // namespace vorn
