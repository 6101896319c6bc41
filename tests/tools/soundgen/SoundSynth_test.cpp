// The checked-in sounds are what the synthesiser makes from their description.
#include "tools/soundgen/SoundSynth.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vorn::soundgen {
namespace {

// Rebuilds the game's sounds in memory from their JSON description and compares each with the
// stored file at the same path: WAV samples within a small tolerance, anything else byte for byte.
// ReadFile gives an empty vector when a file can't be opened, so a missing sound shows up as a
// size mismatch. A second test feeds in a bad wave name and reads the error text.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundSynthTest, TheCheckedInContentMatchesAFreshRun) {
    const std::string root = VORN_CONTENT_DIR;
    std::stringstream ss;
    ss << std::ifstream(root + "/../tools/soundgen/Sounds.json").rdbuf();
    const auto files = BuildContent(nlohmann::json::parse(ss.str()));
    ASSERT_GT(files.size(), 60u);
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        const auto stored = ReadFile(root + "/" + f.path);
        // Has to stop the test on a mismatch, because the loop below indexes f.bytes by the length
        // of stored.
        ASSERT_EQ(stored.size(), f.bytes.size()) << "regenerate: cmake --build --preset dev --target sounds";
        if (f.path.size() > 4 && f.path.substr(f.path.size() - 4) == ".wav") {
            // Samples may differ by a step or two where another maths library rounds differently.
            int worst = 0;
            // Starts past the 44-byte header of a plain PCM WAV, so header bytes aren't compared
            // here.
            for (size_t i = 44; i + 1 < stored.size(); i += 2) {
                // Joins two little-endian bytes, and the cast restores the sign: FF FF gives
                // 65535, which becomes -1.
                const int a = static_cast<int16_t>(stored[i] | (stored[i + 1] << 8));
                const int b = static_cast<int16_t>(f.bytes[i] | (f.bytes[i + 1] << 8));
                worst = std::max(worst, std::abs(a - b));
            }
            EXPECT_LE(worst, 4);
        } else {
            EXPECT_EQ(stored, f.bytes);
        }
    }
}

TEST(SoundSynthTest, ABadDescriptionNamesTheSoundAndTheMember) {
    const auto bad = nlohmann::json::parse(R"({"sounds": [{"name": "Boom", "layers": [{"wave": "hum"}]}]})");
    try {
        Synthesize(bad);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Boom"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("hum"), std::string::npos);
    }
}

}  // namespace
}  // namespace vorn::soundgen
