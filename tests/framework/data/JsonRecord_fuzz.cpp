// libFuzzer target: a saved record loaded from arbitrary text, then written back.
// Properties: no crash or sanitizer report; a loaded record writes text that reads back with
// no warning and writes the same text again (what is saved can always be loaded).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "framework/data/JsonRecord.h"

namespace {

struct Entry {
    std::string Name;
    bool On = false;
    float Weight = 2.0f;
    std::vector<bool> Flags;
    template <class V>
    static void Fields(V& v) {
        v("Name", &Entry::Name)("On", &Entry::On)("Weight", &Entry::Weight)("Flags", &Entry::Flags);
    }
};

struct Record {
    int Count = 7;
    float Ratio = 0.5f;
    double Big = 2.5;
    bool Flag = true;
    std::string Text = "hi";
    std::vector<int> Ints{-1};
    std::vector<float> Floats;
    std::vector<std::optional<Entry>> Items;
    Entry Nested;
    vorn::Vector3 Pos;
    template <class V>
    static void Fields(V& v) {
        v("Count", &Record::Count)("Ratio", &Record::Ratio)("Big", &Record::Big)("Flag", &Record::Flag)(
            "Text", &Record::Text)("Ints", &Record::Ints)("Floats", &Record::Floats)("Items", &Record::Items)(
            "Nested", &Record::Nested)("Pos", &Record::Pos);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int quiet = vorn::Log::AddSink([](vorn::LogLevel, std::string_view) {});
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Record r;
    if (!vorn::JsonRecord::Read(text, r, "fuzz").parsed) return 0;
    const std::string written = vorn::JsonRecord::Write(r, "fuzz");
    Record back;
    const auto again = vorn::JsonRecord::Read(written, back, "fuzz");
    // Strings with invalid UTF-8 cannot come from a parsed text, so the round trip is exact.
    if (!again.parsed || again.warnings != 0 || vorn::JsonRecord::Write(back, "fuzz") != written)
        std::abort();
    return 0;
}
