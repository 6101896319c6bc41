/*
 * Drives a run of play from choosing a mode to respawning in it. Entering, advancing or restarting
 * a mode goes through ShowCurtainAndLoad, whose routine loads the scene named by the profile's Map
 * and ends by handing the current checkpoint to InitPlayer. Replay and revive call InitPlayer in
 * the scene already loaded, while teleports and vehicle moves keep the player and switch GameState
 * between Pause and Playing around the move. The mode and checkpoint come from the saved profile,
 * so it has to be changed before a load or spawn is started.
 */
#include "game/flow/ControllerGame.h"

#include <set>

#include "engine/input/Input.h"
#include "framework/ui/UIManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/BoxCheckPoint.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerMainCam.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"
#include "game/player/PlayerCamera.h"
#include "game/ui/FlowPopups.h"
#include "game/ui/GamePlayPanel.h"
#include "game/ui/LoadScenePanel.h"

namespace vorn {

void ControllerGame::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("playerPrefab", &ControllerGame::playerPrefab);
    r.Field("GameState", &ControllerGame::GameState);
}

ControllerGame* ControllerGame::Current() {
    return FindStored();
}

vorn::GameState ControllerGame::State() {
    const ControllerGame* g = Current();
    return g ? g->GameState : vorn::GameState::None;
}

void ControllerGame::Awake() {
    TickBehaviour::Awake();
    stored() = this;
    // The load routines are started on this object, so it has to outlive the scene they replace.
    KeepAcrossLoads(gameObject());
    Application::SetTargetFrameRate(60);
    // A template set through the reflected field wins; the resource is the fallback, and
    // InitPlayer tries it once more before giving up.
    if (!playerPrefab) playerPrefab = Resources::Load<GameObject>("Player");
    if (!playerPrefab) Log::Error("[ControllerGame] no player template \"Player\" in the resources");
}

void ControllerGame::OnDisable() {
    TickBehaviour::OnDisable();
    SetPosPrefabPlayer(Vector3::zero);
}

void ControllerGame::OnDestroy() {
    TickBehaviour::OnDestroy();
    // Another controller may have taken the slot in its own Awake by now, so only the instance
    // still stored there clears it.
    if (stored().get() == this) stored() = nullptr;
}

void ControllerGame::Update() {
    if (!devShortcuts || !Input::GetKeyDown(KeyCode::I)) return;
    // Only a live player in a run: in the menu there is none, and a dead body must stay dead.
    if (GameState != vorn::GameState::Playing) return;
    MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>();
    if (mp && !mp->IsPlayerDie()) mp->Jetpack(10);
}

// Moves the shared template, not a player in the scene. InitPlayer passes its own position to
// Instantiate, so where a player appears does not depend on this.
void ControllerGame::SetPosPrefabPlayer(const Vector3& posSpawn) {
    if (playerPrefab) playerPrefab->transform()->SetPosition(posSpawn);
}

Transform* ControllerGame::CheckPointCurrent(bool increaseCheckPoint) {
    UtilityGamePlay* gp = DataManager::GamePlayUtility();
    if (!gp) return nullptr;
    // The advance goes into the profile before the map is looked up, so it stands even when no map
    // is found and null is returned.
    if (increaseCheckPoint) gp->Profile.IncreseCheckPointInMap();
    ControllerMap* map = ControllerMap::Current();
    if (!map || map->ArrCheckPoint.empty()) {
        Log::Error("[ControllerGame] no map with checkpoints in the loaded scene");
        return nullptr;
    }
    // The map clamps the stored index to its list, and the list is known not to be empty here, so
    // the array access below stays in range.
    const int index = map->CheckPointCurrent();
    // Only an advance is reported; a plain respawn or scene load asks with false and logs nothing.
    // The number sent is the clamped one.
    if (increaseCheckPoint) AnalyticFirebase::LogCheckpoint(index, ManagerGame::CurrentNameMode());
    BoxCheckPoint* box = map->ArrCheckPoint[index].get();
    return box ? box->transform() : nullptr;
}

