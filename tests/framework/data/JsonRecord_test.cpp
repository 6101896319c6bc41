/*
 * Records with a static Fields function are written to JSON text and read back, and the tests
 * compare values, exact text, warning counts and log lines. Reading has two levels of failure.
 * Text that is not a JSON object is refused whole and leaves the record alone; inside an object
 * each unsuitable member costs a warning and falls back to a default while the rest is still read.
 * Writing replaces numbers that JSON cannot hold in the same spirit. Sample covers the field
 * kinds, and most of its defaults differ from zero so that a kept default can be told from a
 * cleared value.
 */
#include "framework/data/JsonRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace vorn {
namespace {

// Serves both as a nested record and as a list entry. Its Weight default of 2 shows that an entry
// starts from its own defaults.
struct Inner {
    std::string Name;
    bool On = false;
    float Weight = 2.0f;
    template <class V>
    static void Fields(V& v) {
        v("Name", &Inner::Name)("On", &Inner::On)("Weight", &Inner::Weight);
    }
    bool operator==(const Inner&) const = default;
};

struct Sample {
    int Count = 7;
    float Ratio = 0.5f;
    double Big = 2.5;
    bool Flag = true;
    std::string Text = "hi";
    // Holds the single entry -1, so a test can tell a list that was kept from one that was
    // emptied, replaced or appended to.
    std::vector<int> Ints{-1};
    std::vector<bool> Bools;
    std::vector<float> Floats;
    // The optional stands for a JSON null entry, which keeps its place in the list.
    std::vector<std::optional<Inner>> Items;
    Inner Nested;
    Vector3 Pos;
    template <class V>
    static void Fields(V& v) {
        v("Count", &Sample::Count)("Ratio", &Sample::Ratio)("Big", &Sample::Big)("Flag", &Sample::Flag)(
            "Text", &Sample::Text)("Ints", &Sample::Ints)("Bools", &Sample::Bools)("Floats", &Sample::Floats)(
            "Items", &Sample::Items)("Nested", &Sample::Nested)("Pos", &Sample::Pos);
    }
};

// Compares exactly, without tolerance, since a round trip must restore every bit that matters to
// ==. A field added to Sample must be added here too, or its loss would go unnoticed.
bool Same(const Sample& a, const Sample& b) {
    return a.Count == b.Count && a.Ratio == b.Ratio && a.Big == b.Big && a.Flag == b.Flag &&
           a.Text == b.Text && a.Ints == b.Ints && a.Bools == b.Bools && a.Floats == b.Floats &&
           a.Items == b.Items && a.Nested == b.Nested && a.Pos.x == b.Pos.x && a.Pos.y == b.Pos.y &&
           a.Pos.z == b.Pos.z;
}

TEST(JsonRecordTest, DefaultsAreWrittenInDeclarationOrder) {
    // Whole floats are written without a decimal point, so a Weight of 2.0f appears as 2. Empty
    // lists and strings are written out, not omitted.
    EXPECT_EQ(
        JsonRecord::Write(Sample{}),
        R"({"Count":7,"Ratio":0.5,"Big":2.5,"Flag":true,"Text":"hi","Ints":[-1],"Bools":[],"Floats":[],)"
        R"("Items":[],"Nested":{"Name":"","On":false,"Weight":2},"Pos":{"x":0,"y":0,"z":0}})");
}

TEST(JsonRecordTest, RoundTripsEveryFieldKind) {
    Sample s;
    // The values are picked from the ends of the ranges and from numbers with no exact decimal
    // form, where a writer with too few digits would lose something.
    s.Count = std::numeric_limits<int>::min();
    s.Ratio = 1.0f / 3.0f;
    // The sum is 0.30000000000000004 as a double and not 0.3, so all 17 digits have to survive.
    s.Big = 0.1 + 0.2;
    s.Flag = false;
    // Covers characters JSON must escape, including a bare control character, and UTF-8 sequences
    // of two and three bytes.
    s.Text = "quote \" slash \\ tab \t nl \n ctrl \x01 unicode \xc3\xa9\xe2\x82\xac";
    s.Ints = {0, -1, std::numeric_limits<int>::max()};
    s.Bools = {true, false, true};
    // The first two are the smallest positive float and the largest finite one.
    s.Floats = {1e-45f, 3.4028235e38f, -0.25f, 1e-5f, 1e15f, 123456.789f};
    s.Items = {Inner{"a", true, 0.1f}, std::nullopt, Inner{}};
    s.Nested = {"n", true, -7.5f};
    s.Pos = {1.5f, -2.25f, 1e-7f};

    const std::string text = JsonRecord::Write(s);
    Sample back;
    const auto r = JsonRecord::Read(text, back);
    ASSERT_TRUE(r.parsed) << r.error;
    EXPECT_EQ(r.warnings, 0);
    EXPECT_TRUE(Same(s, back)) << text;
    // Writing the loaded record again must give the same text, so repeated saves do not drift.
    EXPECT_EQ(JsonRecord::Write(back), text);
}

struct OneFloat {
    float F = 0;
    template <class V>
    static void Fields(V& v) {
        v("F", &OneFloat::F);
    }
};

struct FloatText {
    float value;
    const char* text;
};

TEST(JsonRecordTest, FloatsUseTheShortestRoundTripText) {
    // The text has just enough digits to restore the float: 0.1f gives 0.1, where its value as a
    // double would print as 0.10000000149011612. Small numbers change to an exponent between
    // 0.0001 and 1E-05. Negative zero loses its sign, which the comparison below accepts because
    // -0.0f == 0.0f.
    const FloatText cases[] = {{0.1f, "0.1"},       {0.5f, "0.5"},    {1.0f / 3.0f, "0.33333334"},
                               {100.0f, "100"},     {-0.0f, "0"},     {16777216.0f, "16777216"},
                               {0.0001f, "0.0001"}, {1e-5f, "1E-05"}, {3.4028235e38f, "3.4028235E+38"}};
    for (const auto& c : cases) {
        OneFloat one;
        one.F = c.value;
        const std::string text = JsonRecord::Write(one);
        EXPECT_EQ(text, std::string(R"({"F":)") + c.text + "}") << c.text;
        OneFloat back;
        ASSERT_TRUE(JsonRecord::Read(text, back).parsed) << text;
        EXPECT_EQ(back.F, c.value) << text;
    }
}

// One input with the number of warnings it must cause and a check on the record that results.
struct LenientCase {
    const char* name;
    const char* text;
    int warnings;
    std::function<bool(const Sample&)> check;
};

TEST(JsonRecordTest, ReadsLenientlyMemberByMember) {
    // What null does depends on the field: a string takes its default, a list becomes empty and a
    // record entry stays null, all without a warning, while a bool or a nested record keeps its
    // default with one. Integers must fit 32 bits, so 2147483648, one above the maximum, is
    // refused, and 3.0 is accepted because it has no fraction.
    const LenientCase cases[] = {
        {"empty object keeps every default", "{}", 0, [](const Sample& s) { return Same(s, Sample{}); }},
        {"absent members keep defaults", R"({"Count":3})", 0,
         [](const Sample& s) { return s.Count == 3 && s.Ratio == 0.5f && s.Ints == std::vector<int>{-1}; }},
        {"unknown members are ignored", R"({"Extra":{"deep":[1,2]},"Count":4,"Zzz":null})", 0,
         [](const Sample& s) { return s.Count == 4; }},
        {"order of members does not matter", R"({"Flag":false,"Count":9})", 0,
         [](const Sample& s) { return s.Count == 9 && !s.Flag; }},
        {"string for an int keeps the default", R"({"Count":"12","Ratio":0.25})", 1,
         [](const Sample& s) { return s.Count == 7 && s.Ratio == 0.25f; }},
        {"int out of int32 range keeps the default", R"({"Count":2147483648})", 1,
         [](const Sample& s) { return s.Count == 7; }},
        {"negative int out of range", R"({"Count":-2147483649})", 1,
         [](const Sample& s) { return s.Count == 7; }},
        {"integral float accepted for an int", R"({"Count":3.0})", 0,
         [](const Sample& s) { return s.Count == 3; }},
        {"fractional float refused for an int", R"({"Count":3.5})", 1,
         [](const Sample& s) { return s.Count == 7; }},
        {"int accepted for a float", R"({"Ratio":2})", 0, [](const Sample& s) { return s.Ratio == 2.0f; }},
        {"float too big for float", R"({"Ratio":1e300})", 1, [](const Sample& s) { return s.Ratio == 0.5f; }},
        {"number for a bool", R"({"Flag":0})", 1, [](const Sample& s) { return s.Flag; }},
        {"null for a bool", R"({"Flag":null})", 1, [](const Sample& s) { return s.Flag; }},
        {"null string is its default", R"({"Text":null})", 0, [](const Sample& s) { return s.Text == "hi"; }},
        {"object for a list keeps the default", R"({"Ints":{"a":1}})", 1,
         [](const Sample& s) { return s.Ints == std::vector<int>{-1}; }},
        {"null list reads as empty", R"({"Ints":null})", 0, [](const Sample& s) { return s.Ints.empty(); }},
        {"list replaces the default list", R"({"Ints":[4,5]})", 0,
         [](const Sample& s) {
             // The default -1 is gone: entries are not appended to what the list held before.
             return s.Ints == std::vector<int>{4, 5};
         }},
        {"wrong entry becomes the entry default", R"({"Ints":[4,"x",6],"Bools":[true,1]})", 2,
         [](const Sample& s) {
             // A bad entry is replaced, not dropped, so the 6 keeps index 2. It becomes 0, the
             // default of an int, and not the -1 of the field's default list. Each of the two
             // lists adds one warning.
             return s.Ints == std::vector<int>{4, 0, 6} && s.Bools == std::vector<bool>{true, false};
         }},
        {"null record entries stay null", R"({"Items":[null,{"Name":"b"},null]})", 0,
         [](const Sample& s) {
             // The entry names only Name, so its Weight comes from Inner's default.
             return s.Items.size() == 3 && !s.Items[0] && s.Items[1] && s.Items[1]->Name == "b" &&
                    s.Items[1]->Weight == 2.0f && !s.Items[2];
         }},
        {"wrong record entry becomes null", R"({"Items":[5,{"On":true}]})", 1,
         [](const Sample& s) { return s.Items.size() == 2 && !s.Items[0] && s.Items[1]->On; }},
        {"nested record members are lenient too", R"({"Nested":{"On":"yes","Name":"z"}})", 1,
         [](const Sample& s) { return s.Nested.Name == "z" && !s.Nested.On; }},
        {"null nested record keeps the default", R"({"Nested":null})", 1,
         [](const Sample& s) { return s.Nested == Inner{}; }},
        {"vector members by name", R"({"Pos":{"z":3,"x":"a"}})", 1,
         [](const Sample& s) { return s.Pos.x == 0 && s.Pos.z == 3; }},
        {"duplicate member: the last wins", R"({"Count":1,"Count":2})", 0,
         [](const Sample& s) { return s.Count == 2; }},
    };
    for (const auto& c : cases) {
        LogCapture cap;
        // A new record for each row, since absent members keep whatever the record held before.
        Sample s;
        const auto r = JsonRecord::Read(c.text, s, "sample");
        EXPECT_TRUE(r.parsed) << c.name;
        EXPECT_EQ(r.warnings, c.warnings) << c.name;
        // The returned count and the log have to agree: one line with the given label for each
        // warning.
        EXPECT_EQ(cap.Count("[VORN] |sample| "), c.warnings) << c.name;
        EXPECT_TRUE(c.check(s)) << c.name << ": " << JsonRecord::Write(s);
    }
}

TEST(JsonRecordTest, WarningsNameTheMemberPath) {
    LogCapture cap;
    Sample s;
    // Entry 0 is an empty object and valid, so the only warning concerns index 1, counted from
    // zero.
    JsonRecord::Read(R"({"Items":[{},{"On":3}]})", s, "shop_data");
    EXPECT_TRUE(
        cap.Contains(LogLevel::Warning,
                     "[VORN] |shop_data| /Items/1/On: expected a boolean, got an integer; kept the default"));
}

TEST(JsonRecordTest, TextThatIsNotARecordLeavesTheRecordUntouched) {
    // Some of these are valid JSON but not an object, and others hold a readable Count of 1 before
    // the fault. The last has a string that is not valid UTF-8.
    const char* texts[] = {"",  "{",    "not json", "{\"Count\":1,}",         "[1,2]",
                           "5", "null", "\"text\"", "{\"Count\":1} trailing", "{\"Text\":\"\xff\xfe\"}"};
    for (const char* text : texts) {
        Sample s;
        // 42 is neither the default 7 nor the 1 in some of the texts, so both a reset and a
        // partial read would show.
        s.Count = 42;
        const auto r = JsonRecord::Read(text, s);
        EXPECT_FALSE(r.parsed) << text;
        EXPECT_FALSE(r.error.empty()) << text;
        EXPECT_EQ(s.Count, 42) << text;
    }
}

// JSON has no NaN or infinity, so writing them as they are would make text that cannot be loaded
// again.
TEST(JsonRecordTest, NonFiniteFloatsAreWrittenAsTheFieldDefault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Sample s;
    s.Ratio = nan;
    s.Big = -std::numeric_limits<double>::infinity();
    s.Floats = {1.0f, inf};
    s.Items = {Inner{"x", false, nan}};
    s.Nested.Weight = -inf;
    s.Pos = {inf, 1.0f, 0.0f};

    LogCapture cap;
    const std::string text = JsonRecord::Write(s, "settings_data");
    // One warning for each bad number: Ratio, Big, the second of Floats, the Weight of the entry,
    // the Weight of Nested and Pos.x.
    EXPECT_EQ(cap.Count("a non-finite number cannot be saved; wrote the default"), 6);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "[VORN] |settings_data| /Ratio: "));
    EXPECT_TRUE(cap.Contains("/Items/0/Weight: "));

    Sample back;
    ASSERT_TRUE(JsonRecord::Read(text, back).parsed) << text;
    EXPECT_EQ(back.Ratio, 0.5f);
    EXPECT_EQ(back.Big, 2.5);
    // A list entry has no default of its own in the record, so infinity becomes 0 and the list
    // keeps its length.
    EXPECT_EQ(back.Floats, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(back.Items[0]->Weight, 2.0f);
    EXPECT_EQ(back.Nested.Weight, 2.0f);
    EXPECT_EQ(back.Pos.x, 0.0f);
}

}  // namespace
}  // namespace vorn
