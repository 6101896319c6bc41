/*
 * Gives each engine test a private temporary content folder and a runtime that is pointed at it,
 * and joins recorded calls into one string for comparison.
 */
#include "support/EngineFixture.h"

#include <atomic>
#include <fstream>
#include <random>

namespace vorn::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() /
             ("vorn-test-" + std::to_string(rd()) + "-" + std::to_string(counter++)))
                .string();
    std::filesystem::create_directories(path_);
}

// The error_code overload reports a failed removal without throwing, since an exception leaving a
// destructor would end the process.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
    const auto p = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string CallLog::Joined() const {
    std::string s;
    for (const auto& c : calls) s += (s.empty() ? "" : " ") + c;
    return s;
}

EngineTest::EngineTest() {
    RuntimeOptions o;
    o.contentPath = content_.path();
    rt_ = std::make_unique<Runtime>(o);
}

// The runtime goes first, while its content folder still exists.
EngineTest::~EngineTest() { rt_.reset(); }

}  // namespace vorn::test
