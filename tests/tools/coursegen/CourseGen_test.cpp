// The checked-in mode scenes are what the generator makes from their course descriptions, and
// bad descriptions are refused with the segment and member named.
#include "tools/coursegen/CourseGen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vorn::coursegen {
namespace {

// Binary mode keeps line endings as stored, so scenes can be compared byte for byte. A file that
// cannot be opened yields an empty string, which makes a missing scene show up as a mismatch.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::filesystem::path kCourses = std::filesystem::path(VORN_CONTENT_DIR) / ".." / "tools" / "coursegen" / "courses";

TEST(CourseGenTest, TheCheckedInScenesMatchAFreshRun) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(kCourses)) {
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().filename().string());
        const auto scene = Generate(nlohmann::json::parse(ReadText(e.path())), e.path().filename().string());
        // The stem links the two folders: courses/X.json is compared with scenes/X.json.
        const auto stored =
            ReadText(std::filesystem::path(VORN_CONTENT_DIR) / "scenes" / (e.path().stem().string() + ".json"));
        // EXPECT_TRUE on the comparison keeps a failure down to the hint, where EXPECT_EQ would
        // print the scene texts.
        EXPECT_TRUE(SceneText(scene) == stored) << "regenerate: cmake --build --preset dev --target courses";
        ++n;
    }
    // Guards against passing with nothing compared, for instance when the folder holds no courses.
    EXPECT_GE(n, 3);
}

// Coins add up as 2 + 1 = 3, and one chapter segment gives two chapters. Three segments ask for a
// checkpoint but four are expected, and two gaps are expected although one segment has the type
// gap.
TEST(CourseGenTest, FactsCountWhatTheSceneHolds) {
    CourseFacts facts;
    const auto course = nlohmann::json::parse(R"({"segments": [
        {"type": "start", "coins": 2},
        {"type": "gap", "gap": 3, "checkpoint": true, "coins": 1},
        {"type": "chapter"},
        {"type": "bridge", "checkpoint": true},
        {"type": "end", "checkpoint": true}]})");
    const auto scene = Generate(course, "T.json", &facts);
    EXPECT_EQ(facts.checkpoints, 4);
    EXPECT_EQ(facts.coins, 3);
    EXPECT_EQ(facts.chapters, 2);
    ASSERT_EQ(facts.gaps.size(), 2u);
    // The map lists its coins, and every checkpoint sits under the map's checkpoint parent.
    const auto& map = scene["objects"][2];
    // ASSERT, because the lookups below make sense only on the map object.
    ASSERT_EQ(map["name"], "Map");
    EXPECT_EQ(map["components"][0]["ArrCoin"].size(), 3u);
    EXPECT_EQ(map["children"][0]["children"].size(), 4u);
    EXPECT_EQ(map["children"][0]["children"][3]["name"], "p_Checkpoint_3");
}

TEST(CourseGenTest, ABadDescriptionNamesTheSegmentAndTheMember) {
    struct Case {
        const char* course;
        const char* expected;
    };
    // Paths count from zero, so segments/1 is the second segment. A missing end has no segment to
    // point at, so its message is matched by the quoted word instead.
    const Case cases[] = {
        {R"({"segments": [{"type": "start"}, {"type": "loop"}, {"type": "end"}]})", "segments/1/type"},
        {R"({"segments": [{"type": "start"}, {"type": "gap", "gap": 9}, {"type": "end"}]})", "segments/1/gap"},
        {R"({"segments": [{"type": "start"}, {"type": "turn", "angle": 45}, {"type": "end"}]})", "segments/1/angle"},
        {R"({"segments": [{"type": "straight"}]})", "segments/0/type"},
        {R"({"segments": [{"type": "start"}]})", "\"end\""},
        {R"({"segments": [{"type": "start"}, {"type": "chapter"}, {"type": "straight"}, {"type": "end"}]})",
         "segments/2/checkpoint"},
        {R"({"segments": [{"type": "start", "props": [{"prefab": "Level/Fan"}]}, {"type": "end"}]})",
         "segments/0/props/0/at"},
        {R"({"palette": {"sky": 3}, "segments": [{"type": "start"}, {"type": "end"}]})", "palette/sky"},
        {R"({"segments": [{"type": "start", "props": [{"prefab": "Level/Fan", "at": [0, 4], "lane": true}]},
                          {"type": "end"}]})",
         "segments/0/props/0/lane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        try {
            Generate(nlohmann::json::parse(c.course), "Bad.json");
            // Reached only when Generate() accepts the description; ADD_FAILURE records that and
            // lets the remaining cases run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // A JSON parse error is not a std::runtime_error, so a malformed case fails the test
            // instead of passing as a refusal.
            const std::string what = e.what();
            EXPECT_NE(what.find("Bad.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace vorn::coursegen
