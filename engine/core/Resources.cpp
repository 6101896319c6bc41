/*
 * Turns resource paths into cached objects. A path is checked, matched to a file under the
 * resources folder, and the file is then kept as text, handed to a registered loader, or parsed as
 * JSON into a prefab or an asset record. Results are kept in a cache attached to the current
 * runtime, so a runtime must exist before anything is loaded. Building one object may load others
 * through AssetContext, which comes back into LoadObject; the cache's loading set ends such chains
 * when they form a circle.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/ContentBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace fs = std::filesystem;

namespace vorn {
namespace {

// Text and objects are cached apart, so one path can have an entry as both. The objects map holds
// Refs that read null once their target is gone, while assets and texts own what they hold.
struct Cache {
    std::map<std::string, Ref<Object>, std::less<>> objects;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets;
    std::map<std::string, std::unique_ptr<TextAsset>, std::less<>> texts;
    std::set<std::string, std::less<>> loading;  // guards against circular references
};

// Made on first use and held by the current runtime, so a nested runtime loads its own copies.
Cache& TheCache() {
    Runtime& rt = Runtime::Current();
    if (!rt.resourceCache) rt.resourceCache = std::make_shared<Cache>();
    return *static_cast<Cache*>(rt.resourceCache.get());
}

std::string Root() { return Application::contentPath() + "/resources"; }

// Resource paths stay inside the resources folder.
bool SafePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    // Whole path components are compared: "a/../b" is refused, while "a..b" is an ordinary name.
    for (const auto& part : fs::path(std::string(path)))
        if (part == "..") return false;
    // A backslash is a separator on some platforms, and a NUL would cut the name short in the
    // system's file calls.
    return path.find('\\') == std::string_view::npos && path.find('\0') == std::string_view::npos;
}

std::vector<std::pair<std::string, Resources::FileLoader>>& FileTypes() {
    // Being local to the function, the list exists as soon as the first registration needs it,
    // even during static initialisation.
    static std::vector<std::pair<std::string, Resources::FileLoader>> types;
    return types;
}

Resources::FileLoader LoaderFor(const std::string& file) {
    // The first registered extension that matches wins. A null result sends LoadObject on to its
    // JSON route.
    for (const auto& [ext, loader] : FileTypes())
        if (file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0) return loader;
    return nullptr;
}

// The file behind a path: exact, then with .json, then .txt, then the registered file types.
std::string FindFile(std::string_view path) {
    if (!SafePath(path)) return {};
    const std::string base = Root() + "/" + std::string(path);
    std::error_code ec;
    // The empty suffix lets callers give the full file name. With both Player.json and Player.txt
    // present, "Player" finds the JSON file.
    for (const char* ext : {"", ".json", ".txt"}) {
        const std::string f = base + ext;
        if (fs::is_regular_file(f, ec)) return f;
    }
    for (const auto& type : FileTypes()) {
        const std::string f = base + type.first;
        if (fs::is_regular_file(f, ec)) return f;
    }
    return {};
}

bool ReadFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    // An empty file inserts nothing and sets the stream's fail bit, but the result is still an
    // empty string and success.
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Inside an asset record a plain path names another resource (a prefab, say).
class AssetContext final : public LoadContext {
public:
    using LoadContext::LoadContext;
    GameObject* FindObject(std::string_view path) const override {
        // Gives null when the path names an asset record instead of a prefab.
        return dynamic_cast<GameObject*>(Resources::LoadObject(path));
    }
};

}  // namespace

TextAsset* Resources::LoadText(std::string_view path) {
    Cache& c = TheCache();
    if (auto it = c.texts.find(path); it != c.texts.end()) return it->second.get();
    const std::string file = FindFile(path);
    std::string text;
    // A failure leaves no cache entry, so a later call looks on disk again.
    if (file.empty() || !ReadFile(file, text)) return nullptr;
    auto t = std::make_unique<TextAsset>();
    t->SetName(fs::path(std::string(path)).filename().string());
    t->SetText(std::move(text));
    TextAsset* raw = t.get();
    c.texts.emplace(std::string(path), std::move(t));
    return raw;
}

// Nothing is read or parsed here, so true does not promise that the resource loads.
bool Resources::Exists(std::string_view path) { return !FindFile(path).empty(); }

Object* Resources::LoadObject(std::string_view path, bool quiet) {
    Cache& c = TheCache();
    if (auto it = c.objects.find(path); it != c.objects.end()) {
        if (Object* o = it->second.get()) return o;
        // The object was destroyed since it was cached, so the entry is dropped and the file is
        // loaded anew.
        c.objects.erase(it);
    }
    // If A refers to B and B back to A, the inner request for A ends here with null instead of
    // recursing without end.
    if (c.loading.count(path)) {
        Log::Error("resource '" + std::string(path) + "' refers to itself through its references");
        return nullptr;
    }
    const std::string file = FindFile(path);
    if (file.empty()) return nullptr;
    if (FileLoader loader = LoaderFor(file)) {
        std::string why;
        std::unique_ptr<Asset> asset = loader(file, why);
        if (!asset) {
            if (!quiet) Log::Error(file + ": " + why);
            return nullptr;
        }
        // The name drops folder and extension: "icons/star.png" becomes "star".
        asset->SetName(fs::path(std::string(path)).stem().string());
        Object* raw = asset.get();
        c.assets.emplace(std::string(path), std::move(asset));
        c.objects[std::string(path)] = Ref<Object>(raw);
        return raw;
    }
    std::string text;
    if (!ReadFile(file, text)) return nullptr;
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {  // parse errors and out-of-range numbers (1e400)
        if (!quiet) Log::Error(file + ": malformed JSON: " + e.what());
        return nullptr;
    }
    if (!doc.is_object() || (!doc.contains("gameObject") && !doc.contains("asset"))) {
        if (!quiet) Log::Error(file + ": /: expected {\"gameObject\": ...} or {\"asset\": type, \"data\": ...}");
        return nullptr;
    }

    // Marked only after the early returns above; no return lies between here and the erase below,
    // which a path needs to be loadable again.
    c.loading.insert(std::string(path));
    Object* result = nullptr;
    try {
        if (doc.contains("gameObject")) {
            // The prefab is built for the template scene, so it gets no entry in assets, only a
            // Ref in objects.
            result = ContentBuilder::BuildPrefab(doc, file, Runtime::Current().templateScene());
        } else {
            AssetContext ctx(file);
            LoadContext::Scope s(ctx, "asset");
            // The code after each Fail relies on it not returning, such as the string read below.
            if (!doc["asset"].is_string()) ctx.Fail("expected an asset type name");
            const std::string typeName = doc["asset"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(typeName);
            if (!type || !type->isAsset || !type->factory) ctx.Fail("unknown asset type '" + typeName + "'");
            // The isAsset check above is what makes this static_cast valid.
            std::unique_ptr<Asset> asset(static_cast<Asset*>(type->factory()));
            asset->SetName(fs::path(std::string(path)).filename().string());
            if (doc.contains("data")) {
                // A second context makes the field scopes nest under "data" and not under "asset".
                AssetContext fields(file);
                LoadContext::Scope d(fields, "data");
                const Json& data = doc["data"];
                if (!data.is_object()) fields.Fail("expected an object of fields");
                // Fields absent from the record keep the values the factory gave them, while one
                // unknown name rejects the whole record.
                for (auto it = data.begin(); it != data.end(); ++it) {
                    LoadContext::Scope f(fields, it.key());
                    const FieldInfo* fi = type->FindField(it.key());
                    if (!fi) fields.Fail("unknown field '" + it.key() + "' of " + type->name);
                    fi->read(it.value(), asset.get(), fields);
                }
            }
            result = asset.get();
            c.assets.emplace(std::string(path), std::move(asset));
        }
    } catch (const ContentError& e) {
        // Logged even when quiet is set.
        Log::Error(e.what());
        result = nullptr;
    }
    c.loading.erase(std::string(path));
    if (result) c.objects[std::string(path)] = Ref<Object>(result);
    return result;
}

bool Resources::RegisterFileType(std::string extension, FileLoader loader) {
    FileTypes().emplace_back(std::move(extension), loader);
    // The constant result lets a registration serve as the initialiser of a static variable.
    return true;
}

std::vector<std::string> Resources::ListFolder(std::string_view folder) {
    std::vector<std::pair<std::string, std::string>> found;  // (file name, resource path)
    // An empty folder name stands for the whole resources tree, so it skips the path check.
    if (!folder.empty() && !SafePath(folder)) return {};
    const fs::path root = fs::path(Root()) / std::string(folder);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return {};
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        fs::path rel = fs::relative(it->path(), Root(), ec);
        // Taken relative to the resources root, not the folder, so the result can go straight to
        // LoadObject: "ModeData/Classic.json" gives "ModeData/Classic".
        std::string p = rel.replace_extension().generic_string();
        found.emplace_back(it->path().stem().string(), p);
    }
    // Equal file names are ordered by path, so the result does not depend on the directory's own
    // order.
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

}  // namespace vorn
