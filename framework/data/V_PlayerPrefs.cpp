/*
 * Stores each typed setting as two PlayerPrefs entries, a value and the 32-bit mask that decodes
 * it. Every setter ends in Write, which puts down both entries and flushes if AutoSave is on.
 * Getters first ask HasProtected, then read the value through ReadPattern, ReadText or
 * ReadPatterns and the mask through ReadMask, and undo the XOR. The readers log any problem
 * through Damaged and return an empty optional, which the getter turns into the caller's default.
 */
#include "framework/data/V_PlayerPrefs.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <random>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/data/CipherCore.h"

namespace vorn {

namespace {

// Masking: integers and float bit patterns are XORed with the mask; text is XORed with a
// byte stream drawn from the mask and kept as Base64 so the stored form stays plain text.

uint32_t NewMask() {
    // One generator, seeded on first use, serves every setter.
    static std::mt19937 rng(std::random_device{}());
    uint32_t mask;
    do {
        mask = static_cast<uint32_t>(rng());
    } while (mask == 0);  // a zero mask would store the value in the clear
    return mask;
}

// XOR undoes itself, so the same call masks and unmasks: SetString and GetString both use it, and
// the same mask restarts the same byte stream.
std::string MaskBytes(std::string bytes, uint32_t mask) {
    // Xorshift maps 0 to 0 forever, which would leave the bytes unchanged, so a zero mask is
    // replaced by a fixed nonzero start.
    uint32_t state = mask ? mask : 0x9e3779b9u;
    for (char& c : bytes) {
        // xorshift32
        state ^= state << 13;
        // The shift amounts and their order define the stream; altering them would make text
        // already stored decode to garbage.
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(static_cast<unsigned char>(c) ^ (state & 0xff));
    }
    return bytes;
}

void Damaged(const std::string& key, const std::string& why) {
    Log::Warning("V_PlayerPrefs: stored value of \"" + key + "\" is damaged (" + why +
                 "); using the default");
}

// A set intForm decides the stored type and textForm is then ignored. The flush comes last so that
// it covers the value and its mask together.
void Write(const std::string& key, const std::optional<int>& intForm, const std::string& textForm,
           uint32_t mask) {
    const std::string protectedKey = V_PlayerPrefs::GetKeyProtected(key);
    if (intForm) {
        PlayerPrefs::SetInt(protectedKey, *intForm);
    } else {
        PlayerPrefs::SetString(protectedKey, textForm);
    }
    // The mask is stored bit for bit as a signed int, so 0xFFFFFFFF is kept as -1; ReadMask casts
    // it back.
    PlayerPrefs::SetInt(V_PlayerPrefs::GetKeyProtectedHash(key), std::bit_cast<int>(mask));
    if (V_PlayerPrefs::AutoSave) PlayerPrefs::Save();
}

std::optional<uint32_t> ReadMask(const std::string& key) {
    const auto mask = PlayerPrefs::TryGetInt(V_PlayerPrefs::GetKeyProtectedHash(key));
    if (!mask) {
        Damaged(key, "mask missing or not an int");
        return std::nullopt;
    }
    return std::bit_cast<uint32_t>(*mask);
}

// The unmasked 32-bit pattern of an int-form protected value.
std::optional<uint32_t> ReadPattern(const std::string& key) {
    // Serves ints and floats alike, as both are stored as int patterns. The value 5 with mask 12
    // is stored as 9, and 9 ^ 12 gives 5 again.
    const auto masked = PlayerPrefs::TryGetInt(V_PlayerPrefs::GetKeyProtected(key));
    if (!masked) {
        Damaged(key, "not an int");
        return std::nullopt;
    }
    const auto mask = ReadMask(key);
    if (!mask) return std::nullopt;
    return std::bit_cast<uint32_t>(*masked) ^ *mask;
}

std::optional<std::string> ReadText(const std::string& key) {
    auto text = PlayerPrefs::TryGetString(V_PlayerPrefs::GetKeyProtected(key));
    // Callers have already seen that the key exists, so an empty result here points to an entry of
    // another type.
    if (!text) Damaged(key, "not a string");
    return text;
}

std::optional<uint32_t> ParseUnsigned(std::string_view text, uint32_t max) {
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be one number: from_chars takes no sign or leading space for an
    // unsigned value, reports overflow through ec, and stops early on "12x", which leaves end
    // short of the text's end.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

// Writes each float's bit pattern as a decimal number, which avoids any rounding. With mask 0, the
// pair 1.0 and 0.0 becomes "1065353216|0". All components share the one mask.
template <size_t N>
std::string JoinPatterns(const std::array<float, N>& values, uint32_t mask) {
    std::string out;
    for (size_t i = 0; i < N; ++i) {
        if (i) out += '|';
        out += std::to_string(std::bit_cast<uint32_t>(values[i]) ^ mask);
    }
    return out;
}

template <size_t N>
std::optional<std::array<float, N>> ReadPatterns(const std::string& key) {
    const auto text = ReadText(key);
    if (!text) return std::nullopt;
    const auto mask = ReadMask(key);
    if (!mask) return std::nullopt;
    std::array<float, N> out{};
    size_t start = 0;
    for (size_t i = 0; i < N; ++i) {
        const size_t bar = text->find('|', start);
        const bool last = i + 1 == N;
        // A bar must follow every part but the last. Read as two parts, "1" fails at the first
        // part for want of a bar, and "1|2|3" fails at the second because one is still found.
        if (last != (bar == std::string::npos)) {
            Damaged(key, "expected " + std::to_string(N) + " parts separated by '|'");
            return std::nullopt;
        }
        const auto part = ParseUnsigned(
            std::string_view(*text).substr(start, last ? std::string::npos : bar - start), UINT32_MAX);
        if (!part) {
            Damaged(key, "part " + std::to_string(i + 1) + " is not an unsigned 32-bit number");
            return std::nullopt;
        }
        out[i] = std::bit_cast<float>(*part ^ *mask);
        // On the last part bar is npos and this wraps to 0, but the loop ends before start is used
        // again. After a trailing bar start equals the text length, giving an empty part that
        // ParseUnsigned rejects.
        start = bar + 1;
    }
    return out;
}

bool HasProtected(const std::string& key) {
    // Looks at the value entry alone. A value whose mask is gone still counts as present, and
    // reading it logs a warning and gives the default.
    return PlayerPrefs::HasKey(V_PlayerPrefs::GetKeyProtected(key));
}

}  // namespace

void V_PlayerPrefs::SetInt(const std::string& _key, int _value) {
    const uint32_t mask = NewMask();
    Write(_key, std::bit_cast<int>(std::bit_cast<uint32_t>(_value) ^ mask), {}, mask);
}

void V_PlayerPrefs::SetFloat(const std::string& _key, float _value) {
    const uint32_t mask = NewMask();
    // Kept as an int because the masked bits are arbitrary and, taken as a float, could form a
    // NaN.
    Write(_key, std::bit_cast<int>(std::bit_cast<uint32_t>(_value) ^ mask), {}, mask);
}

void V_PlayerPrefs::SetString(const std::string& _key, const std::string& _value) {
    const uint32_t mask = NewMask();
    // Masking can produce any byte, so Base64 comes after it; GetString undoes the two steps in
    // reverse.
    Write(_key, std::nullopt, cipher::Base64Encode(MaskBytes(_value, mask)), mask);
}

void V_PlayerPrefs::SetBool(const std::string& _key, bool _value) {
    const uint32_t mask = NewMask();
    // Only the mask's low byte is used, so the text is a number from 0 to 255. With a low byte of
    // 167, true is stored as "166" and false as "167".
    Write(_key, std::nullopt, std::to_string((_value ? 1u : 0u) ^ (mask & 0xffu)), mask);
}

// The 2- and 3-component forms are stored unmasked, with a mask of 0.
void V_PlayerPrefs::SetVector2(const std::string& _key, const Vector2& _value) {
    Write(_key, std::nullopt, JoinPatterns<2>({_value.x, _value.y}, 0), 0);
}

void V_PlayerPrefs::SetVector3(const std::string& _key, const Vector3& _value) {
    Write(_key, std::nullopt, JoinPatterns<3>({_value.x, _value.y, _value.z}, 0), 0);
}

void V_PlayerPrefs::SetVector4(const std::string& _key, const Vector4& _value) {
    const uint32_t mask = NewMask();
    Write(_key, std::nullopt, JoinPatterns<4>({_value.x, _value.y, _value.z, _value.w}, mask), mask);
}

void V_PlayerPrefs::SetQuaternion(const std::string& _key, const Quaternion& _value) {
    // Sharing SetVector4's format means GetQuaternion can read the entry with the same four-part
    // reader, in x, y, z, w order.
    SetVector4(_key, Vector4(_value.x, _value.y, _value.z, _value.w));
}

int V_PlayerPrefs::GetInt(const std::string& _key, int _defaultValue) {
    // The plain entry is consulted only when no protected one exists. A damaged protected value
    // gives the default, not the plain value; GetFloat and GetString follow the same rule.
    if (!HasProtected(_key)) return PlayerPrefs::GetInt(_key, _defaultValue);
    const auto bits = ReadPattern(_key);
    return bits ? std::bit_cast<int>(*bits) : _defaultValue;
}

float V_PlayerPrefs::GetFloat(const std::string& _key, float _defaultValue) {
    if (!HasProtected(_key)) return PlayerPrefs::GetFloat(_key, _defaultValue);
    const auto bits = ReadPattern(_key);
    return bits ? std::bit_cast<float>(*bits) : _defaultValue;
}

std::string V_PlayerPrefs::GetString(const std::string& _key, const std::string& _defaultValue) {
    if (!HasProtected(_key)) return PlayerPrefs::GetString(_key, _defaultValue);
    const auto text = ReadText(_key);
    if (!text) return _defaultValue;
    const auto mask = ReadMask(_key);
    if (!mask) return _defaultValue;
    std::string error;
    const auto bytes = cipher::Base64Decode(*text, error);
    if (!bytes) {
        Damaged(_key, error);
        return _defaultValue;
    }
    return MaskBytes(*bytes, *mask);
}

bool V_PlayerPrefs::GetBool(const std::string& _key, bool _defaultValue) {
    // Unlike GetInt, this and the vector and quaternion getters do not look at a plain entry under
    // the key.
    if (!HasProtected(_key)) return _defaultValue;
    const auto text = ReadText(_key);
    if (!text) return _defaultValue;
    const auto mask = ReadMask(_key);
    if (!mask) return _defaultValue;
    const auto masked = ParseUnsigned(*text, 255);
    // The 2 stands for text that did not parse, so one check catches both failures. With a mask
    // byte of 167, "166" unmasks to 1, while "200" unmasks to 111 and is reported as damaged.
    const uint32_t value = masked ? *masked ^ (*mask & 0xffu) : 2;
    if (value > 1) {
        Damaged(_key, "not a masked bool");
        return _defaultValue;
    }
    return value == 1;
}

Vector2 V_PlayerPrefs::GetVector2(const std::string& _key, const Vector2& _defaultValue) {
    if (!HasProtected(_key)) return _defaultValue;
    const auto v = ReadPatterns<2>(_key);
    return v ? Vector2((*v)[0], (*v)[1]) : _defaultValue;
}

Vector3 V_PlayerPrefs::GetVector3(const std::string& _key, const Vector3& _defaultValue) {
    if (!HasProtected(_key)) return _defaultValue;
    const auto v = ReadPatterns<3>(_key);
    return v ? Vector3((*v)[0], (*v)[1], (*v)[2]) : _defaultValue;
}

Vector4 V_PlayerPrefs::GetVector4(const std::string& _key, const Vector4& _defaultValue) {
    if (!HasProtected(_key)) return _defaultValue;
    const auto v = ReadPatterns<4>(_key);
    return v ? Vector4((*v)[0], (*v)[1], (*v)[2], (*v)[3]) : _defaultValue;
}

Quaternion V_PlayerPrefs::GetQuaternion(const std::string& _key, const Quaternion& _defaultValue) {
    if (!HasProtected(_key)) return _defaultValue;
    const auto v = ReadPatterns<4>(_key);
    return v ? Quaternion((*v)[0], (*v)[1], (*v)[2], (*v)[3]) : _defaultValue;
}

bool V_PlayerPrefs::HasKey(const std::string& _key) {
    return HasProtected(_key);
}

// Both entries go, so no mask is left without its value. AutoSave is consulted in Write, not here,
// so flushing the removal takes a call to Save or a later set with AutoSave on.
void V_PlayerPrefs::DeleteKey(const std::string& _key) {
    PlayerPrefs::DeleteKey(GetKeyProtected(_key));
    PlayerPrefs::DeleteKey(GetKeyProtectedHash(_key));
}

void V_PlayerPrefs::Save() {
    PlayerPrefs::Save();
}

}  // namespace vorn
