/*
 * Checks protected storage, where a value set under a key K is written as two PlayerPrefs entries:
 * K_Protected for the data and K_ProtectedHash for the mask that was XORed into it. Tests go
 * through V_PlayerPrefs for normal use and through PlayerPrefs to inspect, damage or remove the
 * raw entries. Ints, floats and strings fall back to a plain entry under K when no protected one
 * exists. A damaged pair gives the caller's default and a warning.
 */
#include "framework/data/V_PlayerPrefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace vorn {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

constexpr float kInf = std::numeric_limits<float>::infinity();
// This NaN carries extra payload bits, so a round trip that replaced it with a standard NaN would
// show up in the bit comparison.
const float kNaN = std::bit_cast<float>(0x7fc00123u);

uint32_t FloatBits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// The engine's vector == is approximate; stored values must match bit for bit.
template <class V>
bool SameBits(const V& a, const V& b, int n) {
    // The caller passes the component count, which must not exceed what V can index. NaN
    // components count as equal here if their bits match, and 0.0 differs from -0.0.
    for (int i = 0; i < n; ++i)
        if (FloatBits(a[i]) != FloatBits(b[i])) return false;
    return true;
}

class V_PlayerPrefsTest : public ::testing::Test {
protected:
    // AutoSave is static, so a test that turned it on would otherwise change how later tests
    // write. Both hooks put it back to false.
    void SetUp() override {
        PlayerPrefs::AbandonForTest();
        V_PlayerPrefs::AutoSave = false;
    }
    void TearDown() override {
        PlayerPrefs::AbandonForTest();
        V_PlayerPrefs::AutoSave = false;
    }
};

