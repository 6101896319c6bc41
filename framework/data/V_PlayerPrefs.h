// V_PlayerPrefs: typed settings over PlayerPrefs, kept in a masked ("protected") form so
// stored values are not readable or editable at a glance. It is obfuscation against casual
// tampering, not security: the mask sits beside the value.
//
// For a logical key K two stored keys are written:
//   K + "_Protected"      the masked value (int, or string for text, bool and vectors)
//   K + "_ProtectedHash"  the int mask that unmasks it (a fresh mask on every write)
// A plain value under K itself (written by other code) is read by GetInt/GetFloat/GetString
// as long as no protected value exists.
//
//   V_PlayerPrefs::SetFloat("volume", 0.8f);
//   float v = V_PlayerPrefs::GetFloat("volume", 1.0f);
//   V_Float volume{"volume", 1.0f};  volume.SetValue(0.5f);  float now = volume.Value();
//
// A damaged stored value (wrong type, missing mask, malformed text) reads as the default
// and logs a warning. Floats, vectors and quaternions keep their exact bits.
#pragma once

#include <string>
#include <type_traits>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace vorn {

enum class EPlayerPrefsType { UNKNOWN, BOOL, INT, FLOAT, STRING, VECTOR2, VECTOR3, VECTOR4, QUATERNION };

class V_PlayerPrefs {
public:
    // When true, every set flushes the store afterwards.
    static inline bool AutoSave = false;

    static void SetInt(const std::string& _key, int _value);
    static void SetFloat(const std::string& _key, float _value);
    static void SetString(const std::string& _key, const std::string& _value);
    static void SetBool(const std::string& _key, bool _value);
    static void SetVector2(const std::string& _key, const Vector2& _value);
    static void SetVector3(const std::string& _key, const Vector3& _value);
    static void SetVector4(const std::string& _key, const Vector4& _value);
    static void SetQuaternion(const std::string& _key, const Quaternion& _value);

    static int GetInt(const std::string& _key, int _defaultValue = 0);
    static float GetFloat(const std::string& _key, float _defaultValue = 0.0f);
    static std::string GetString(const std::string& _key, const std::string& _defaultValue = "");
    static bool GetBool(const std::string& _key, bool _defaultValue = false);
    static Vector2 GetVector2(const std::string& _key, const Vector2& _defaultValue = Vector2());
    static Vector3 GetVector3(const std::string& _key, const Vector3& _defaultValue = Vector3());
    static Vector4 GetVector4(const std::string& _key, const Vector4& _defaultValue = Vector4());
    static Quaternion GetQuaternion(const std::string& _key, const Quaternion& _defaultValue = Quaternion());

    // Whether a protected value exists for the key.
    static bool HasKey(const std::string& _key);
    // Removes the protected pair; a plain value under the key itself stays.
    static void DeleteKey(const std::string& _key);
    static void Save();

    static std::string GetKeyProtected(const std::string& _key) { return _key + "_Protected"; }
    static std::string GetKeyProtectedHash(const std::string& _key) { return _key + "_ProtectedHash"; }
    static bool IsProtected() { return true; }
};

// A setting bound to a key, with the default given where it is declared. Value() reads
// through V_PlayerPrefs, SetValue() writes through it.
template <class T>
struct V_Value {
    std::string key;
    T defaultValue{};  // a quaternion's is the identity

    const std::string& Key() const { return key; }

    T Value() const {
        if constexpr (std::is_same_v<T, bool>)
            return V_PlayerPrefs::GetBool(key, defaultValue);
        else if constexpr (std::is_same_v<T, int>)
            return V_PlayerPrefs::GetInt(key, defaultValue);
        else if constexpr (std::is_same_v<T, float>)
            return V_PlayerPrefs::GetFloat(key, defaultValue);
        else if constexpr (std::is_same_v<T, std::string>)
            return V_PlayerPrefs::GetString(key, defaultValue);
        else if constexpr (std::is_same_v<T, Vector2>)
            return V_PlayerPrefs::GetVector2(key, defaultValue);
        else if constexpr (std::is_same_v<T, Vector3>)
            return V_PlayerPrefs::GetVector3(key, defaultValue);
        else if constexpr (std::is_same_v<T, Vector4>)
            return V_PlayerPrefs::GetVector4(key, defaultValue);
        else
            return V_PlayerPrefs::GetQuaternion(key, defaultValue);
    }

    void SetValue(const T& value) const {
        if constexpr (std::is_same_v<T, bool>)
            V_PlayerPrefs::SetBool(key, value);
        else if constexpr (std::is_same_v<T, int>)
            V_PlayerPrefs::SetInt(key, value);
        else if constexpr (std::is_same_v<T, float>)
            V_PlayerPrefs::SetFloat(key, value);
        else if constexpr (std::is_same_v<T, std::string>)
            V_PlayerPrefs::SetString(key, value);
        else if constexpr (std::is_same_v<T, Vector2>)
            V_PlayerPrefs::SetVector2(key, value);
        else if constexpr (std::is_same_v<T, Vector3>)
            V_PlayerPrefs::SetVector3(key, value);
        else if constexpr (std::is_same_v<T, Vector4>)
            V_PlayerPrefs::SetVector4(key, value);
        else
            V_PlayerPrefs::SetQuaternion(key, value);
    }
};

using V_Bool = V_Value<bool>;
using V_Int = V_Value<int>;
using V_Float = V_Value<float>;
using V_String = V_Value<std::string>;
using V_Vector2 = V_Value<Vector2>;
using V_Vector3 = V_Value<Vector3>;
using V_Vector4 = V_Value<Vector4>;
using V_Quaternion = V_Value<Quaternion>;

}  // namespace vorn
