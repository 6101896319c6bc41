/*
 * Handles whoever enters a checkpoint trigger. The player's entry goes to the saved profile, which
 * is handed OnChangedCheckPointPlayer as a callback; that callback sends the events, shows the
 * effect and, past the first checkpoint, opens one popup. Bots leave the profile alone and are
 * given a new place to go. The choice between the rate popup and the checkpoint popup is split in
 * three: Parse reads the remote text, a free function holds the rule, and the member
 * IsShowPopupRate feeds it the current values.
 */
#include "game/flow/BoxCheckPoint.h"

#include <set>

#include "framework/core/PoolManager.h"
#include "framework/ui/UIManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/bots/AIBot.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/Vibrate.h"
#include "game/ui/FlowPopups.h"
#include "services/API.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {

void BoxCheckPoint::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("effectCheckPoint", &BoxCheckPoint::effectCheckPoint);
    r.Field("listPosMoveDie", &BoxCheckPoint::listPosMoveDie);
    r.Field("targetBotTele", &BoxCheckPoint::targetBotTele);
    r.Field("idCheckPoint", &BoxCheckPoint::idCheckPoint);
}

void BoxCheckPoint::Awake() {
    TickBehaviour::Awake();
    // Hidden at start whatever the scene holds; SetCheckPointCompleted shows it.
    if (effectCheckPoint) effectCheckPoint->SetActive(false);
    colliCheckPoint = GetComponent<Collider>();
}

void BoxCheckPoint::SetCheckPoint(int id, bool isEndMap) {
    (void)isEndMap;
    idCheckPoint = id;
}

void BoxCheckPoint::SetCheckPointCompleted() {
    if (effectCheckPoint) effectCheckPoint->SetActive(true);
}

void BoxCheckPoint::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    // Recording, events and popup all hang on the profile's callback, so without gameplay data the
    // player's entry does nothing.
    if (go->CompareTag("Player"))
        if (UtilityGamePlay* gp = DataManager::GamePlayUtility())
            gp->Profile.OnChangedCheckPointInMap(idCheckPoint, [this] { OnChangedCheckPointPlayer(); });
    if (AIBot* bot = go->GetComponentInParent<AIBot>()) {
        // A teleport target comes first: such a bot neither has its move target advanced nor takes
        // part in the random draw below.
        if (targetBotTele) {
            bot->targetMoveDie = targetBotTele;
            bot->isMoveDie = true;
            bot->isMoveTele = true;
        } else {
            bot->IncreaseTargetMove(idCheckPoint);
            // The upper bound is excluded, as the list index on the next line also relies on, so
            // the draw is 0, 1 or 2 and about one bot in three is sent to a death spot.
            if (!listPosMoveDie.empty() && Random::Range(0, 3) == 0) {
                bot->targetMoveDie = listPosMoveDie[Random::Range(0, static_cast<int>(listPosMoveDie.size()))];
                bot->isMoveDie = true;
                // Clears what an earlier teleport checkpoint may have left set on this bot.
                bot->isMoveTele = false;
            }
        }
    }
}

void BoxCheckPoint::OnChangedCheckPointPlayer() {
    const int cp = ControllerMap::CurrentCheckPoint();
    const std::string mode = ManagerGame::CurrentNameMode();
    // Asked once and kept, because NumberShowRate rises below and could change the answer: with
    // MaxShowPopup 1, the first showing already turns it to false.
    const bool rate = IsShowPopupRate();
    if (idCheckPoint > 0 && !rate) AnalyticFirebase::LogPopupCheckpoint(cp, mode);
    AnalyticFirebase::LogCheckpoint(cp, mode);
    SetCheckPointCompleted();
    // Checkpoint 0 sends its event and shows its effect, but gets no vibration, popup or burst.
    if (idCheckPoint == 0) return;
    Vibrate::PlayVibrate();
    if (rate) {
        UIManager::ShowPanel<RatePanel>(0);
        if (UtilityRate* r = DataManager::RateUtility()) r->Profile.NumberShowRate += 1;
        const UtilityGamePlay* gp = DataManager::GamePlayUtility();
        AnalyticFirebase::LogPopupRate(gp ? gp->Profile.CheckPointCurrent() : -1, mode);
    } else {
        UIManager::ShowPanel<CheckPointPanel>(0);
    }
    SpawnEffectCollider();
}

