// The generated mode courses: each loads with its baked navigation mesh and no content error,
// its checkpoints chain from one to the next, spawns stand on ground, coins can be reached and
// every gap has a dead zone under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/flow/BoxCheckPoint.h"
#include "game/flow/BoxDeadZone.h"
#include "game/flow/BoxTeleport.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/GameFlowFixture.h"
#include "game/flow/ModeData.h"
#include "game/enemies/FireBallControl.h"
#include "game/level/Coin.h"
#include "game/level/ItemButtonPushing.h"
#include "game/level/BoxBoosterSupport.h"
#include "game/level/BoxGreenLightRedLight.h"
#include "game/level/ItemCar.h"
#include "game/level/LevelValidator.h"
#include "game/ui/FlowPopups.h"
#include "tools/coursegen/CourseGen.h"

namespace vorn {
namespace {

const char* const kModes[] = {"M0", "M1", "M2"};
const char* const kMusic[] = {"BGIngame", "BGMode1", "BGMode2"};

coursegen::CourseFacts FactsOf(const std::string& mode) {
    const auto path = std::filesystem::path(VORN_CONTENT_DIR) / ".." / "tools" / "coursegen" / "courses" / (mode + ".json");
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    coursegen::CourseFacts facts;
    coursegen::Generate(nlohmann::json::parse(ss.str()), mode + ".json", &facts);
    return facts;
}

Vector3 SpawnOf(const BoxCheckPoint* box) {
    const Transform* t = box->transform();
    return t->position() - 0.5f * t->forward();
}

bool PathComplete(const Vector3& a, const Vector3& b) {
    NavMeshPath path;
    return NavMesh::CalculatePath(a, b, NavMesh::AllAreas, path) && path.status() == NavMeshPathStatus::PathComplete &&
           Vector3::Distance(path.corners().back(), b) < 1.6f;
}

class ModeCoursesTest : public test::GameFlowTest {
protected:
    void Load(const char* mode) {
        LogCapture cap;
        ASSERT_TRUE(SceneManager::LoadSceneNow(mode));
        for (const auto& line : cap.Lines())
            EXPECT_LT(static_cast<int>(line.level), static_cast<int>(LogLevel::Warning)) << line.text;
        map_ = FindObjectOfType<ControllerMap>();
        ASSERT_NE(map_, nullptr);
    }
    ControllerMap* map_ = nullptr;
};

TEST_F(ModeCoursesTest, EveryModeLoadsCleanWithItsBakedNavmesh) {
    ASSERT_TRUE(rt().Boot());
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        Load(mode);
        EXPECT_TRUE(NavMesh::hasMesh());
        EXPECT_EQ(NavMesh::lastSource(), NavMesh::Source::Baked) << "rebake: cmake --build --preset dev --target courses";
        for (const ContentError& e : LevelValidator::CheckScene(mode)) ADD_FAILURE() << e.what();
        const auto facts = FactsOf(mode);
        EXPECT_EQ(map_->TotalCheckPoint(), facts.checkpoints);
        EXPECT_EQ(static_cast<int>(map_->ArrCoin.size()), facts.coins);
        // The catalogue's card tells the same counts.
        const auto* data = Resources::Load<ModeData>(std::string("ModeData/Mode0") + (mode + 1));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->Checkpoint, facts.checkpoints);
        EXPECT_EQ(data->NumberCoin, facts.coins);
        EXPECT_FALSE(data->IsComingSoon);
    }
}