// Both error returns come before the old players are touched, so a missing spot or template leaves
// the present player standing. After that the order is fixed: read the spot, remove the old
// players, make the copy, then turn it to face the right way.
GameObject* ControllerGame::InitPlayer(Transform* transSpawnPlayer, bool setPosPlayer) {
    if (!transSpawnPlayer) {
        Log::Error("[ControllerGame] InitPlayer without a spawn spot");
        return nullptr;
    }
    if (!playerPrefab) playerPrefab = Resources::Load<GameObject>("Player");
    if (!playerPrefab) {
        Log::Error("[ControllerGame] no player template \"Player\" to spawn");
        return nullptr;
    }
    Vector3 spawn = transSpawnPlayer->position();
    // For a spot at (10, 0, 20) facing (0, 0, 1) the player appears at (10, 0, 19.5).
    if (setPosPlayer) spawn -= 0.5f * transSpawnPlayer->forward();
    // Only the heading is taken from the spot, so a tilted spot does not tilt the player.
    const float yaw = transSpawnPlayer->eulerAngles().y;

    // Every registered player goes, not only the first: destruction waits for the end of the
    // frame, so two spawns in one frame would otherwise leave two players registered.
    std::set<GameObject*> old;
    // The three component types can sit under one root. Collecting roots in a set means each
    // object is unregistered and destroyed once, however many of its components were found.
    for (auto* c : PlayerManager::GetPlayers<ControllerPlayer>()) old.insert(c->transform()->root()->gameObject());
    for (auto* c : PlayerManager::GetPlayers<MovementPlayer>()) old.insert(c->transform()->root()->gameObject());
    for (auto* c : PlayerManager::GetPlayers<PlayerCamera>()) old.insert(c->transform()->root()->gameObject());
    for (GameObject* go : old) {
        for (auto* c : go->GetComponentsInChildren<ControllerPlayer>(true)) PlayerManager::Unregister(c);
        for (auto* c : go->GetComponentsInChildren<MovementPlayer>(true)) PlayerManager::Unregister(c);
        for (auto* c : go->GetComponentsInChildren<PlayerCamera>(true)) PlayerManager::Unregister(c);
        Destroy(go);
    }

    // The template stays where it is: the copy is made at the spawn spot.
    GameObject* player = Instantiate(playerPrefab.get(), spawn, playerPrefab->transform()->rotation());
    if (!player) return nullptr;
    // The copy is made with the template's rotation, so the spot's heading reaches it only through
    // these two calls. Body and camera get the same yaw and therefore start out looking the same
    // way.
    if (auto* mp = player->GetComponentInChildren<MovementPlayer>(true)) mp->ResetPlayer(yaw);
    if (auto* cam = player->GetComponentInChildren<PlayerCamera>(true)) cam->SetRotCamFirstGame(yaw);
    return player;
}

// The completion is moved into exactly one of two paths: the curtain takes it together with the
// load's handle, or a small routine waits for that handle itself.
void ControllerGame::ShowCurtainAndLoad(std::function<void()> complete) {
    LoadScenePanel* curtain = UIManager::ShowPanel<LoadScenePanel>(0);
    CoroutineHandle load = StartCoroutine(IELoadScenePlayGame(), "IELoadScenePlayGame");
    if (curtain) {
        curtain->OnShow(load, nullptr, std::move(complete));
        return;
    }
    // Without a curtain the completion still follows the load.
    StartCoroutine(
        [](CoroutineHandle h, std::function<void()> done) -> Routine {
            // The handle and the callback come in as parameters, which a coroutine keeps in its
            // own frame. Captures would belong to the temporary lambda, which is gone by the time
            // this wait resumes.
            co_await h;
            if (done) done();
        }(load, std::move(complete)),
        "CompleteWithoutCurtain");
}

