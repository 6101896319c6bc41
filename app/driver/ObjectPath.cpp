/*
 * Turns slash-joined name paths into objects and back. FindObjects splits the path, tries the
 * first name on the roots of the loaded and persistent scenes and then on the children of the UI
 * root, and goes down one level per name; FindObject takes the first result. PathOf works the
 * other way, from an object up through its parents. The component helpers look at a single object
 * and compare registered type names.
 */
#include "app/driver/ObjectPath.h"

#include "engine/core/Core.h"
#include "framework/ui/UIManager.h"

namespace vorn {
namespace {

// Empty pieces are dropped, so "/Map//Jump/" gives Map and Jump. The pieces are views into path
// and last only as long as its text.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) parts.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

bool Matches(const GameObject* go, std::string_view part) { return part == "*" || go->name() == part; }

// parts must hold at least one name, since parts[at] is read before any length check; FindObjects
// returns early on an empty list.
void Walk(GameObject* go, const std::vector<std::string_view>& parts, size_t at, std::vector<GameObject*>& out) {
    if (!Matches(go, parts[at])) return;
    if (at + 1 == parts.size()) {
        if (std::find(out.begin(), out.end(), go) == out.end()) out.push_back(go);
        return;
    }
    for (Transform* child : go->transform()->children()) Walk(child->gameObject(), parts, at + 1, out);
}

}  // namespace

std::vector<GameObject*> FindObjects(std::string_view path) {
    std::vector<GameObject*> out;
    Runtime* rt = Runtime::TryCurrent();
    const auto parts = Split(path);
    if (!rt || parts.empty()) return out;
    std::vector<Scene*> scenes = rt->loadedScenes();
    // The persistent scene is added only when the loaded list lacks it, so its roots are not
    // walked twice.
    if (Scene* p = rt->persistentScene(); p && std::find(scenes.begin(), scenes.end(), p) == scenes.end())
        scenes.push_back(p);
    for (Scene* s : scenes)
        for (GameObject* root : s->GetRootGameObjects()) Walk(root, parts, 0, out);
    // Paths may also start below the UI root ("WinPanel/Content/Next").
    if (GameObject* ui = UIManager::UIRoot.get())
        for (Transform* child : ui->transform()->children()) Walk(child->gameObject(), parts, 0, out);
    // Stable, so active and inactive objects each keep the order they were found in, and
    // FindObject gives an inactive object only when no active one matches.
    std::stable_partition(out.begin(), out.end(), [](GameObject* g) { return g->activeInHierarchy(); });
    return out;
}

GameObject* FindObject(std::string_view path) {
    auto all = FindObjects(path);
    return all.empty() ? nullptr : all.front();
}

std::string PathOf(const GameObject* go) {
    if (!go) return {};
    std::string path = go->name();
    for (Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
    return path;
}

Component* FindComponentByType(GameObject* go, std::string_view type) {
    if (!go) return nullptr;
    if (type == "Transform" || type == "RectTransform") {
        // RectTransform replaces the Transform; both answer to their own name.
        if (go->transform() && go->transform()->type().name == type) return go->transform();
    }
    for (const auto& c : go->components())
        if (c && c->type().name == type) return c.get();
    return nullptr;
}

std::vector<std::string> ComponentNames(const GameObject* go) {
    std::vector<std::string> names;
    if (!go) return names;
    for (const auto& c : go->components())
        if (c) names.push_back(c->type().name);
    return names;
}

}  // namespace vorn
