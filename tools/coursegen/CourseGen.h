// Course generator: expands a short course description (a list of segments laid one after
// the other along a heading that turns where asked) into a mode scene document.
//   CourseFacts facts;
//   nlohmann::ordered_json scene = coursegen::Generate(nlohmann::json::parse(text), "M0.json", &facts);
// The description's format and what each segment asks of a player: tools/coursegen/README.md.
// A bad description throws std::runtime_error naming the file, the segment and the member.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vorn::coursegen {

using Point = std::array<float, 3>;

// What the generator knows of a course besides its scene, for the tests.
struct CourseFacts {
    // The floor-less part of a gap: four world corners (x, y of the floor around it, z) in order.
    struct Gap {
        std::string segment;
        std::array<Point, 4> corners;
    };
    std::vector<Gap> gaps;
    int checkpoints = 0;
    int coins = 0;
    int chapters = 1;
};

nlohmann::ordered_json Generate(const nlohmann::json& course, const std::string& file,
                                CourseFacts* facts = nullptr);

// The generated scene as text, the form checked in (two-space indent, final newline).
std::string SceneText(const nlohmann::ordered_json& scene);

}  // namespace vorn::coursegen