// A mode started after another: the agents of the second wake while the first's mesh is still
// there and must wait for their own scene's mesh, not fail against the old one.
TEST_F(ModeCoursesTest, AModeLoadedAfterAnotherBindsItsAgentsToItsOwnMesh) {
    BootToMenu();
    const std::pair<int, int> orders[] = {{1, 2}, {2, 0}, {0, 1}};
    for (const auto& [first, second] : orders) {
        SCOPED_TRACE("M" + std::to_string(first) + " then M" + std::to_string(second));
        Game()->LoadMode(first);
        ASSERT_TRUE(RunUntil([&] {
            return ControllerGame::State() == GameState::Playing &&
                   SceneManager::GetActiveScene()->name() == "M" + std::to_string(first);
        }, 600));
        LogCapture cap;
        Game()->SetGameState(GameState::None);
        Game()->LoadMode(second);
        ASSERT_TRUE(RunUntil([&] {
            return ControllerGame::State() == GameState::Playing &&
                   SceneManager::GetActiveScene()->name() == "M" + std::to_string(second);
        }, 600));
        Frames(2);
        for (const auto& line : cap.Lines())
            EXPECT_LT(static_cast<int>(line.level), static_cast<int>(LogLevel::Warning)) << line.text;
        EXPECT_EQ(NavMesh::lastSource(), NavMesh::Source::Baked);
        for (NavMeshAgent* agent : FindObjectsOfType<NavMeshAgent>())
            EXPECT_TRUE(agent->isOnNavMesh()) << agent->gameObject()->name();
        // Each mode plays its own loop, and only that one.
        EXPECT_TRUE(ManagerAudio::GetMusicIsPlaying(kMusic[second]));
        EXPECT_FALSE(ManagerAudio::GetMusicIsPlaying(kMusic[first]));
    }
}

// The course pieces that are content only: M1's fire balls roll down their lane into the catch
// box and leave play, its chain lever raises the deck over the lava for a while, its round
// button sinks the gate; M2's drop tower rides down to the floor
// below its lava pit, and its laser fence kills who walks into it.
TEST_F(ModeCoursesTest, FireBallsChainLiftRoundButtonDropTowerAndLasersWork) {
    BootToMenu();
    auto play = [&](int mode) {
        Game()->SetGameState(GameState::None);
        Game()->LoadMode(mode);
        return RunUntil([&] {
            return ControllerGame::State() == GameState::Playing &&
                   SceneManager::GetActiveScene()->name() == "M" + std::to_string(mode);
        }, 600);
    };
    ASSERT_TRUE(play(1));
    GameObject* catcher = GameObject::Find("BallCatch");
    ASSERT_NE(catcher, nullptr);
    const Vector3 catchAt = catcher->transform()->position();
    bool reached = false, gone = false;
    Ref<BallRolling> first;
    for (int i = 0; i < 60 * 14 && !gone; ++i) {
        Frames(1);
        if (!first)
            if (auto balls = FindObjectsOfType<BallRolling>(); !balls.empty()) first = balls.front();
        if (first && first->gameObject()->activeInHierarchy()) {
            const Vector3 p = first->transform()->position();
            reached = reached || (std::abs(p.x - catchAt.x) < 1.7f && Vector3::Distance(p, catchAt) < 2.5f);
        }
        gone = reached && first && !first->gameObject()->activeInHierarchy();
    }
    EXPECT_TRUE(reached) << "no ball came down to the catch box";
    EXPECT_TRUE(gone) << "the caught ball stayed in play";

    Transform* button = nullptr;
    for (ItemButtonPushing* b : FindObjectsOfType<ItemButtonPushing>())
        if (b->typeButton == TypeButton::ButtonCircle) button = b->transform();
    ASSERT_NE(button, nullptr);
    Transform* roundGate = nullptr;
    for (ItemButtonPushing* b : FindObjectsOfType<ItemButtonPushing>())
        if (b->typeButton == TypeButton::ButtonCircle) roundGate = b->objectMove.get();
    ASSERT_NE(roundGate, nullptr);
    const float closedY = roundGate->position().y;
    StandAt(button->position() - 0.8f * button->forward());
    Frames(60 * 4);
    EXPECT_LT(roundGate->position().y, closedY - 3.0f) << "the round button left its gate closed";

    // The chain lever raises the deck out of the lava level with the floor, then lets it sink.
    GameObject* lever = GameObject::Find("ChainLever");
    GameObject* deck = GameObject::Find("LiftDeck");
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(deck, nullptr);
    const float floorY = lever->transform()->position().y;
    StandAt(lever->transform()->position() + Vector3(0.6f, 0.05f, -0.6f), 2);
    Frames(60 * 6);
    EXPECT_NEAR(deck->transform()->position().y + 0.25f, floorY, 0.1f) << "the deck is not up";
    Frames(60 * 5);
    EXPECT_LT(deck->transform()->position().y, floorY - 2.5f) << "the deck stayed up";

    ASSERT_TRUE(play(2));
    // The drop tower takes the player down past the lava pit and lets him stand on its bed.
    GameObject* tower = GameObject::Find("DropTower");
    ASSERT_NE(tower, nullptr);
    const float deckY = tower->transform()->position().y;
    StandAt(tower->transform()->TransformPoint(Vector3(0, 0.05f, -1.2f)), 2);
    Frames(60 * 12);
    ASSERT_NE(Player(), nullptr);
    EXPECT_FALSE(Player()->IsPlayerDie());
    EXPECT_NEAR(Player()->transform()->position().y, deckY - 6, 0.6f) << "the ride did not end below";
    EXPECT_EQ(Player()->transform()->parent(), nullptr) << "the player still sits on the carriage";

    GameObject* laser = GameObject::Find("LaserA");
    ASSERT_NE(laser, nullptr);
    StandAt(laser->transform()->position() + Vector3(0, 0.1f, 0), 10);
    EXPECT_TRUE(Player() == nullptr || Player()->IsPlayerDie()) << "the laser fence let the player through";
}

