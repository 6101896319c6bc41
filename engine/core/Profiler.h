// Profiler: named sections of the frame, timed only while something watches them (the debug
// inspector turns it on). While off, a section costs one test of a flag on entry and on exit:
// no clock read, no allocation, no write.
//
//   static const ProfileSection kStep("Physics");   // once, at namespace scope
//   { ProfileScope s(kStep); world.Step(dt); }       // times the block when on
//   Profiler::SetEnabled(true);
//   loop: Profiler::EndFrame(); ...frame...          // the loop's owner closes each frame
//   Profiler::Stats(id).lastMs                       // that section's total in the last frame
//
// Main thread only. Sections are listed in the order they were registered; `order` says when
// each was first entered in the last frame. A section used at several places or called
// several times in a frame adds up.
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

struct ProfileStats {
    const char* name = nullptr;
    int depth = 0;         // nesting where it was last timed (0: outermost)
    double lastMs = 0;     // total of the last finished frame
    int lastCalls = 0;     // times entered in the last finished frame
    double averageMs = 0;  // smoothed over about the last 30 frames
    double peakMs = 0;     // largest total among the last kHistory frames
    int order = 0;         // when it was first entered in the last frame, among those entered
    bool seen = false;     // timed at least once since it was turned on
};

class Profiler {
public:
    static constexpr int kMaxSections = 64;
    static constexpr int kHistory = 120;

    static bool enabled() { return enabled_; }
    // Turning it on starts from clean figures.
    static void SetEnabled(bool on);
    // The id of a section by name (the same name gives the same id). Past kMaxSections every
    // new name shares the last slot, named "(other)".
    static int Register(const char* name);
    static int sectionCount() { return count_; }
    static const ProfileStats& Stats(int id) { return stats_[id]; }
    // Frames closed since it was turned on.
    static long frames() { return frames_; }
    // Moves this frame's totals into the figures. Does nothing while off.
    static void EndFrame();

    // Used by ProfileScope.
    static int64_t Now();
    static int Enter(int id) {
        if (running_[id].calls == 0 && running_[id].order == 0) running_[id].order = ++entered_;
        return depth_++;
    }
    static void Leave(int id, int depth, int64_t ns);

private:
    struct Running {  // zeroed by value-initialisation
        int64_t ns;
        int calls;
        int depth;
        int order;
    };
    static inline bool enabled_ = false;
    static inline int count_ = 0;
    static inline int depth_ = 0;
    static inline int entered_ = 0;
    static inline long frames_ = 0;
    static inline int cursor_ = 0;
    static inline std::array<const char*, kMaxSections> names_{};
    static inline std::array<Running, kMaxSections> running_{};
    static inline std::array<ProfileStats, kMaxSections> stats_{};
    static inline std::array<std::array<float, kHistory>, kMaxSections> history_{};
};

// A registered section name; define it once at namespace scope.
struct ProfileSection {
    explicit ProfileSection(const char* name) : id(Profiler::Register(name)) {}
    const int id;
};

class ProfileScope {
public:
    explicit ProfileScope(const ProfileSection& s) {
        if (Profiler::enabled()) [[unlikely]] {
            id_ = s.id;
            depth_ = Profiler::Enter(s.id);
            start_ = Profiler::Now();
        }
    }
    ~ProfileScope() {
        if (id_ >= 0) [[unlikely]]
            Profiler::Leave(id_, depth_, Profiler::Now() - start_);
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    int id_ = -1;
    int depth_ = 0;
    int64_t start_ = 0;
};

}  // namespace vorn
