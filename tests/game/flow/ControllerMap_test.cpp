// Content rules of the mode scenes and the map's own checks.
#include "game/flow/ControllerMap.h"

#include "engine/physics/Collider.h"
#include "game/flow/BoxCheckPoint.h"
#include "game/flow/GameFlowFixture.h"
#include "game/flow/ManagerGame.h"
#include "game/ui/LoadingPanel.h"

namespace vorn {
namespace {

class ModeScenesTest : public test::GameFlowTest {};

// A spawn half a unit behind a checkpoint never starts inside a checkpoint trigger, so a
// spawn never re-sends a checkpoint's events.
TEST_F(ModeScenesTest, NoSpawnSpotLiesInsideACheckpointTrigger) {
    // Booting is enough here: the scenes are loaded directly and examined as content, without a
    // mode being started.
    ASSERT_TRUE(rt().Boot());
    for (const char* scene : {"M0", "M1", "M2", "FlowTest"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(SceneManager::LoadSceneNow(scene));
        auto boxes = FindObjectsOfType<BoxCheckPoint>();
        // The minimum keeps the loops below from passing on a scene where few or no checkpoints
        // were found.
        ASSERT_GE(boxes.size(), 3u);
        for (BoxCheckPoint* spawnBox : boxes) {
            Transform* t = spawnBox->transform();
            const Vector3 spawn = t->position() - 0.5f * t->forward();
            // Each spawn is tested against every trigger in the scene, its own included, since a
            // neighbouring checkpoint could reach over it as well.
            for (BoxCheckPoint* box : boxes) {
                auto* c = box->GetComponent<BoxCollider>();
                ASSERT_NE(c, nullptr);
                ASSERT_TRUE(c->isTrigger());
                // The spawn in the box's frame against its trigger volume, with the player's radius.
                const Vector3 local = box->transform()->InverseTransformPoint(spawn) - c->center();
                // The sides are widened by 0.35, the player's radius, so a trigger 4 units wide
                // counts as reaching 2.35 from its centre.
                const Vector3 half = c->size() * 0.5f + Vector3(0.35f, 0, 0.35f);
                const bool inside = std::abs(local.x) < half.x && std::abs(local.y - 0.9f) < half.y + 0.9f &&
                                    std::abs(local.z) < half.z;
                EXPECT_FALSE(inside) << box->gameObject()->name() << " holds the spawn of " << spawnBox->gameObject()->name();
            }
        }
    }
}

TEST_F(ModeScenesTest, EveryModeNotComingSoonHasItsScene) {
    ASSERT_TRUE(rt().Boot());
    GameObject::Create("ManagerGame")->AddComponent<ManagerGame>();
    std::string error;
    EXPECT_TRUE(ManagerGame::Instance()->CheckModeScenes(&error)) << error;
    // Mode 3 has no scene and passes only as coming soon. With the flag cleared, the check must
    // fail and name "M3"; the flag is put back afterwards so that the change doesn't outlast the
    // test.
    ManagerGame::Instance()->ListModeData[3]->IsComingSoon = false;
    EXPECT_FALSE(ManagerGame::Instance()->CheckModeScenes(&error));
    EXPECT_NE(error.find("\"M3\""), std::string::npos) << error;
    ManagerGame::Instance()->ListModeData[3]->IsComingSoon = true;
}

TEST_F(ModeScenesTest, AMapWithoutCheckpointsIsAnErrorNamingItsScene) {
    ASSERT_TRUE(rt().Boot());
    LogCapture cap;
    // The map reports the empty array while it is being added, so the log capture has to exist
    // before this line.
    GameObject::Create("Map")->AddComponent<ControllerMap>();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "ArrCheckPoint is empty")) ;
    // Without checkpoints the current index is still 0 and not an invalid value.
    EXPECT_EQ(ControllerMap::Current()->CheckPointCurrent(), 0);
}

TEST_F(ModeScenesTest, TheLoadingScreenRunsOnceAndASecondShowDoesNotRestartIt) {
    BootToMenu();
    LoadingPanel* loading = UIManager::Panel<LoadingPanel>();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->gameObject()->activeSelf());
    EXPECT_TRUE(loading->w_Splash->isCompleted());
    EXPECT_FALSE(loading->w_Splash->isLoadingOnAwake);
    // The fraction is shown as a whole percentage, so 0.42 reads 42%.
    EXPECT_EQ(LoadingPanel::LoadingText(0.42f), "LOADING 42%...");
    UIManager::ShowPanel<LoadingPanel>(0);
    // Two frames give a restarted splash the time to show itself as loading; Percent staying at 1
    // confirms that it didn't begin again.
    Frames(2);
    EXPECT_FALSE(loading->w_Splash->isLoading());
    EXPECT_FLOAT_EQ(loading->w_Splash->Percent, 1);
}

}  // namespace
}  // namespace vorn