// Checkpoint k+1 is reached from checkpoint k on foot (jump links and ladders included), or
// through a vehicle or a chapter teleport whose entry is reached on foot.
TEST_F(ModeCoursesTest, EveryCheckpointIsReachableFromThePreviousOne) {
    ASSERT_TRUE(rt().Boot());
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        Load(mode);
        std::vector<std::pair<Vector3, Vector3>> connectors;  // entry, where play goes on
        for (ItemCar* car : FindObjectsOfType<ItemCar>())
            if (car->targetSpawnPlayer && car->typeTeleport == TypeTeleport::Teleport)
                connectors.emplace_back(car->transform()->position(), car->targetSpawnPlayer->position());
        std::vector<Vector3> chapterEnds;
        for (BoxTeleport* t : FindObjectsOfType<BoxTeleport>())
            if (t->typeTeleport == TypeTeleport::NewChapter) chapterEnds.push_back(t->transform()->position());
        for (int k = 0; k + 1 < map_->TotalCheckPoint(); ++k) {
            SCOPED_TRACE("checkpoint " + std::to_string(k) + " to " + std::to_string(k + 1));
            const Vector3 a = SpawnOf(map_->ArrCheckPoint[k].get()), b = SpawnOf(map_->ArrCheckPoint[k + 1].get());
            bool ok = PathComplete(a, b);
            for (const auto& [entry, exit] : connectors)
                ok = ok || (PathComplete(a, entry) && PathComplete(exit, b));
            // The new-chapter popup's teleport takes the player to the next checkpoint.
            for (const Vector3& end : chapterEnds) ok = ok || PathComplete(a, end);
            EXPECT_TRUE(ok);
        }
    }
}

TEST_F(ModeCoursesTest, SpawnsStandOnGroundOutsideTheirTrigger) {
    ASSERT_TRUE(rt().Boot());
    const int ground = 1 << Layers::NameToLayer("Ground");
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        Load(mode);
        for (const auto& ref : map_->ArrCheckPoint) {
            BoxCheckPoint* box = ref.get();
            SCOPED_TRACE(box->gameObject()->name());
            const Vector3 spawn = SpawnOf(box);
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(spawn + Vector3(0, 0.5f, 0), Vector3(0, -1, 0), hit, 1.0f, ground,
                                         QueryTriggerInteraction::Ignore));
            EXPECT_NEAR(hit.point.y, spawn.y, 0.05f);
            NavMeshHit nh;
            EXPECT_TRUE(NavMesh::SamplePosition(spawn, nh, 1.0f, NavMesh::AllAreas));
            // Nothing that kills or teleports under the player's capsule.
            for (const RaycastHit& h : Physics::RaycastAll(spawn + Vector3(0, 1.9f, 0), Vector3(0, -1, 0), 1.9f,
                                                          Physics::AllLayers, QueryTriggerInteraction::Collide)) {
                GameObject* go = h.collider->gameObject();
                EXPECT_EQ(go->GetComponent<BoxCheckPoint>(), nullptr) << go->name();
                EXPECT_EQ(go->GetComponent<BoxDeadZone>(), nullptr) << go->name();
                EXPECT_EQ(go->GetComponent<BoxTeleport>(), nullptr) << go->name();
            }
        }
    }
}

