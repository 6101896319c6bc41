// Resources: prefabs, asset records and text files under content/resources, by path without
// the extension. Loaded once per runtime and cached.
//   auto* player = Resources::Load<GameObject>("Player");          // a prefab template
//   auto modes  = Resources::LoadAll<ModeData>("ModeData");         // sorted by name
//   auto* info  = Resources::Load<TextAsset>("Android_Info");
// File forms: {"gameObject": {...}} is a prefab, {"asset": "ModeData", "data": {...}} an
// asset record; any file can be read as a TextAsset. A missing resource gives null.
// Other file types (PNG images) become assets through a loader registered for their extension.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"

namespace vorn {

class Resources {
public:
    template <class T>
    static T* Load(std::string_view path) {
        if constexpr (std::is_same_v<T, TextAsset>)
            return LoadText(path);
        else
            return dynamic_cast<T*>(LoadObject(path));
    }

    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder) {
        std::vector<T*> out;
        for (const std::string& path : ListFolder(folder)) {
            T* t = nullptr;
            if constexpr (std::is_same_v<T, TextAsset>)
                t = LoadText(path);
            else
                t = dynamic_cast<T*>(LoadObject(path, /*quiet=*/true));
            if (t) out.push_back(t);
        }
        return out;
    }

    // A prefab template or an asset record; null (with an error line for bad content).
    static Object* LoadObject(std::string_view path, bool quiet = false);
    static TextAsset* LoadText(std::string_view path);
    static bool Exists(std::string_view path);
    // Resource paths in a folder and its subfolders, ordered by file name.
    static std::vector<std::string> ListFolder(std::string_view folder);

    // Files of another type (".png") tried after the JSON and text forms of a path. A loader
    // returns null and a reason for a file it cannot read.
    using FileLoader = std::unique_ptr<Asset> (*)(const std::string& file, std::string& error);
    static bool RegisterFileType(std::string extension, FileLoader loader);
};

}  // namespace vorn
