/*
 * Holds the one current set of cipher keys and fills it from JSON text, which comes from a file or
 * from a resource. Both sources end in LoadFromText, which reads the three values into a fresh
 * object and passes it to Set, the only place that replaces the stored settings. The length and
 * character checks can be asked for at any time, so a cipher can test the settings just before
 * using them.
 */
#include "framework/data/CryptoSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Startup.h"
#include "engine/core/TypeOf.h"

namespace vorn {

namespace {

// A function-local static is built on first use, so it is ready for callers that run during static
// initialisation as well.
CryptoSettings& StoredSettings() {
    static CryptoSettings settings;
    return settings;
}

// Empty when value is exactly `length` printable ASCII characters.
std::string CheckText(const char* name, const std::string& value, size_t length) {
    if (value.size() != length) {
        return std::string(name) + " must be " + std::to_string(length) + " bytes, got " +
               std::to_string(value.size());
    }
    // Read as unsigned, since bytes above 0x7f would be negative in a signed char. Length counts
    // bytes, so an accented letter in UTF-8 takes up two or more.
    for (unsigned char c : value) {
        if (c < 0x20 || c > 0x7e) return std::string(name) + " must be printable ASCII";
    }
    return {};
}

std::string Join(std::string a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "; " + b;
}

// The reference points into doc, so the caller must copy the string before doc goes away. Errors
// carry the JSON path, such as "/CryptoHelper/key".
const std::string& Member(const nlohmann::json& doc, const std::string& file, const char* section,
                          const char* name) {
    const std::string path = std::string("/") + section + "/" + name;
    const auto it = doc.find(section);
    if (it == doc.end() || !it->is_object())
        throw ContentError(file, std::string("/") + section, "expected an object");
    const auto field = it->find(name);
    if (field == it->end()) throw ContentError(file, path, "missing");
    if (!field->is_string()) throw ContentError(file, path, "expected a string");
    return field->get_ref<const std::string&>();
}

}  // namespace

std::string CryptoSettings::CryptoHelperProblem() const {
    return Join(CheckText("CryptoHelper key", key, 32), CheckText("CryptoHelper iv", iv, 16));
}

std::string CryptoSettings::UtilitiesProblem() const {
    return CheckText("UtilitiesEncryptData Key", utilitiesKey, 16);
}

bool CryptoSettings::Set(const CryptoSettings& settings) {
    // Stored before the check, so a false result does not mean that the earlier settings are still
    // in use.
    StoredSettings() = settings;
    const std::string problem = Join(settings.CryptoHelperProblem(), settings.UtilitiesProblem());
    if (!problem.empty()) Log::Error("CryptoSettings: " + problem);
    return problem.empty();
}

const CryptoSettings& CryptoSettings::Current() {
    return StoredSettings();
}

bool CryptoSettings::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error(std::string("CryptoSettings: ") + ContentError(path, "", "cannot read the file").what());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadFromText(text.str(), path);
}

bool CryptoSettings::LoadFromText(const std::string& text, const std::string& sourceName) {
    // Filled separately, so a missing or mistyped member leaves the current settings untouched.
    CryptoSettings loaded;
    try {
        // With exceptions off, a syntax error gives a discarded value, which leaves ContentError
        // as the one type to catch for bad content.
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded()) throw ContentError(sourceName, "", "malformed JSON");
        if (!doc.is_object()) throw ContentError(sourceName, "", "expected an object");
        loaded.key = Member(doc, sourceName, "CryptoHelper", "key");
        loaded.iv = Member(doc, sourceName, "CryptoHelper", "iv");
        loaded.utilitiesKey = Member(doc, sourceName, "UtilitiesEncryptData", "Key");
    } catch (const ContentError& e) {
        Log::Error(std::string("CryptoSettings: ") + e.what());
        return false;
    }
    return Set(loaded);
}

bool CryptoSettings::LoadFromResources(bool required) {
    constexpr const char* kResource = "Settings/Crypto";
    const TextAsset* asset = Resources::Load<TextAsset>(kResource);
    if (!asset) {
        // An optional resource that is absent returns false without a log line, and the current
        // settings stay.
        if (!required) return false;
        Log::Error(std::string("CryptoSettings: resource ") + kResource +
                   " is missing; the ciphers refuse to work until settings are set");
        return false;
    }
    return LoadFromText(asset->text(), std::string(kResource) + ".json");
}

// Before the saved profile and everything else that may decrypt at start.
VORN_STARTUP_HOOK(BeforeSceneLoad, -10, "CryptoSettings",
                  [] { CryptoSettings::LoadFromResources(Application::isGameContent()); })

}  // namespace vorn
