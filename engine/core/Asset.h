// Asset: a record loaded from content by Resources (ModeData, audio configuration, ...).
// Asset types are plain registered types with reflected fields:
//   class ModeData : public Asset { public: std::string nameMode; static void Reflect(Reflector& r) {...} };
//   VORN_ASSET(ModeData)
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace vorn {

class Asset : public Object {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    static void Reflect(Reflector&) {}

private:
    std::string name_;
};

// Raw text of a resource file (JSON settings read as text, for instance).
class TextAsset final : public Asset {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }

private:
    std::string text_;
};

}  // namespace vorn
