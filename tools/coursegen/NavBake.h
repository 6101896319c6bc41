// The bake step of the course generator: loads each generated scene headless, as the game
// does, and saves the navigation mesh its load built beside it (scenes/<name>.navmesh).
#pragma once

#include <string>
#include <vector>

namespace vorn::coursegen {

struct BakeReport {
    std::string scene;
    double buildMs = 0;
    int polygons = 0;
    size_t bytes = 0;
};

// False (with a line on stderr) when a scene does not load or has no mesh.
bool BakeScenes(const std::string& contentDir, const std::vector<std::string>& scenes,
                std::vector<BakeReport>* reports = nullptr);

}  // namespace vorn::coursegen
