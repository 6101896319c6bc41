#include "game/level/HideNearCamera.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class HideNearCameraTest : public test::LevelTest {
protected:
    HideNearCameraTest() {
        GameObject* cam = Node("Cam", Vector3(0, 3, -10));
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        eye = cam->transform();
        GameObject* arch = Node("Arch");
        arch->AddComponent<HideNearCamera>()->radius = 1.0f;
        bar = Piece("Bar", Vector3(0, 4.7f, 0), Vector3(8, 0.2f, 0.2f), arch->transform());
        glow = Piece("Glow", Vector3(0, 4.7f, 0), Vector3(8.5f, 0.32f, 0.32f), arch->transform());
        glow->gameObject()->SetActive(false);  // lit later, when the checkpoint is reached
        pole = Piece("Pole", Vector3(4, 2.35f, 0), Vector3(0.2f, 4.7f, 0.2f), arch->transform());
        Frames(1);
    }
    MeshRenderer* Piece(const char* name, const Vector3& at, const Vector3& size, Transform* parent) {
        GameObject* go = Node(name, at, parent);
        go->transform()->SetLocalScale(size);
        go->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cube;
        return go->AddComponent<MeshRenderer>();
    }
    Transform* eye = nullptr;
    MeshRenderer *bar = nullptr, *glow = nullptr, *pole = nullptr;
};

// The camera rises through the bar in the middle of the lane and goes on: the bar (and the
// light not yet shown) are hidden while the lens is near them and back once it has passed;
// the pole at the side stays.
TEST_F(HideNearCameraTest, PiecesNearTheLensHideAndComeBackOnceItHasPassed) {
    const struct {
        Vector3 at;
        bool barShown;
    } path[] = {{{0, 3.4f, -6}, true}, {{0, 3.4f, -0.9f}, true}, {{0, 4.2f, -0.5f}, false},
                {{0, 4.7f, 0}, false}, {{0, 4.7f, 0.9f}, false}, {{0, 4.7f, 1.3f}, true}, {{0, 3.4f, 6}, true}};
    for (const auto& p : path) {
        SCOPED_TRACE(testing::Message() << "camera at " << p.at);
        eye->SetPosition(p.at);
        Frames(1);
        EXPECT_EQ(bar->enabled(), p.barShown);
        EXPECT_EQ(glow->enabled(), p.barShown);
        EXPECT_TRUE(pole->enabled());
    }
    glow->gameObject()->SetActive(true);
    eye->SetPosition(Vector3(0, 4.7f, 0.3f));
    Frames(1);
    EXPECT_FALSE(glow->enabled()) << "the light shown while the lens is in it";
}

// The camera stands still far away for a while; then a piece comes to it by itself or with its
// parent, and is hidden in that frame; another script's switching a piece off is undone.
TEST_F(HideNearCameraTest, APieceThatComesToAStillCameraHidesInThatFrame) {
    const Vector3 lens(0, 3, -10);
    const struct {
        const char* what;
        int quietFrames;
        bool byParent;
    } cases[] = {{"the bar moves", 1, false}, {"the bar moves after a long wait", 45, false},
                 {"the arch moves", 1, true}, {"the arch moves after a long wait", 45, true}};
    Transform* arch = bar->transform()->parent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arch->SetPosition(Vector3::zero);
        bar->transform()->SetLocalPosition(Vector3(0, 4.7f, 0));
        eye->SetPosition(lens);
        Frames(c.quietFrames);
        pole->SetEnabled(false);  // another script's doing, far from the lens
        Frames(1);
        EXPECT_TRUE(pole->enabled());
        EXPECT_TRUE(bar->enabled());
        if (c.byParent)
            arch->SetPosition(lens - Vector3(0, 4.7f, 0));
        else
            bar->transform()->SetPosition(lens);
        Frames(1);
        EXPECT_FALSE(bar->enabled());
        EXPECT_EQ(pole->enabled(), !c.byParent || Vector3::Distance(pole->transform()->position(), lens) > 4);
        bar->transform()->SetLocalPosition(Vector3(0, 4.7f, 20));
        Frames(1);
        EXPECT_TRUE(bar->enabled());
    }
}

}  // namespace
}  // namespace vorn