TEST_F(ModeCoursesTest, EveryCoinIsReachable) {
    ASSERT_TRUE(rt().Boot());
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        Load(mode);
        for (const auto& ref : map_->ArrCoin) {
            Coin* coin = ref.get();
            ASSERT_NE(coin, nullptr);
            SCOPED_TRACE(coin->gameObject()->name());
            const Vector3 foot = coin->transform()->position() - Vector3(0, 1.0f, 0);
            bool ok = false;
            for (const auto& cp : map_->ArrCheckPoint) ok = ok || PathComplete(SpawnOf(cp.get()), foot);
            EXPECT_TRUE(ok);
        }
    }
}

// Rays straight down from every half metre of each gap meet a dead zone before anything else
// can be stood on.
TEST_F(ModeCoursesTest, DeadZonesCoverEveryGap) {
    ASSERT_TRUE(rt().Boot());
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        Load(mode);
        const auto facts = FactsOf(mode);
        for (const auto& gap : facts.gaps) {
            SCOPED_TRACE(gap.segment);
            const auto& c = gap.corners;
            const Vector3 o(c[0][0], c[0][1], c[0][2]), u = Vector3(c[1][0], c[1][1], c[1][2]) - o,
                          v = Vector3(c[3][0], c[3][1], c[3][2]) - o;
            const int nu = std::max(2, static_cast<int>(u.magnitude() / 0.5f)),
                      nv = std::max(2, static_cast<int>(v.magnitude() / 0.5f));
            int misses = 0;
            for (int i = 0; i <= nu; ++i)
                for (int j = 0; j <= nv; ++j) {
                    const Vector3 p = o + u * (0.02f + 0.96f * i / nu) + v * (0.02f + 0.96f * j / nv);
                    bool covered = false;
                    for (const RaycastHit& h : Physics::RaycastAll(p - Vector3(0, 0.3f, 0), Vector3(0, -1, 0), 10.0f,
                                                                  Physics::AllLayers, QueryTriggerInteraction::Collide)) {
                        if (h.collider->GetComponent<BoxDeadZone>()) {
                            covered = true;
                            break;
                        }
                        if (!h.collider->isTrigger()) break;  // landed on something first
                    }
                    misses += covered ? 0 : 1;
                }
            EXPECT_EQ(misses, 0);
        }
    }
}

// The box around everything solid in the loaded scene.
Bounds SolidBounds() {
    bool any = false;
    Bounds all;
    for (Collider* c : FindObjectsOfType<Collider>()) {
        if (c->isTrigger()) continue;
        if (!any) all = c->bounds(), any = true;
        else all.Encapsulate(c->bounds());
    }
    return all;
}