Routine ControllerGame::IELoadScenePlayGame() {
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    // Map 3 gives "M3"; without a gameplay section the first mode's "M0" is used.
    const std::string scene = "M" + std::to_string(gp ? gp->Profile.Map : 0);
    // Checked before loading, because the wait below ends only when a scene of this name is active
    // and would otherwise never finish.
    if (!SceneManager::SceneExists(scene)) {
        Log::Error("[ControllerGame] no scene \"" + scene + "\" to load");
        co_return;
    }
    SceneManager::LoadScene(scene);
    // The switch happens at the end of a frame; a load asked outside a frame's Update lands one
    // frame later, so wait for the scene itself rather than for a count of frames.
    auto loaded = [scene] {
        const Scene* active = SceneManager::GetActiveScene();
        return active && active->name() == scene;
    };
    co_await WaitUntil(loaded);
    // The player is placed from the profile as it stands; loading a scene does not advance the
    // checkpoint.
    InitPlayer(CheckPointCurrent(false), true);
}

void ControllerGame::LoadMode(int idMode) {
    // Written before the load starts, since the load routine reads Map to build the scene name.
    if (UtilityGamePlay* gp = DataManager::GamePlayUtility()) gp->Profile.Map = idMode;
    ShowCurtainAndLoad([this] {
        ManagerAudio::StopMusic("BGMenu");
        UIManager::ShowPanel<GamePlayPanel>(0);
        // Set last, in the completion, so what waits for Playing does not start before the load is
        // over and the play panel is shown.
        GameState = vorn::GameState::Playing;
    });
}

void ControllerGame::IncreaseMap() {
    UtilityGamePlay* gp = DataManager::GamePlayUtility();
    if (!gp) return;
    ManagerGame* catalogue = ManagerGame::isInitialized() ? ManagerGame::Instance() : nullptr;
    // With 3 modes, Map 1 passes (2 < 3) and Map 2 stops here (3 >= 3). Without a live catalogue
    // there is no upper limit to test against.
    if (catalogue && gp->Profile.Map + 1 >= catalogue->MapMax()) {
        Log::Error("[ControllerGame] IncreaseMap after the last mode; staying in mode " +
                   std::to_string(gp->Profile.Map));
        return;
    }
    // Map changes first, so the checkpoint call and the mode name sent to analytics below both
    // refer to the new mode.
    gp->Profile.Map += 1;
    gp->Profile.IncreseCheckPointInMap();
    // The number comes straight from the profile, not from ControllerMap, because the new mode's
    // scene is not loaded yet and the live map is still the old one.
    AnalyticFirebase::LogCheckpoint(gp->Profile.CheckPointCurrent(), ManagerGame::CurrentNameMode());
    // Panels are hidden before the curtain is shown; the other way round the curtain would be
    // hidden with them.
    UIManager::HideAllPanel();
    ShowCurtainAndLoad([this] {
        UIManager::ShowPanel<GamePlayPanel>(0);
        GameState = vorn::GameState::Playing;
    });
}

// Changes saved data only. The scene and the player stay as they are until something loads or
// respawns, which is what ResetGame adds.
void ControllerGame::ResetMap() {
    if (UtilitySelf* self = DataManager::SelfUtility()) self->Profile.Hammer = false;
    if (UtilityGamePlay* gp = DataManager::GamePlayUtility()) gp->Profile.ResetMap();
}

void ControllerGame::ResetGame() {
    ResetMap();
    UIManager::HideAllPanel();
    ShowCurtainAndLoad([this] {
        UIManager::ShowPanel<GamePlayPanel>(0);
        GameState = vorn::GameState::Playing;
    });
}

// Respawns without loading a scene, so the level keeps its present state. With true the checkpoint
// advances first and the player appears at the new one.
void ControllerGame::ReplayGame(bool increaseCheckPoint) {
    UIManager::ShowPanel<GamePlayPanel>(1);
    InitPlayer(CheckPointCurrent(increaseCheckPoint), true);
    GameState = vorn::GameState::Playing;
}