TEST_F(V_PlayerPrefsTest, ScalarsRoundTrip) {
    // The default 42 is not among the values, so a read that failed cannot pass for the stored
    // value. The bool loop gets the same effect by passing !v.
    for (int v : {0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        V_PlayerPrefs::SetInt("i", v);
        EXPECT_EQ(V_PlayerPrefs::GetInt("i", 42), v);
    }
    for (float v : {1.5f, 0.0f, -0.0f, 1e-45f, kInf, -kInf, kNaN}) {
        V_PlayerPrefs::SetFloat("f", v);
        EXPECT_EQ(FloatBits(V_PlayerPrefs::GetFloat("f", 42.0f)), FloatBits(v)) << v;
    }
    // The s suffix matters for "nul\0mid": it keeps all 7 characters, where a plain literal would
    // stop after "nul". An empty string counts as a stored value and must not turn into the
    // default.
    for (const std::string& v : {""s, "a"s, "nul\0mid"s, "Tiếng Việt"s, std::string(5000, 'z')}) {
        V_PlayerPrefs::SetString("s", v);
        EXPECT_EQ(V_PlayerPrefs::GetString("s", "default"), v);
    }
    for (bool v : {true, false}) {
        V_PlayerPrefs::SetBool("b", v);
        EXPECT_EQ(V_PlayerPrefs::GetBool("b", !v), v);
    }
}

TEST_F(V_PlayerPrefsTest, VectorsKeepExactBits) {
    // The shorter types take the leading components of each row. None of these rows is a unit
    // quaternion, so the test also shows that quaternions are stored without being normalised.
    const Vector4 values[] = {
        {1.5f, -2.25f, 3.0f, 4.0f}, {-0.0f, 0.0f, -0.0f, -0.0f}, {kInf, -kInf, kNaN, 1e-45f}};
    for (const Vector4& v : values) {
        V_PlayerPrefs::SetVector2("v2", Vector2(v.x, v.y));
        V_PlayerPrefs::SetVector3("v3", Vector3(v.x, v.y, v.z));
        V_PlayerPrefs::SetVector4("v4", v);
        V_PlayerPrefs::SetQuaternion("q", Quaternion(v.x, v.y, v.z, v.w));
        EXPECT_TRUE(SameBits(V_PlayerPrefs::GetVector2("v2"), Vector2(v.x, v.y), 2));
        EXPECT_TRUE(SameBits(V_PlayerPrefs::GetVector3("v3"), Vector3(v.x, v.y, v.z), 3));
        EXPECT_TRUE(SameBits(V_PlayerPrefs::GetVector4("v4"), v, 4));
        const Quaternion q = V_PlayerPrefs::GetQuaternion("q");
        EXPECT_TRUE(SameBits(Vector4(q.x, q.y, q.z, q.w), v, 4));
    }
}

TEST_F(V_PlayerPrefsTest, StoredLayout) {
    V_PlayerPrefs::SetFloat("K", 1.5f);
    const auto masked = PlayerPrefs::TryGetInt("K_Protected");
    const auto mask = PlayerPrefs::TryGetInt("K_ProtectedHash");
    ASSERT_TRUE(masked && mask);
    // XOR with the same mask undoes itself, so masked ^ mask gives back the float's bits. The
    // casts to unsigned keep the bits of the stored ints unchanged.
    EXPECT_EQ(std::bit_cast<uint32_t>(*masked) ^ std::bit_cast<uint32_t>(*mask), FloatBits(1.5f));
    // A mask of 0 would leave the value readable in its entry.
    EXPECT_NE(*mask, 0);

    V_PlayerPrefs::SetVector3("V", {1.0f, -0.0f, 2.0f});  // unmasked, with a stored 0
    // Each part is the component's bit pattern as an unsigned decimal: 1.0f is 0x3F800000 =
    // 1065353216, 2.0f is 0x40000000 = 1073741824, and -0.0f is the sign bit alone, 2147483648.
    EXPECT_EQ(PlayerPrefs::GetString("V_Protected"), "1065353216|2147483648|1073741824");
    // The second entry is written even without masking: XOR with 0 leaves the parts as they are.
    EXPECT_EQ(PlayerPrefs::TryGetInt("V_ProtectedHash"), 0);
    V_PlayerPrefs::SetVector2("W", {1.0f, 2.0f});
    EXPECT_EQ(PlayerPrefs::GetString("W_Protected"), "1065353216|1073741824");

    V_PlayerPrefs::SetVector4("Q", {1.0f, 1.0f, 1.0f, 1.0f});  // masked
    const uint32_t qmask = std::bit_cast<uint32_t>(*PlayerPrefs::TryGetInt("Q_ProtectedHash"));
    // One mask serves all four parts, so equal components give equal text. The expected string is
    // built from the mask that was actually stored, since it changes with each write.
    const std::string part = std::to_string(FloatBits(1.0f) ^ qmask);
    EXPECT_EQ(PlayerPrefs::GetString("Q_Protected"), part + "|" + part + "|" + part + "|" + part);

    V_PlayerPrefs::SetString("S", "secret text");
    EXPECT_EQ(PlayerPrefs::GetString("S_Protected").find("secret"), std::string::npos);
    // The plain key must stay absent, or the text would be readable there.
    EXPECT_FALSE(PlayerPrefs::HasKey("S"));
}

TEST_F(V_PlayerPrefsTest, EveryWriteDrawsANewMask) {
    V_PlayerPrefs::SetInt("K", 5);
    const auto first = PlayerPrefs::TryGetInt("K_ProtectedHash");
    V_PlayerPrefs::SetInt("K", 5);
    // Storing the same 5 twice must not give the same entry. Data and mask have to be replaced
    // together, or the read after this would combine two different writes.
    EXPECT_NE(PlayerPrefs::TryGetInt("K_ProtectedHash"), first);
    EXPECT_EQ(V_PlayerPrefs::GetInt("K"), 5);
}

TEST_F(V_PlayerPrefsTest, PlainValueIsReadUntilAProtectedOneIsWritten) {
    PlayerPrefs::SetInt("i", 7);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "plain");
    // HasKey answers for the protected entry only, so it is false here although GetInt finds the
    // plain 7.
    EXPECT_FALSE(V_PlayerPrefs::HasKey("i"));
    EXPECT_EQ(V_PlayerPrefs::GetInt("i", 1), 7);
    EXPECT_EQ(V_PlayerPrefs::GetFloat("f", 1.0f), 2.5f);
    EXPECT_EQ(V_PlayerPrefs::GetString("s", "d"), "plain");

    // From here on both forms exist side by side, and the protected one wins.
    V_PlayerPrefs::SetInt("i", 9);
    V_PlayerPrefs::SetFloat("f", 3.5f);
    V_PlayerPrefs::SetString("s", "protected");
    EXPECT_TRUE(V_PlayerPrefs::HasKey("i"));
    EXPECT_EQ(V_PlayerPrefs::GetInt("i", 1), 9);
    EXPECT_EQ(V_PlayerPrefs::GetFloat("f", 1.0f), 3.5f);
    EXPECT_EQ(V_PlayerPrefs::GetString("s", "d"), "protected");

    // DeleteKey removes both protected entries but not the plain one, so the older value shows
    // through again: "i" reads 9 before the delete and 7 after it.
    for (const char* k : {"i", "f", "s"}) V_PlayerPrefs::DeleteKey(k);
    EXPECT_FALSE(PlayerPrefs::HasKey("i_Protected") || PlayerPrefs::HasKey("i_ProtectedHash"));
    EXPECT_EQ(V_PlayerPrefs::GetInt("i", 1), 7);  // the plain value is left in place
    EXPECT_EQ(V_PlayerPrefs::GetFloat("f", 1.0f), 2.5f);
    EXPECT_EQ(V_PlayerPrefs::GetString("s", "d"), "plain");
}