// No fall goes on for ever: a ray straight down from anywhere over or around a course (past
// its walls and ledges, beside and between its islands) meets something to land on or a dead
// zone.
TEST_F(ModeCoursesTest, EveryFallEndsOnGroundOrInADeadZone) {
    ASSERT_TRUE(rt().Boot());
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        Load(mode);
        const Bounds solid = SolidBounds();
        const float margin = 20, step = 2;
        const float top = solid.max().y + 10, length = top - solid.min().y + 60;
        int probes = 0, misses = 0;
        std::string first;
        for (float x = solid.min().x - margin; x <= solid.max().x + margin; x += step)
            for (float z = solid.min().z - margin; z <= solid.max().z + margin; z += step) {
                ++probes;
                auto hits = Physics::RaycastAll(Vector3(x, top, z), Vector3::down, length, Physics::AllLayers,
                                                QueryTriggerInteraction::Collide);
                const bool ends = std::any_of(hits.begin(), hits.end(), [](const RaycastHit& h) {
                    return !h.collider->isTrigger() || h.collider->GetComponent<BoxDeadZone>();
                });
                if (!ends && misses++ == 0) first = std::to_string(x) + ", " + std::to_string(z);
            }
        EXPECT_GT(probes, 1000);
        EXPECT_EQ(misses, 0) << "a fall never ends at x, z = " << first;
    }
}

// Over the edge of the second chapter's island and down: the fall ends in a dead zone that
// loses the run (nothing to revive on down there).
TEST_F(ModeCoursesTest, APlayerWhoGoesOverTheEdgeOfAnIslandLosesTheRun) {
    BootToMenu();
    Game()->LoadMode(0);
    ASSERT_TRUE(RunUntil([&] {
        return ControllerGame::State() == GameState::Playing && SceneManager::GetActiveScene()->name() == "M0";
    }, 600));
    // The far side of the course: the solid piece reaching furthest along +x.
    Collider* edge = nullptr;
    for (Collider* c : FindObjectsOfType<Collider>())
        if (!c->isTrigger() && (!edge || c->bounds().max().x > edge->bounds().max().x)) edge = c;
    ASSERT_NE(edge, nullptr);
    const Bounds b = edge->bounds();
    StandAt(Vector3(b.max().x + 3, b.max().y + 1, b.center.z), 1);
    ASSERT_TRUE(RunUntil([] { return Player() == nullptr || Player()->IsPlayerDie(); }, 60 * 6))
        << "still falling at " << Player()->transform()->position().y;
    Frames(90);
    LosePanel* lose = UIManager::Panel<LosePanel>();
    EXPECT_TRUE(lose && lose->gameObject()->activeInHierarchy());
}

// A player who follows the course meets its booster offers: the route from each checkpoint to
// the next (its navmesh path) runs through every offer's volume, and the toy factory offers
// both the shield and the jetpack.
TEST_F(ModeCoursesTest, TheBoosterOffersStandAcrossTheRoute) {
    ASSERT_TRUE(rt().Boot());
    std::set<TypeBooster> factory;
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        Load(mode);
        std::vector<Vector3> route;  // the paths' corners, a point every quarter metre between them
        for (int k = 0; k + 1 < map_->TotalCheckPoint(); ++k) {
            NavMeshPath path;
            if (!NavMesh::CalculatePath(SpawnOf(map_->ArrCheckPoint[k].get()), SpawnOf(map_->ArrCheckPoint[k + 1].get()),
                                        NavMesh::AllAreas, path))
                continue;
            const auto& c = path.corners();
            for (size_t i = 0; i + 1 < c.size(); ++i) {
                const int n = std::max(1, static_cast<int>(Vector3::Distance(c[i], c[i + 1]) / 0.25f));
                for (int j = 0; j <= n; ++j) route.push_back(Vector3::Lerp(c[i], c[i + 1], static_cast<float>(j) / n));
            }
        }
        for (BoxBoosterSupport* offer : FindObjectsOfType<BoxBoosterSupport>()) {
            SCOPED_TRACE(offer->gameObject()->name());
            if (std::string(mode) == "M1") factory.insert(offer->typeBooster);
            auto* box = offer->GetComponent<Collider>();
            ASSERT_NE(box, nullptr);
            const Bounds b = box->bounds();
            EXPECT_TRUE(std::any_of(route.begin(), route.end(), [&](const Vector3& p) {
                return b.Contains(p + Vector3(0, 0.2f, 0));
            })) << "off the route";
        }
    }
    EXPECT_EQ(factory, (std::set<TypeBooster>{TypeBooster::Shield, TypeBooster::Jetpack}));
}

