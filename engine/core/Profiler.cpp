/*
 * Adds up section times during a frame and turns them into per-section figures when the frame
 * closes. Enter and Leave write to the running totals; EndFrame moves these into the stats, the
 * average and a ring of recent frames, then zeroes them. The tables are indexed by the id that
 * Register returns.
 */
#include "engine/core/Profiler.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace vorn {

void Profiler::SetEnabled(bool on) {
    if (on && !enabled_) {
        running_.fill({});
        for (int i = 0; i < count_; ++i) {
            stats_[i] = ProfileStats{};
            stats_[i].name = names_[i];
            history_[i].fill(0);
        }
        depth_ = 0;
        entered_ = 0;
        frames_ = 0;
        cursor_ = 0;
    }
    enabled_ = on;
}

int Profiler::Register(const char* name) {
    for (int i = 0; i < count_; ++i)
        if (std::strcmp(names_[i], name) == 0) return i;
    if (count_ == kMaxSections) {
        names_[kMaxSections - 1] = "(other)";
        stats_[kMaxSections - 1].name = names_[kMaxSections - 1];
        return kMaxSections - 1;
    }
    names_[count_] = name;
    stats_[count_].name = name;
    return count_++;
}

int64_t Profiler::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Profiler::Leave(int id, int depth, int64_t ns) {
    depth_ = depth;  // not a decrement: a scope opened before a restart must not go below zero
    Running& r = running_[id];
    r.ns += ns;
    ++r.calls;
    r.depth = depth;
}

void Profiler::EndFrame() {
    if (!enabled_) return;
    for (int i = 0; i < count_; ++i) {
        Running& r = running_[i];
        ProfileStats& s = stats_[i];
        const double ms = r.ns / 1e6;
        s.lastMs = ms;
        s.lastCalls = r.calls;
        if (r.calls > 0) {
            s.depth = r.depth;
            s.seen = true;
        }
        s.order = r.order;
        // The first frame sets the average outright; after that each frame moves it by a thirtieth
        // of the gap, so 10 ms followed by 40 ms gives 11 ms.
        s.averageMs = frames_ == 0 ? ms : s.averageMs + (ms - s.averageMs) / 30.0;
        history_[i][cursor_] = static_cast<float>(ms);
        // Ring slots not yet written hold 0, so they cannot raise the peak.
        s.peakMs = *std::max_element(history_[i].begin(), history_[i].end());
        r = Running{};
    }
    cursor_ = (cursor_ + 1) % kHistory;
    entered_ = 0;
    ++frames_;
}

}  // namespace vorn
