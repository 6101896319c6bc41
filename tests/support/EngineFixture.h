// Test helpers: a fresh engine per test, a temporary content folder, and a call log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace vorn::test {

// A folder under the system temp dir, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    // Writes `text` to path()/relative, creating folders.
    void Write(const std::string& relative, const std::string& text) const;

private:
    std::string path_;
};

// Records calls in order, for lifecycle tests.
struct CallLog {
    std::vector<std::string> calls;
    void Add(std::string s) { calls.push_back(std::move(s)); }
    std::string Joined() const;
    void Clear() { calls.clear(); }
};

// Engine with its own content folder: content().Write("scenes/A.json", ...).
class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;
    const TempDir& content() const { return content_; }
    Runtime& rt() { return *rt_; }
    void Frames(int n, double dt = 1.0 / 60) { rt_->RunFrames(n, dt); }

private:
    TempDir content_;
    std::unique_ptr<Runtime> rt_;
};

}  // namespace vorn::test