TEST_F(V_PlayerPrefsTest, AbsentKeysGiveTheDefaults) {
    PlayerPrefs::SetInt("b", 1);  // plain values are not a fallback for these types
    PlayerPrefs::SetString("v", "1|2|3");
    EXPECT_EQ(V_PlayerPrefs::GetInt("none"), 0);
    EXPECT_EQ(V_PlayerPrefs::GetFloat("none"), 0.0f);
    EXPECT_EQ(V_PlayerPrefs::GetString("none"), "");
    EXPECT_FALSE(V_PlayerPrefs::GetBool("b"));
    EXPECT_TRUE(V_PlayerPrefs::GetBool("b", true));
    EXPECT_TRUE(SameBits(V_PlayerPrefs::GetVector2("v"), Vector2(0, 0), 2));
    EXPECT_TRUE(SameBits(V_PlayerPrefs::GetVector3("v"), Vector3(0, 0, 0), 3));
    EXPECT_TRUE(SameBits(V_PlayerPrefs::GetVector4("v"), Vector4(0, 0, 0, 0), 4));
    EXPECT_TRUE(SameBits(V_PlayerPrefs::GetQuaternion("v"), Quaternion(0, 0, 0, 1), 4));  // identity
    EXPECT_TRUE(SameBits(V_PlayerPrefs::GetVector3("v", {4, 5, 6}), Vector3(4, 5, 6), 3));
}

TEST_F(V_PlayerPrefsTest, DamagedStoredValuesGiveTheDefaultWithAWarning) {
    struct Case {
        const char* name;
        void (*damage)();
    };
    // A Vector4 needs exactly four parts, each an unsigned 32-bit decimal. 4294967296 is 2^32, one
    // above the largest allowed 4294967295. The last two cases leave the data alone and break only
    // the mask entry, which is enough to reject the value.
    const Case cases[] = {
        {"too few parts", [] { PlayerPrefs::SetString("K_Protected", "1|2"); }},
        {"too many parts", [] { PlayerPrefs::SetString("K_Protected", "1|2|3|4|5"); }},
        {"empty part", [] { PlayerPrefs::SetString("K_Protected", "1||3|4"); }},
        {"not a number", [] { PlayerPrefs::SetString("K_Protected", "1|x|3|4"); }},
        {"negative", [] { PlayerPrefs::SetString("K_Protected", "1|-2|3|4"); }},
        {"over 32 bits", [] { PlayerPrefs::SetString("K_Protected", "1|4294967296|3|4"); }},
        {"wrong type", [] { PlayerPrefs::SetInt("K_Protected", 3); }},
        {"mask missing", [] { PlayerPrefs::DeleteKey("K_ProtectedHash"); }},
        {"mask of wrong type", [] { PlayerPrefs::SetString("K_ProtectedHash", "0"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing a good value first restores both entries, so damage from one case does not reach
        // the next.
        V_PlayerPrefs::SetVector4("K", {1, 2, 3, 4});
        c.damage();
        LogCapture cap;
        // The default differs from the stored {1, 2, 3, 4} in each component, so a partly decoded
        // vector would be noticed.
        EXPECT_TRUE(SameBits(V_PlayerPrefs::GetVector4("K", {9, 9, 9, 9}), Vector4(9, 9, 9, 9), 4));
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "\"K\" is damaged"));
    }

    // The scalar types return different things, so each case does its own read and reports only
    // whether the default came back. Unlike above, damage here also writes the good value first.
    struct ScalarCase {
        const char* name;
        void (*damage)();
        bool (*readsDefault)();
    };
    const ScalarCase scalarCases[] = {
        {"bool out of range",
         [] {
             // 256 is one more than a single byte can hold. The good value is true and the default
             // passed to the read is false, so the two outcomes can be told apart.
             V_PlayerPrefs::SetBool("B", true);
             PlayerPrefs::SetString("B_Protected", "256");
         },
         [] { return !V_PlayerPrefs::GetBool("B", false); }},
        {"bool text",
         [] {
             V_PlayerPrefs::SetBool("B", true);
             PlayerPrefs::SetString("B_Protected", "yes");
         },
         [] { return !V_PlayerPrefs::GetBool("B", false); }},
        {"string not base64",
         [] {
             V_PlayerPrefs::SetString("S", "x");
             PlayerPrefs::SetString("S_Protected", "%%");
         },
         [] { return V_PlayerPrefs::GetString("S", "d") == "d"; }},
        {"int stored as text",
         [] {
             // For an int the data entry must itself be an int. Text is refused even when it
             // spells a number.
             V_PlayerPrefs::SetInt("I", 1);
             PlayerPrefs::SetString("I_Protected", "1");
         },
         [] { return V_PlayerPrefs::GetInt("I", -5) == -5; }},
        {"float mask missing",
         [] {
             V_PlayerPrefs::SetFloat("F", 1);
             PlayerPrefs::DeleteKey("F_ProtectedHash");
         },
         [] { return V_PlayerPrefs::GetFloat("F", -5) == -5; }},
    };
    for (const ScalarCase& c : scalarCases) {
        SCOPED_TRACE(c.name);
        c.damage();
        // The capture starts after the damage is done, so the warning has to come from the read.
        LogCapture cap;
        EXPECT_TRUE(c.readsDefault());
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "is damaged"));
    }
}

