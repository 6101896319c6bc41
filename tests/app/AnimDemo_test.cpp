// The animation demo scene, headless: every curve of the character's clips finds its part, and
// the timeline walks, runs, jumps and comes back to idle with the poses changing as it goes.
#include <gtest/gtest.h>

#include "app/sandbox/AnimDemo.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

float AngleX(Transform* t) {
    float x = t->localEulerAngles().x;
    return x > 180 ? x - 360 : x;
}

TEST(AnimDemoTest, TheCharacterWalksRunsJumpsAndRestsWithEveryPartBound) {
    LogCapture cap;
    Runtime rt;
    ASSERT_TRUE(rt.Boot("AnimDemo"));
    auto* walker = GameObject::Find("Walker")->GetComponent<DemoWalker>();
    ASSERT_NE(walker, nullptr);
    Transform* model = GameObject::Find("Walker")->transform()->Find("Character");
    ASSERT_NE(model, nullptr);
    auto* anim = model->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    Transform* legL = model->Find("Hips/LegL");
    Transform* legR = model->Find("Hips/LegR");
    ASSERT_TRUE(legL && legR);

    rt.RunFrames(60, 1.0 / 60);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_EQ(anim->boundChannelCount(), 12) << "11 parts turn, the hips also move";

    rt.RunFrames(210, 1.0 / 60);  // 4.5 s: a walk cycle starts with the left leg ahead
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_LT(AngleX(legL), -15);
    EXPECT_GT(AngleX(legR), 15);
    const Vector3 walked = walker->transform()->position();

    rt.RunFrames(264, 1.0 / 60);  // 8.9 s: in the air, legs tucked
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Jump"));
    EXPECT_GT(model->localPosition().y, 0.5f);
    EXPECT_GT(AngleX(model->Find("Hips/LegL/ShinL")), 45);
    EXPECT_GT(Vector3::Distance(walker->transform()->position(), walked), 8);

    rt.RunFrames(300, 1.0 / 60);  // 13.9 s: resting again, feet on the ground
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(model->localPosition().y, 0);
    for (const auto& line : cap.Lines())
        EXPECT_FALSE(line.level == LogLevel::Error && line.text.find("Anim") != std::string::npos) << line.text;
    rt.Shutdown();
}

}  // namespace
}  // namespace vorn