void ControllerGame::ReviveGame() {
    // A revive still under way is stopped first, so two quick requests do not leave two routines
    // finishing one after the other.
    StopCoroutine(corReviveGame);
    corReviveGame = StartCoroutine(IEReviveGame(), "IEReviveGame");
}

Routine ControllerGame::IEReviveGame() {
    ControllerMap* map = ControllerMap::Current();
    // Passing false puts the player exactly on the revive spot, without the half-unit step back
    // used at checkpoints. Without a map the spot is null and InitPlayer spawns nothing.
    InitPlayer(map ? map->TransReviveGame.get() : nullptr, false);
    UIManager::HidePanel<RevivePanel>();
    co_await WaitForEndOfFrame();
    if (GamePlayPanel* hud = UIManager::ShowPanel<GamePlayPanel>(1); hud && hud->Shield) hud->Shield->ShieldBooster();
    GameState = vorn::GameState::Playing;
}

void ControllerGame::IncreaseCheckpoint() {
    // Unlike ReplayGame(true), this keeps the living player and moves him by teleport.
    Transform* target = CheckPointCurrent(true);
    if (!target) return;
    target->SetPosition(target->position() - 0.5f * target->forward());
    StartCoroutine(IETeleport(target), "IETeleport");
}

void ControllerGame::PlayerTeleport(Transform* targetTele) { StartCoroutine(IETeleport(targetTele), "IETeleport"); }

Routine ControllerGame::IETeleport(Ref<Transform> targetTele) {
    // Pause is set one frame end before the jump and lifted one frame end after it, so parts that
    // consult the state hold still while the position changes.
    GameState = vorn::GameState::Pause;
    co_await WaitForEndOfFrame();
    // The player is looked up and the target tested after the wait, since either may have gone in
    // the meantime.
    if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>(); mp && targetTele)
        mp->PlayerTeleport(targetTele.get());
    co_await WaitForEndOfFrame();
    GameState = vorn::GameState::Playing;
}

void ControllerGame::MoveBusOrHelocopter(bool moveIn, Transform* transSpawnPlayer, Transform* targetFollow) {
    (void)targetFollow;
    StartCoroutine(IEMoveBusOrHelocopter(moveIn, transSpawnPlayer), "IEMoveBusOrHelocopter");
}

Routine ControllerGame::IEMoveBusOrHelocopter(bool moveIn, Ref<Transform> transSpawnPlayer) {
    // Getting in sets Pause and leaves it set; only the call with moveIn false returns to Playing.
    // The two calls therefore belong together, or play stays held.
    if (moveIn) {
        GameState = vorn::GameState::Pause;
        co_await WaitForEndOfFrame();
    }
    PlayerCamera* cam = PlayerManager::GetPlayer<PlayerCamera>();
    if (cam && ControllerMainCam::isInitialized())
        ControllerMainCam::Instance()->SetFollowAndTimeChangeCam(cam->camTarget.get(), moveIn ? 0.0f : 0.5f);
    if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>(); mp && transSpawnPlayer)
        mp->SetMoveBusOrHelocopter(transSpawnPlayer->position(), transSpawnPlayer->eulerAngles().y);
    co_await WaitForEndOfFrame();
    if (!moveIn) GameState = vorn::GameState::Playing;
}

void ControllerGame::LoadSceneAsync(std::function<void()> complete) {
    StartCoroutine(IELoadSceneAsync(std::move(complete)), "LoadSceneAsync");
}

// Loads without the curtain and leaves GameState alone; the completion runs after the player has
// been placed, and any change of state is up to it.
Routine ControllerGame::IELoadSceneAsync(std::function<void()> complete) {
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("M" + std::to_string(gp ? gp->Profile.Map : 0));
    while (op && !op->isDone()) co_await NextFrame();
    InitPlayer(CheckPointCurrent(false), true);
    if (complete) complete();
}

VORN_COMPONENT(ControllerGame)

}  // namespace vorn