TEST_F(V_PlayerPrefsTest, AutoSaveFlushesEverySet) {
    // The process id in the directory name keeps test runs going on at the same time from sharing
    // a file.
    const fs::path dir = fs::path(::testing::TempDir()) / ("vprefs_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    // Each round sets a value, drops the in-memory state without saving and opens the file again,
    // so the read sees only what had reached the disk: -1 without AutoSave, 11 with it.
    for (bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave);
        // Removing the file first keeps an earlier round's data out of this one.
        fs::remove(path);
        ASSERT_TRUE(PlayerPrefs::Open(path));
        V_PlayerPrefs::AutoSave = autoSave;
        V_PlayerPrefs::SetInt("k", 11);
        PlayerPrefs::AbandonForTest();
        ASSERT_TRUE(PlayerPrefs::Open(path));
        EXPECT_EQ(V_PlayerPrefs::GetInt("k", -1), autoSave ? 11 : -1);
        PlayerPrefs::AbandonForTest();
    }
    fs::remove_all(dir);
}

TEST_F(V_PlayerPrefsTest, TypedHandlesReadAndWriteTheirKey) {
    // A handle pairs a key with its default. Value gives 0.75 while nothing is stored, and
    // SetValue writes to the store, so V_PlayerPrefs sees the new value under the same key.
    V_Float volume{"volume", 0.75f};
    EXPECT_EQ(volume.Key(), "volume");
    EXPECT_EQ(volume.Value(), 0.75f);
    volume.SetValue(0.25f);
    EXPECT_EQ(volume.Value(), 0.25f);
    EXPECT_EQ(V_PlayerPrefs::GetFloat("volume"), 0.25f);

    V_Bool sound{"sound", true};
    EXPECT_TRUE(sound.Value());
    sound.SetValue(false);
    EXPECT_FALSE(sound.Value());

    V_String name{"name", "guest"};
    EXPECT_EQ(name.Value(), "guest");
    // Without a given default a handle uses the one of its type: 0 for an int and, further down,
    // the identity rotation with w = 1 for a quaternion.
    V_Int level{"level"};
    EXPECT_EQ(level.Value(), 0);
    V_Vector2 a{"a", {1, 2}};
    V_Vector3 b{"b", {1, 2, 3}};
    V_Vector4 c{"c", {1, 2, 3, 4}};
    EXPECT_TRUE(SameBits(a.Value(), Vector2(1, 2), 2));
    EXPECT_TRUE(SameBits(b.Value(), Vector3(1, 2, 3), 3));
    EXPECT_TRUE(SameBits(c.Value(), Vector4(1, 2, 3, 4), 4));
    c.SetValue({5, 6, 7, 8});
    EXPECT_TRUE(SameBits(V_PlayerPrefs::GetVector4("c"), Vector4(5, 6, 7, 8), 4));
    V_Quaternion rotation{"rotation"};
    EXPECT_EQ(rotation.Value().w, 1.0f);
    rotation.SetValue(Quaternion(0.5f, -0.5f, 0.5f, 0.5f));
    EXPECT_EQ(V_PlayerPrefs::GetQuaternion("rotation").x, 0.5f);
}

TEST_F(V_PlayerPrefsTest, KeyNames) {
    // These suffixes are part of the stored format. Changing one would leave values saved earlier
    // out of reach of the getters.
    EXPECT_EQ(V_PlayerPrefs::GetKeyProtected("K"), "K_Protected");
    EXPECT_EQ(V_PlayerPrefs::GetKeyProtectedHash("K"), "K_ProtectedHash");
    EXPECT_TRUE(V_PlayerPrefs::IsProtected());
}

}  // namespace
}  // namespace vorn
