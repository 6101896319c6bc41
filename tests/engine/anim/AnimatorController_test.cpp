/*
 * Checks how animator controllers are read from content and compiled for an Animator. The fixture
 * writes two clips that differ in length, looping and scale, then controllers that refer to them
 * by path. The tests look at what a state takes from its motion, at the errors for faulty content,
 * and at a blend parameter of the wrong type, which is only found once an Animator is given the
 * controller.
 */
#include "engine/anim/AnimatorController.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class AnimatorControllerTest : public test::EngineTest {
protected:
    // The clips are told apart by what they do: A is 0.8 s long, does not loop and sets a scale of
    // 1; B is 1.6 s long and sets 2. They must be there before a controller that names them is
    // loaded.
    void SetUp() override {
        content().Write("resources/Anim/K/A.json", R"({"asset": "AnimationClip", "data": {"length": 0.8, "loop": false,
          "curves": [{"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]]]}]}})");
        content().Write("resources/Anim/K/B.json", R"({"asset": "AnimationClip", "data": {"length": 1.6,
          "curves": [{"path": "", "property": "localScale", "keys": [[0, [2, 2, 2]]]}]}})");
    }
    // Returns null when the content is refused, which is what the test of bad content looks for.
    AnimatorController* Load(const std::string& name, const std::string& data) {
        content().Write("resources/Anim/K/" + name + ".json",
                        R"({"asset": "AnimatorController", "data": )" + data + "}");
        return Resources::Load<AnimatorController>("Anim/K/" + name);
    }
};

TEST_F(AnimatorControllerTest, StatesTakeTheirMotionsLengthAndLoopUnlessTheyGiveTheirOwn) {
    auto* c = Load("Ok", R"({"parameters": [{"name": "F", "type": "Float", "defaultFloat": 0.5}], "states": [
      {"name": "Clip", "clip": "Anim/K/A"},
      {"name": "Own", "clip": "Anim/K/A", "length": 2, "loop": true},
      {"name": "Tree", "blendTree": {"parameter": "F", "children": [
        {"clip": "Anim/K/A", "threshold": 0}, {"clip": "Anim/K/B", "threshold": 1}]}},
      {"name": "Bare"}]})");
    ASSERT_NE(c, nullptr);
    auto* anim = GameObject::Create("Model")->AddComponent<Animator>();
    anim->SetRuntimeAnimatorController(c);
    struct Case {
        const char* state;
        float length;
        bool loop;
    };
    // F stands at its default of 0.5, halfway between the thresholds, so the tree's length is the
    // mean of 0.8 and 1.6, which is 1.2. It does not loop, since A does not. A state without a
    // motion lasts 1 s and loops.
    for (const Case k : {Case{"Clip", 0.8f, false}, Case{"Own", 2, true}, Case{"Tree", 1.2f, false},
                         Case{"Bare", 1, true}}) {
        anim->Play(k.state, 0, 0);
        // Play only takes effect with the next update, so a frame has to pass before the state's
        // info can be read.
        Frames(1);
        const auto info = anim->GetCurrentAnimatorStateInfo(0);
        EXPECT_NEAR(info.length, k.length, 1e-5f) << k.state;
        EXPECT_EQ(info.loop, k.loop) << k.state;
    }
    const auto& m = c->compiled();
    // A is named by two states and by the tree, yet the compiled form holds it once beside B.
    EXPECT_EQ(m.clips.size(), 2u) << "each clip once";
    // Index 2 is the tree, the third state in the list.
    EXPECT_EQ(m.motions[2].children.size(), 2u);
}

TEST_F(AnimatorControllerTest, BadContentNamesFileAndPath) {
    struct Case {
        const char* data;
        const char* message;
    };
    // The checks range from plain numbers to references: a negative length is refused just as a
    // clip that cannot be found is. Thresholds must rise strictly, so two children at 1 are an
    // error at the second.
    const Case cases[] = {
        {R"({"states": [{"name": "A", "length": -1}]})", "/data/states/0/length: a state's length cannot be negative"},
        {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B", "duration": -0.1}]})",
         "/data/transitions/0/duration: a transition's duration cannot be negative"},
        {R"({"states": [{"name": "A", "clip": "Anim/K/Nowhere"}]})", "/data/states/0/clip: no resource 'Anim/K/Nowhere'"},
        {R"({"states": [{"name": "A", "clip": "Anim/K/A", "blendTree": {"parameter": "F", "children": [
             {"clip": "Anim/K/B"}]}}]})",
         "/data/states/0/clip: a state plays a clip or a blend tree, not both"},
        {R"({"states": [{"name": "A", "blendTree": {"parameter": "F", "children": [
             {"clip": "Anim/K/A", "threshold": 1}, {"clip": "Anim/K/B", "threshold": 1}]}}]})",
         "/data/states/0/blendTree/children/1/threshold: thresholds must rise: 1 follows 1"},
        {R"({"states": [{"name": "A", "blendTree": {"children": [{"clip": "Anim/K/A"}]}}]})",
         "/data/states/0/blendTree: a blend tree names its float parameter"},
        {R"({"states": [{"name": "A", "blendTree": {"parameter": "F", "children": [{"threshold": 0}]}}]})",
         "/data/states/0/blendTree/children/0: a blend tree child needs a clip"},
    };
    int i = 0;
    for (const Case& k : cases) {
        // Each case is loaded under a name of its own, which also has to turn up in the error
        // message.
        const std::string name = "Bad" + std::to_string(i++);
        LogCapture cap;
        EXPECT_EQ(Load(name, k.data), nullptr) << k.data;
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "Anim/K/" + name + ".json: " + k.message))
            << k.data << "\n" << (cap.Lines().empty() ? "(no line)" : cap.Lines()[0].text);
    }
}

TEST_F(AnimatorControllerTest, BlendParameterThatIsNoFloatIsReportedAndTheFirstChildPlays) {
    auto* c = Load("Param", R"({"parameters": [{"name": "F", "type": "Bool"}], "states": [
      {"name": "Tree", "blendTree": {"parameter": "F", "children": [
        {"clip": "Anim/K/A", "threshold": 0}, {"clip": "Anim/K/B", "threshold": 1}]}}]})");
    ASSERT_NE(c, nullptr);
    GameObject* go = GameObject::Create("Model");
    auto* anim = go->AddComponent<Animator>();
    // The capture starts after the load has succeeded, so the error must come from giving the
    // controller to the Animator or from the frames that follow.
    LogCapture cap;
    anim->SetRuntimeAnimatorController(c);
    Frames(2);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "state 'Tree': blend parameter 'F' is not a float parameter"));
    // A scale of 1 is the first child alone; B would show as 2 and an even blend as 1.5.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1);
}

}  // namespace
}  // namespace vorn