// The Green Light Red Light floor reads as tiles in the palette's green and red, not one flat
// glare of a primary colour: a tiled texture under a tint whose glow leaves the light to show.
TEST_F(ModeCoursesTest, TheGreenLightFloorIsTiledInThePaletteColours) {
    ASSERT_TRUE(rt().Boot());
    Load("M0");
    auto* zone = FindObjectOfType<BoxGreenLightRedLight>();
    ASSERT_NE(zone, nullptr);
    ASSERT_FALSE(zone->listMeshPlane.empty());
    for (const Color& c : {BoxGreenLightRedLight::kPlateGreen, BoxGreenLightRedLight::kPlateRed}) {
        zone->SetColorPlaneGreenLightRedLight(c);
        for (const auto& plate : zone->listMeshPlane) {
            SCOPED_TRACE(plate->gameObject()->name());
            const Material* m = plate->material();
            const Color tint = m->color(), glow = m->emissionColor();
            // Each channel of a palette colour has some of the others in it.
            EXPECT_GT(std::min({tint.r, tint.g, tint.b}), 0.1f);
            EXPECT_LE(glow.maxColorComponent(), 0.5f * tint.maxColorComponent());
            const auto* tex = dynamic_cast<const Texture2D*>(m->mainTexture());
            ASSERT_NE(tex, nullptr) << "a plate without its tile pattern";
            int lo = 255, hi = 0;
            for (const Color32& p : tex->pixels()) lo = std::min<int>(lo, p.g), hi = std::max<int>(hi, p.g);
            EXPECT_GT(hi - lo, 80) << "no pattern to read";
            EXPECT_GT(m->mainTextureScale().x, 1.0f) << "one tile over the whole plate";
        }
    }
}

// The follow camera trails the player through the first checkpoint's arch, walking and with
// hops timed so the camera is at its highest as it passes: nothing of the arch is ever drawn
// right in front of the lens (where it would fill the view).
TEST_F(ModeCoursesTest, TheFollowCameraNeverHasACheckpointArchInItsFace) {
    BootToMenu();
    Game()->LoadMode(0);
    ASSERT_TRUE(RunUntil([&] {
        return ControllerGame::State() == GameState::Playing && SceneManager::GetActiveScene()->name() == "M0";
    }, 600));
    ControllerMap* map = ControllerMap::Current();
    ASSERT_NE(map, nullptr);
    Transform* arch = map->ArrCheckPoint[0]->transform();
    const Vector3 fwd = arch->forward(), start = arch->position() - 3.0f * fwd;
    float closest = 1e9f;
    std::string what;
    // Apex of the hop at this many metres past the arch; none: walking.
    for (float apex : {-1.0f, 2.0f, 3.5f, 4.5f, 5.5f, 7.0f}) {
        StandAt(start, 90);  // the camera settles behind
        ASSERT_NE(Camera::main(), nullptr);
        for (float d = -3.0f; d < 14.0f; d += 6.0f / 60) {
            const float k = (d - 1.6f - apex) / 3.0f;
            const float up = apex >= 0 && std::fabs(k) < 1 ? 2.5f * (1 - k * k) : 0.0f;
            Player()->transform()->SetPosition(arch->position() + d * fwd + Vector3(0, up, 0));
            Frames(1);
            ASSERT_EQ(ControllerGame::State(), GameState::Playing);
            const Vector3 eye = Camera::main()->transform()->position();
            for (Renderer* r : arch->gameObject()->GetComponentsInChildren<Renderer>()) {
                if (!r->isActiveAndEnabled()) continue;
                const float dist = std::sqrt(r->bounds().SqrDistance(eye));
                if (dist < closest) closest = dist, what = r->gameObject()->name() + " with the hop at " + std::to_string(apex);
            }
        }
    }
    EXPECT_GT(closest, 0.8f) << what;
    EXPECT_TRUE(map->ArrCheckPoint[0]->effectCheckPoint->activeSelf()) << "the arch's light is not on";
}

}  // namespace
}  // namespace vorn
