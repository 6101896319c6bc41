// vorn_coursegen COURSES_DIR CONTENT_DIR: writes content/scenes/<name>.json for every course
// description <name>.json in COURSES_DIR, then bakes each scene's navigation mesh beside it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/coursegen/CourseGen.h"
#include "tools/coursegen/NavBake.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorn_coursegen COURSES_DIR CONTENT_DIR\n");
        return 2;
    }
    const fs::path courses = argv[1], content = argv[2];
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(courses))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // directory_iterator gives no fixed order; sorting keeps the output and the bake order the
    // same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> scenes;
    try {
        for (const fs::path& f : files) {
            std::ifstream in(f);
            std::stringstream ss;
            ss << in.rdbuf();
            // With exceptions off, a syntax error comes back as a discarded value, which lets the
            // message name the file.
            const auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
            if (doc.is_discarded()) throw std::runtime_error(f.string() + ": not valid JSON");
            vorn::coursegen::CourseFacts facts;
            const auto scene = vorn::coursegen::Generate(doc, f.filename().string(), &facts);
            const std::string name = f.stem().string();
            const fs::path out = content / "scenes" / (name + ".json");
            // The temporary stream closes at the end of this statement, so the scene is flushed
            // before BakeScenes loads it.
            std::ofstream(out, std::ios::binary) << vorn::coursegen::SceneText(scene);
            std::printf("%s: %d checkpoints, %d coins, %d chapters, %zu gaps\n", out.string().c_str(),
                        facts.checkpoints, facts.coins, facts.chapters, facts.gaps.size());
            scenes.push_back(name);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Baking starts only after every description has been generated. A bad one returns 1 before
    // any bake, though scenes written ahead of it stay on disk. Wrong usage returns 2 instead.
    return vorn::coursegen::BakeScenes(content.string(), scenes) ? 0 : 1;
}
