// Field kinds: what a registered field holds, as tools that edit fields by hand see it.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Core.h"

namespace vorn::reflection_test {
// The two enumerations differ only in that this one gets names below. A field of either is of kind
// Enum, but only this one has choices to list.
enum class Mood { Calm, Angry };
enum class Plain { A, B };
}  // namespace vorn::reflection_test
// Stands outside the namespace blocks, hence the full names. The order of the pairs is the order
// in which the choices are listed.
VORN_ENUM_NAMES(vorn::reflection_test::Mood, {"Calm", vorn::reflection_test::Mood::Calm},
                {"Angry", vorn::reflection_test::Mood::Angry})

namespace vorn::reflection_test {
namespace {

// A plain struct with fields of its own, described through StructReflector. As a field of a
// component it falls under none of the named kinds and is reported as Other.
struct Pair {
    int a = 0;
    static void Reflect(StructReflector<Pair>& r) { r.Field("a", &Pair::a); }
};

// One field for each type the kinds have to tell apart. A new kind needs a field here, a line in
// Reflect and a row in the table of the first test.
class Kinds : public Script {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector2 size;
    Vector3 offset;
    Vector4 border;
    Quaternion turn;
    Color tint;
    Mood mood = Mood::Calm;
    Plain plain = Plain::A;
    Ref<GameObject> target;
    std::vector<int> numbers;
    std::map<std::string, float> weights;
    Pair pair;
    static void Reflect(Reflector& r) {
        // Adds what Script registers, among it "enabled", which the table below looks up as well.
        Script::Reflect(r);
        r.Field("flag", &Kinds::flag)
            .Field("count", &Kinds::count)
            .Field("speed", &Kinds::speed)
            .Field("label", &Kinds::label)
            .Field("size", &Kinds::size)
            .Field("offset", &Kinds::offset)
            .Field("border", &Kinds::border)
            .Field("turn", &Kinds::turn)
            .Field("tint", &Kinds::tint)
            .Field("mood", &Kinds::mood)
            .Field("plain", &Kinds::plain)
            .Field("target", &Kinds::target)
            .Field("numbers", &Kinds::numbers)
            .Field("weights", &Kinds::weights)
            .Field("pair", &Kinds::pair);
    }
};
VORN_COMPONENT(Kinds)

TEST(FieldKinds, EachFieldTypeHasItsKind) {
    const TypeInfo& t = TypeOf<Kinds>();
    // Vector and map both count as List, and an enumeration is an Enum with or without names.
    const std::pair<const char*, FieldKind> cases[] = {
        {"enabled", FieldKind::Bool},      {"flag", FieldKind::Bool},         {"count", FieldKind::Integer},
        {"speed", FieldKind::Float},       {"label", FieldKind::Text},        {"size", FieldKind::Vector2},
        {"offset", FieldKind::Vector3},    {"border", FieldKind::Vector4},    {"turn", FieldKind::Rotation},
        {"tint", FieldKind::Color},        {"mood", FieldKind::Enum},         {"plain", FieldKind::Enum},
        {"target", FieldKind::Reference},  {"numbers", FieldKind::List},      {"weights", FieldKind::List},
        {"pair", FieldKind::Other},
    };
    for (const auto& [name, kind] : cases) {
        const FieldInfo* f = t.FindField(name);
        // Must stop the test here, as the next line reads through the pointer.
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->kind, kind) << name;
    }
}

TEST(FieldKinds, NamedEnumerationsListTheirValues) {
    const TypeInfo& t = TypeOf<Kinds>();
    // Names come in the order of the macro, not sorted: "Calm" before "Angry".
    EXPECT_EQ(t.FindField("mood")->choices, (std::vector<std::string>{"Calm", "Angry"}));
    EXPECT_TRUE(t.FindField("plain")->choices.empty());
    // Fields that are no enumeration have an empty list too, so empty alone does not tell the two
    // cases apart; the kind does.
    EXPECT_TRUE(t.FindField("speed")->choices.empty());
}

}  // namespace
}  // namespace vorn::reflection_test
