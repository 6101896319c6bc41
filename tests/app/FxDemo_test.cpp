// The effects demo scene, headless: every effect keeps playing on its clock without a single
// particle or trail point, the belt's offset scrolls and the beam sits on its two posts.
#include <gtest/gtest.h>

#include "app/sandbox/FxDemo.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

TEST(FxDemoTest, EffectsRunOnTheirClocksWithoutParticlesAndTheBeltScrolls) {
    Runtime rt;
    ASSERT_TRUE(rt.Boot("FxDemo"));
    rt.RunFrames(120, 1.0 / 60);
    int systems = 0;
    for (const char* path : {"Laser/Sparks", "Coins", "Conveyor/Smoke"}) {
        auto* ps = GameObject::Find(path)->GetComponent<ParticleSystem>();
        ASSERT_NE(ps, nullptr) << path;
        EXPECT_TRUE(ps->isPlaying()) << path;
        EXPECT_EQ(ps->particleCount(), 0) << path;
        ++systems;
    }
    EXPECT_EQ(systems, 3);
    EXPECT_EQ(GameObject::Find("Orbit/Booster")->GetComponent<TrailRenderer>()->positionCount(), 0);

    auto* line = GameObject::Find("Laser/Beam")->GetComponent<LineRenderer>();
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), GameObject::Find("Laser/EyeA")->transform()->position());
    EXPECT_EQ(line->GetPosition(1), GameObject::Find("Laser/EyeB")->transform()->position());

    Renderer* belt = GameObject::Find("Conveyor/Belt")->GetComponent<Renderer>();
    const Vector2 o1 = belt->DrawMaterial(0)->mainTextureOffset();
    rt.RunFrames(10, 1.0 / 60);
    const Vector2 o2 = belt->DrawMaterial(0)->mainTextureOffset();
    EXPECT_NEAR(o2.y - o1.y, -0.1f, 1e-3f);  // -0.6 units per second
    EXPECT_EQ(Resources::Load<Material>("FxDemo/Belt")->mainTextureOffset(), Vector2::zero);
    EXPECT_NE(belt->DrawMaterial(0)->mainTexture(), nullptr);
    rt.Shutdown();
}

}  // namespace
}  // namespace vorn
