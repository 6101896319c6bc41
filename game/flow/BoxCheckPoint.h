// BoxCheckPoint: a checkpoint trigger. The player reaching it for the first time records the
// checkpoint, sends the checkpoint events and, from the second checkpoint on, opens the rate
// or checkpoint popup; bots entering it are sent on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class BoxCheckPoint : public TickBehaviour {
public:
    Ref<GameObject> effectCheckPoint;
    std::vector<Ref<Transform>> listPosMoveDie;
    Ref<Transform> targetBotTele;
    int idCheckPoint = 0;
    Ref<Collider> colliCheckPoint;

    void Awake() override;
    void OnTriggerEnter(Collider* other) override;

    void SetCheckPoint(int id, bool isEndMap = false);
    void SetCheckPointCompleted();
    void OnChangedCheckPointPlayer();
    bool IsShowPopupRate() const;
    void SpawnEffectCollider();

    static void Reflect(Reflector& r);
};

// The remote "PopupRate" value; absent when it is missing, does not parse or lacks a member.
struct PopupRateSetting {
    int CheckpointShowPopup = 0;
    int MaxShowPopup = 0;
    int IntervalBetweenShowPopup = 0;
    bool IsShowPopup = false;

    // Parses the remote text; nullopt (one log line) when it is not usable.
    static std::optional<PopupRateSetting> Parse(const std::string& text);
};

// The rate-popup decision for checkpoint number k (index + 1) after n showings.
bool IsShowPopupRate(const std::optional<PopupRateSetting>& setting, bool isRated, int numberShowRate, int k);

}  // namespace vorn
