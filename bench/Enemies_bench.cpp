// Enemies and bots: 4 patrolling monsters and 5 runner bots on a 60 x 60 m navigation mesh,
// one whole frame each (their decisions, animation machines and the agents they drive), against
// the bare frame of the same 9 agents walking the same kind of legs with destinations set by a
// plain loop, and against bare agents making the same navigation calls per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Core.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "framework/core/PoolManager.h"
#include "framework/core/TickUpdateManager.h"
#include "game/bots/AIBot.h"
#include "game/bots/ControllerBot.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/ControllerEnemy.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"

namespace vorn {
namespace {

void BuildFloor() {
    std::vector<Vector3> v{{-30, 0, -30}, {-30, 0, 30}, {30, 0, 30}, {30, 0, -30}};
    std::vector<int> t{0, 1, 2, 0, 2, 3};
    std::vector<bool> w{true, true};
    NavMeshBuildSettings s;
    s.cellSize = 0.3f;
    NavMesh::BuildFromGeometry(v, t, s, &w);
}

Transform* Point(const Vector3& at) {
    GameObject* go = GameObject::Create("Point");
    go->transform()->SetPosition(at);
    return go->transform();
}

// A player far from every enemy, so they patrol.
void Player() {
    GameObject* go = GameObject::Create("Player");
    go->SetTag("Player");
    go->transform()->SetPosition({28, 0, 28});
    go->AddComponent<MovementPlayer>();
    go->AddComponent<ControllerPlayer>();
}

NavMeshAgent* Agent(GameObject* go) {
    auto* a = go->AddComponent<NavMeshAgent>();
    a->SetSpeed(4);
    a->SetAcceleration(40);
    a->SetStoppingDistance(0.5f);
    return a;
}

void BM_EnemiesAndBotsFrame(benchmark::State& state) {
    Runtime rt;
    TickUpdateManager::Init();
    PlayerManager::Clear();
    BuildFloor();
    Player();
    for (int i = 0; i < 4; ++i) {
        GameObject* go = GameObject::Create("Monster");
        go->SetActive(false);
        go->transform()->SetPosition({-20.0f + 12 * i, 0, -20});
        Agent(go);
        go->AddComponent<ControllerEnemy>();
        auto* ai = go->AddComponent<AIEnemy>();
        ai->speedEnemy = 4;
        for (int k = 0; k < 3; ++k) ai->ListTargetMoveRandom.emplace_back(Point({-24.0f + 12 * i + 4 * k, 0, -20.0f + 9 * k}));
        go->SetActive(true);
    }
    GameObject* botTemplate = GameObject::Create("Bot");
    botTemplate->SetActive(false);
    Agent(botTemplate);
    botTemplate->AddComponent<ControllerBot>();
    botTemplate->AddComponent<AIBot>();
    auto* pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
    pools->pools.push_back({"AIBot", botTemplate, 5});
    pools->pools.push_back({"SmokeBot", GameObject::Create("Smoke"), 5});
    pools->CreatePools();
    std::vector<Ref<Transform>> route{Point({-25, 0, 10}), Point({25, 0, 10})};
    std::vector<AIBot*> bots;
    for (int i = 0; i < 5; ++i) {
        AIBot* bot = pools->GetFromPool("AIBot", {-25, 0, 0.0f + 4 * i}, Quaternion::identity)->GetComponent<AIBot>();
        bot->SetMoveToTarget(route, 1);
        bot->timeRandomMoveRandomOrIdle = 1e9f;
        bots.push_back(bot);
    }
    rt.RunFrames(2, 1.0 / 60);
    for (auto _ : state) {
        rt.RunFrames(1, 1.0 / 60);
        // Runners that arrived turn round (a checkpoint box would hand them the next target).
        for (AIBot* b : bots)
            if (b->numberCheckPoint >= 0 && b->botAgent->remainingDistance() <= 0.6f && !b->botAgent->hasPath())
                b->SetTargetRandom(b->numberCheckPoint == 1 ? 0 : 1);
    }
    state.counters["agents"] = 9;
    rt.Shutdown();
}
BENCHMARK(BM_EnemiesAndBotsFrame);

// The same nine agents walking legs between points, destinations from a bare loop.
void BM_BareAgentsFrame(benchmark::State& state) {
    Runtime rt;
    BuildFloor();
    struct Walker {
        NavMeshAgent* agent;
        Vector3 a, b;
        bool toB = true;
    };
    std::vector<Walker> walkers;
    for (int i = 0; i < 9; ++i) {
        GameObject* go = GameObject::Create("Agent");
        go->transform()->SetPosition({-25.0f + 5 * i, 0, -10});
        walkers.push_back({Agent(go), {-25.0f + 5 * i, 0, -10}, {-20.0f + 5 * i, 0, 15}});
        walkers.back().agent->SetDestination(walkers.back().b);
    }
    rt.RunFrames(2, 1.0 / 60);
    for (auto _ : state) {
        rt.RunFrames(1, 1.0 / 60);
        for (Walker& w : walkers)
            if (w.agent->remainingDistance() <= w.agent->stoppingDistance()) {
                w.toB = !w.toB;
                w.agent->SetDestination(w.toB ? w.b : w.a);
            }
    }
    state.counters["agents"] = 9;
    rt.Shutdown();
}
BENCHMARK(BM_BareAgentsFrame);

// The bare agents again, making the navigation calls the behaviours make each frame: every
// agent sets its destination again, and four of them also compute a path to a far point (the
// monsters' "can I reach the player" test). What remains above this is decision work.
void BM_BareAgentsWithTheirQueries(benchmark::State& state) {
    Runtime rt;
    BuildFloor();
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> targets;
    for (int i = 0; i < 9; ++i) {
        GameObject* go = GameObject::Create("Agent");
        go->transform()->SetPosition({-25.0f + 5 * i, 0, -10});
        agents.push_back(Agent(go));
        targets.push_back({-20.0f + 5 * i, 0, 15});
    }
    rt.RunFrames(2, 1.0 / 60);
    NavMeshPath path;
    for (auto _ : state) {
        rt.RunFrames(1, 1.0 / 60);
        for (int i = 0; i < 9; ++i) {
            if (i < 4) agents[i]->CalculatePath({28, 0, 28}, path);
            agents[i]->SetDestination(targets[i]);
            if (agents[i]->remainingDistance() <= agents[i]->stoppingDistance()) targets[i].z = -targets[i].z;
        }
    }
    state.counters["agents"] = 9;
    rt.Shutdown();
}
BENCHMARK(BM_BareAgentsWithTheirQueries);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