std::optional<PopupRateSetting> PopupRateSetting::Parse(const std::string& text) {
    // Empty text counts as no setting and is not reported.
    if (text.empty()) return std::nullopt;
    // One line per distinct unusable text, not one per checkpoint.
    static std::set<std::string> reported;
    auto bad = [&](const std::string& why) -> std::optional<PopupRateSetting> {
        if (reported.insert(text).second)
            Log::Warning("[BoxCheckPoint] remote \"PopupRate\" " + why + "; the checkpoint popup is used");
        return std::nullopt;
    };
    // The last argument makes the parser return a discarded value for broken text where it would
    // otherwise throw.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return bad("is not a JSON object");
    PopupRateSetting s;
    auto readInt = [&](const char* key, int& out) {
        auto it = j.find(key);
        // Only JSON integers pass, so 3.5 or "3" in quotes is refused. The value is read as 64-bit
        // and range-checked before narrowing, so 4294967299 is refused and not cut down to 3.
        if (it == j.end() || !it->is_number_integer()) return false;
        const int64_t v = it->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
        return true;
    };
    if (!readInt("CheckpointShowPopup", s.CheckpointShowPopup)) return bad("lacks the integer CheckpointShowPopup");
    if (!readInt("MaxShowPopup", s.MaxShowPopup)) return bad("lacks the integer MaxShowPopup");
    if (!readInt("IntervalBetweenShowPopup", s.IntervalBetweenShowPopup))
        return bad("lacks the integer IntervalBetweenShowPopup");
    auto it = j.find("IsShowPopup");
    if (it == j.end() || !it->is_boolean()) return bad("lacks the bool IsShowPopup");
    s.IsShowPopup = it->get<bool>();
    return s;
}

// Checkpoints must match exactly, not merely be reached. With first 3, interval 5 and no showing
// yet, only k = 3 qualifies; after one showing 3 and 8 do, after two 3 and 13. The popup stops
// once the showings reach MaxShowPopup or the player has rated.
bool IsShowPopupRate(const std::optional<PopupRateSetting>& setting, bool isRated, int numberShowRate, int k) {
    if (!setting) return false;
    if (!setting->IsShowPopup || isRated) return false;
    if (numberShowRate >= setting->MaxShowPopup) return false;
    // 64-bit: a large remote interval times the showings must not wrap round to a small number.
    const int64_t first = setting->CheckpointShowPopup;
    const int64_t next = first + static_cast<int64_t>(setting->IntervalBetweenShowPopup) * numberShowRate;
    return k == first || k == next;
}

bool BoxCheckPoint::IsShowPopupRate() const {
    std::string text;
    // Without the service the text stays empty, which leads to the checkpoint popup.
    if (auto* rc = API::Get<ServiceRemoteConfig>()) text = rc->GetValue<std::string>("PopupRate");
    const UtilityRate* rate = DataManager::RateUtility();
    // The qualifier is needed because the member of the same name hides the free function. The
    // remote setting counts checkpoints from 1, hence the index plus 1.
    return vorn::IsShowPopupRate(PopupRateSetting::Parse(text), rate && rate->Profile.IsRated,
                                 rate ? rate->Profile.NumberShowRate : 0, idCheckPoint + 1);
}

void BoxCheckPoint::SpawnEffectCollider() {
    ManagerAudio::PlaySoundOne("ColliderCheckPoint");
    PoolManager::Instance()->GetFromPool("ColliderCheckPoint", transform()->position() + Vector3::up * 0.3f,
                                         Quaternion::Euler(-90, 0, 0));
}

VORN_COMPONENT(BoxCheckPoint)

}  // namespace vorn
