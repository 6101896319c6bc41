// A small course for enemy and bot tests: a floor with a ramp up to a deck, a gap between the
// deck and a far ledge crossed by one link (with its SplineLink), an island nobody can reach,
// a player that can be placed and shielded, pools of plain stand-in objects, a map of
// checkpoints and the analytics stand-in to count defeat reasons.
#pragma once

#include <string>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshLink.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/core/PoolManager.h"
#include "framework/core/TickUpdateManager.h"
#include "game/bots/SplineLink.h"
#include "game/enemies/EnemyHooks.h"
#include "game/flow/BoxCheckPoint.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/DataManager.h"
#include "game/flow/PlayerManager.h"
#include "game/player/AnimBehaviorPlayer.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/ServicesFixture.h"
#include "services/logevent/FirebaseLogEventService.h"
#include "tests/engine/nav/NavTestGeometry.h"

namespace vorn::test {

class CourseTest : public ServicesTest {
protected:
    // Floor x -15..15, z -15..15 at y 0; a ramp from z 15 to 21 up to a deck at y 2 (z 21..27);
    // a ledge at y 2 beyond a 3 m gap (z 30..36); an island at x 40.
    static constexpr float kDeckY = 2;

    CourseTest() {
        TickUpdateManager::Init();
        PlayerManager::Clear();
        EnemyHooks::Reset();
        FirebaseLogEventService::InitFirebaseAnalytics();
        API::Init();
        DataManager::SetGamePlayUtility(std::make_unique<UtilityGamePlay>("gameplay_data"));
        sdk::AnalyticsSdk::Reset();
    }
    ~CourseTest() override {
        PlayerManager::Clear();
        EnemyHooks::Reset();
        DataManager::Clear();
    }

    void BuildCourse() {
        NavGeometry g;
        g.Floor(-15, -15, 15, 15, 0);
        g.Quad({-3, 0, 15}, {-3, kDeckY, 21}, {3, kDeckY, 21}, {3, 0, 15}, true);  // ramp
        g.Floor(-3, 21, 3, 27, kDeckY);                                          // deck
        g.Floor(-3, 30, 3, 36, kDeckY);                                          // far ledge
        g.Floor(40, -5, 50, 5, 0);                                               // island
        ASSERT_TRUE(g.Build());
    }

    // A link from the deck's edge to the far ledge, with its arc 1.5 m above the middle.
    NavMeshLink* GapLink(bool withSpline = true) {
        GameObject* go = GameObject::Create("GapLink");
        go->transform()->SetPosition({0, kDeckY, 28.5f});
        auto* link = go->AddComponent<NavMeshLink>();
        link->SetStartPoint({0, 0, -2});
        link->SetEndPoint({0, 0, 2.5f});
        link->SetWidth(1);
        if (!withSpline) return link;
        GameObject* shape = GameObject::Create("Spline", go->transform());
        auto* spline = shape->AddComponent<SplineLink>();
        spline->start = Marker("Start", shape, {0, kDeckY, 26.5f});
        spline->middle = Marker("Middle", shape, {0, kDeckY + 1.5f, 28.75f});
        spline->end = Marker("End", shape, {0, kDeckY, 31});
        return link;
    }
    static Transform* Marker(const char* name, GameObject* parent, const Vector3& at) {
        GameObject* m = GameObject::Create(name, parent->transform());
        m->transform()->SetPosition(at);
        return m->transform();
    }

    // A trigger volume tagged "Ladder" around the link.
    GameObject* LadderVolume() {
        GameObject* go = GameObject::Create("Ladder");
        go->SetTag("Ladder");
        go->transform()->SetPosition({0, kDeckY, 28.5f});
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({4, 6, 9});
        box->SetIsTrigger(true);
        return go;
    }

    GameObject* Point(const char* name, const Vector3& at, float yaw = 0) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
        return go;
    }

    // The player, standing where it is put: tagged "Player", a capsule collider (no character
    // controller, so it does not fall), movement, controller and a skin's state holder.
    MovementPlayer* Player(const Vector3& at) {
        GameObject* go = GameObject::Create("Player");
        go->SetTag("Player");
        go->transform()->SetPosition(at);
        go->AddComponent<CapsuleCollider>();
        GameObject* shield = GameObject::Create("Shield", go->transform());
        shield->SetActive(false);
        go->AddComponent<ControllerPlayer>()->shield = shield;
        auto* mp = go->AddComponent<MovementPlayer>();
        mp->SetChangeSkinPlayer(go->AddComponent<AnimBehaviorPlayer>(), PlayerState::Idle);
        return mp;
    }
    static ControllerPlayer* PlayerController() { return PlayerManager::GetPlayer<ControllerPlayer>(); }

    // Pools of plain objects; `templates` get what each test needs added.
    PoolManager* Pools(std::initializer_list<std::pair<const char*, GameObject*>> pools) {
        GameObject* go = GameObject::Create("Pools");
        auto* pm = go->AddComponent<PoolManager>();
        for (const auto& [tag, prefab] : pools) {
            Pool p;
            p.tag = tag;
            p.prefab = prefab;
            p.amount = 1;
            pm->pools.push_back(p);
        }
        pm->CreatePools();
        return pm;
    }
    static GameObject* Template(const char* name) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        return go;
    }

    // A map of `count` checkpoints and the player's stored checkpoint index.
    ControllerMap* Map(int count, int playerCheckPoint) {
        GameObject* go = GameObject::Create("Map");
        go->SetActive(false);
        auto* map = go->AddComponent<ControllerMap>();
        for (int i = 0; i < count; ++i) {
            GameObject* box = GameObject::Create("CheckPoint" + std::to_string(i), go->transform());
            map->ArrCheckPoint.emplace_back(box->AddComponent<BoxCheckPoint>());
        }
        go->SetActive(true);
        SetPlayerCheckPoint(playerCheckPoint);
        return map;
    }
    static void SetPlayerCheckPoint(int cp) {
        auto& g = DataManager::GamePlayUtility()->Profile;
        g.Map = 0;
        g.ListCheckPointEachMap = {cp};
    }

    // The "lose_by_..." events sent so far.
    static std::vector<std::string> DefeatReasons() {
        std::vector<std::string> out;
        for (const auto& e : sdk::AnalyticsSdk::Events())
            if (e.name.rfind("lose_by_", 0) == 0)
                for (const auto& p : e.parameters) out.push_back(p.text);
        return out;
    }

    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    // Frames until pred holds (no waits between them); false after maxFrames.
    template <class Pred>
    bool Until(Pred pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Frames(1);
        }
        return pred();
    }
};

}  // namespace vorn::test
