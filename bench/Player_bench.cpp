// The player's frame on the flat test course (content/scenes/PlayerTest.json): one running
// player, joystick held full forward, so each frame runs its movement cycle, the move in the
// joystick's late pass, its controller, the animation machine and the animator, plus the
// engine's frame around them. Baseline: the bare character-controller moves the player's frame
// wraps (the vertical and the horizontal one) on a lone capsule over the same ground.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Screen.h"
#include "framework/data/CryptoSettings.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "framework/ui/UIManager.h"
#include "game/ui/GamePlayPanel.h"
#include "services/API.h"

namespace vorn {
namespace {

void BM_PlayerFrame(benchmark::State& state) {
    Screen::SetResolution(1920, 1080);
    const std::string data = (std::filesystem::temp_directory_path() / "vorn_player_bench").string();
    std::filesystem::create_directories(data);
    Application::SetPersistentDataPath(data);
    CryptoSettings::LoadFromFile(std::string(VORN_CONTENT_DIR) + "/resources/Settings/Crypto.json");
    API::SetInitBlockSeconds(0);
    RuntimeOptions o;
    o.contentPath = VORN_CONTENT_DIR;
    Runtime rt(o);
    rt.Boot("PlayerTest");
    rt.RunFrames(2, 1.0 / 60);
    UIManager::ShowPanel<GamePlayPanel>(0);
    ControllerGame::Current()->GameState = GameState::Playing;
    ControllerGame::Current()->InitPlayer(GameObject::Find("Spawn")->transform(), false);
    rt.RunFrames(3, 1.0 / 60);
    // A finger on the joystick, pushed right: the player runs along +x.
    InputInjector::TouchEvent(7001, TouchPhase::Began, Vector2(300, 300));
    rt.RunFrames(1, 1.0 / 60);
    InputInjector::TouchEvent(7001, TouchPhase::Moved, Vector2(430, 300));
    rt.RunFrames(1, 1.0 / 60);
    MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>();
    int frames = 0;
    for (auto _ : state) {
        // Back to the start now and then, so the run never reaches the course's edge.
        if (++frames % 400 == 0) mp->SetPosPlayer(Vector3(-20, 0.03f, 0));
        rt.Frame(1.0 / 60);
    }
    state.counters["x"] = mp->transform()->position().x;
    rt.Shutdown();
    PlayerManager::Clear();
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

void BM_BareControllerMoves(benchmark::State& state) {
    Runtime rt;
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->SetSize({70, 1, 70});
    GameObject* body = GameObject::Create("Capsule");
    auto* cc = body->AddComponent<CharacterController>();
    cc->SetRadius(0.35f);
    cc->SetHeight(1.8f);
    cc->SetSkinWidth(0.03f);
    int frames = 0;
    const float dt = 1.0f / 60;
    for (auto _ : state) {
        if (++frames % 400 == 0) body->transform()->SetPosition(Vector3(-20, 0.03f, 0));
        cc->Move(Vector3(0, -20.0f * dt, 0));
        cc->Move(Vector3(5 * dt, 0, 0));
        benchmark::DoNotOptimize(cc->isGrounded());
    }
}
BENCHMARK(BM_BareControllerMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
