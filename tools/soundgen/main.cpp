// vorn_soundgen DESCRIPTION.json CONTENT_DIR: writes the game's sounds into the content folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/soundgen/SoundSynth.h"

// Exit status is 2 for a wrong argument count, 1 for any standard exception from reading, parsing,
// synthesis or writing, and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorn_soundgen DESCRIPTION.json CONTENT_DIR\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::stringstream ss;
        ss << in.rdbuf();
        const auto description = nlohmann::json::parse(ss.str());
        const std::filesystem::path root = argv[2];
        int written = 0;
        // The whole list is built before the first file is opened, so a description that throws
        // leaves the folder untouched; a write error midway keeps the files already written.
        for (const auto& f : vorn::soundgen::BuildContent(description)) {
            const auto path = root / f.path;
            // An ofstream creates the file but not its parent folders, such as resources/Audio.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
            // A failed open is caught here too, because the stream stays failed through write.
            if (!out) throw std::runtime_error("cannot write " + path.string());
            ++written;
        }
        std::printf("vorn_soundgen: %d files under %s\n", written, argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorn_soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
