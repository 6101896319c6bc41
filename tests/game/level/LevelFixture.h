// Level objects in a bare world on the build's content: the scheduler, the profile in a fresh
// store, a player made of a capsule with the player's components, and the level seams back at
// their defaults (tests replace single calls to watch them).
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/core/PoolManager.h"
#include "framework/core/TickUpdateManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/DataManager.h"
#include "game/flow/PlayerManager.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"
#include "game/player/AnimBehaviorPlayer.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"
#include "support/EngineFixture.h"

namespace vorn::test {

class LevelTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    LevelTest() {
        previousData_ = Application::persistentDataPath();
        Application::SetPersistentDataPath(data_.path());
        PlayerPrefs::DeleteAll();
        PlayerManager::Clear();
        ManagerAudio::Reset();
        LevelSeams::Reset();
        RuntimeOptions o;
        o.contentPath = VORN_CONTENT_DIR;
        rt_ = std::make_unique<Runtime>(o);
        LayerMask::LoadSettings();
        TickUpdateManager::Init();
        DataManager::OnInit();
        DataManager::FitToCatalogue({4, 4, 4}, 6);
    }
    ~LevelTest() override {
        rt_.reset();
        Layers::ResetToDefaults();
        LevelSeams::Reset();
        ManagerAudio::Reset();
        PlayerManager::Clear();
        DataManager::Clear();
        PlayerPrefs::DeleteAll();
        Application::SetPersistentDataPath(previousData_);
    }

    Runtime& rt() { return *rt_; }
    void Frames(int n) { rt_->RunFrames(n, kFrame); }
    // Runs whole frames until `seconds` of game time have passed since the call.
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }

    // A player standing at pos: tagged "Player", a capsule collider, movement and controller.
    MovementPlayer* MakePlayer(const Vector3& pos = Vector3::zero) {
        GameObject* go = GameObject::Create("Player");
        go->SetTag("Player");
        go->transform()->SetPosition(pos);
        playerCollider_ = go->AddComponent<CapsuleCollider>();
        GameObject* tnt = GameObject::Create("TNT", go->transform());
        tnt->SetActive(false);
        go->AddComponent<ControllerPlayer>()->TNT = tnt;
        auto* mp = go->AddComponent<MovementPlayer>();
        mp->SetChangeSkinPlayer(go->AddComponent<AnimBehaviorPlayer>(), PlayerState::Idle);
        return mp;
    }
    Collider* PlayerCollider() const { return playerCollider_.get(); }
    static MovementPlayer* Player() { return PlayerManager::GetPlayer<MovementPlayer>(); }

    // Push calls seen by the seam (the action still runs at once).
    int pushes = 0;
    void CountPushes() {
        LevelSeams::PlayerButtonPushing = [this](MovementPlayer* mp, Transform*, std::function<void()> action) {
            if (!mp || mp->IsPlayerDie()) return false;
            ++pushes;
            if (action) action();
            return true;
        };
    }

    // The game's pools (lasers, rockets, coin bursts) from the start-up template.
    PoolManager* Pools() {
        if (!pools_)
            if (GameObject* go = Instantiate(Resources::Load<GameObject>("Loading/PoolManager")))
                pools_ = go->GetComponent<PoolManager>();
        return pools_.get();
    }
    size_t Taken(const std::string& tag) {
        size_t n = 0;
        for (const auto& o : Pools()->activeObjects[tag]) n += (o && o->activeSelf()) ? 1 : 0;
        return n;
    }

    static GameObject* Node(const std::string& name, const Vector3& pos = Vector3::zero, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->SetLocalPosition(pos);
        return go;
    }

private:
    TempDir data_;
    std::string previousData_;
    std::unique_ptr<Runtime> rt_;
    Ref<Collider> playerCollider_;
    Ref<PoolManager> pools_;
};

}  // namespace vorn::test
