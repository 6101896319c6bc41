/*
 * Turns JSON documents into scene or prefab hierarchies, and copies existing hierarchies node by
 * node. Building takes two passes: the first walks the document depth first, creates objects, sets
 * their own properties and attaches components, noting each one with its JSON entry; the second
 * reads the noted fields and then runs the validators. One load context serves both passes, so a
 * failure can name its place in the document. A failure in either pass destroys what was created
 * and passes the exception on. CloneNode copies structure only and leaves component field values
 * to its caller.
 */
#include "engine/core/ContentBuilder.h"

#include <algorithm>

#include "engine/core/Instantiate.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

namespace vorn {
namespace {

// Resolves paths against the roots of the document being built.
class DocumentContext final : public LoadContext {
public:
    // Keeps a pointer to the builder's root list, not a copy, so roots added later are found too.
    // The list must outlive this context.
    DocumentContext(std::string file, const std::vector<GameObject*>* roots) : LoadContext(std::move(file)), roots_(roots) {}
    GameObject* FindObject(std::string_view path) const override {
        // The part before the first slash names a root and the remainder is looked up below it:
        // "A/B/C" takes root "A" and then finds "B/C" from its transform. Without a slash the root
        // itself is the answer.
        const size_t slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        for (GameObject* r : *roots_) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r;
            // A miss does not end the search, as a later root may have the same name and contain
            // the path.
            if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
        return nullptr;
    }

private:
    const std::vector<GameObject*>* roots_;
};

// A component whose fields are still to be read. `json` points into the caller's document, which
// must therefore stay alive and unchanged until ReadAllFields is done.
struct PendingFields {
    Component* component;
    const Json* json;
    std::string jsonPath;  // for error messages: the component's own path
    std::vector<std::string> segments;
};

// State of one build. `created_` lists the objects made directly by BuildObject, for clean-up;
// `roots_` lists those without a parent, for lookups and for the result.
class Builder {
public:
    Builder(const std::string& file, Scene* scene) : file_(file), scene_(scene), ctx_(file, &roots_) {}

    GameObject* BuildObject(const Json& j, Transform* parent, int depth) {
        if (!j.is_object()) ctx_.Fail("expected an object description");
        // Checked before going deeper, so a runaway document fails here rather than deep in the
        // stack of this builder or of the code that walks hierarchies later.
        if (depth > ContentBuilder::kMaxDepth) ctx_.Fail(DepthError());
        Runtime& rt = Runtime::Current();
        GameObject* go = nullptr;
        // Handled before the other keys, because those are applied on top of the clone and so
        // override what the prefab brought.
        if (auto p = j.find("prefab"); p != j.end()) {
            LoadContext::Scope s(ctx_, "prefab");
            if (!p->is_string()) ctx_.Fail("expected a prefab path");
            auto* prefab = Resources::Load<GameObject>(p->get<std::string>());
            if (!prefab) ctx_.Fail("no prefab '" + p->get<std::string>() + "'");
            go = detail::CloneHierarchy(prefab, scene_, true, nullptr);
            // Recorded before the depth check below, so that Discard also destroys a clone that
            // turns out too deep.
            created_.push_back(go);
            // The clone's root already sits at `depth`, hence the minus one: a prefab 4 levels
            // high placed at depth 3 fills levels 3 to 6, and 3 + 4 - 1 = 6.
            if (depth + SubtreeHeight(go) - 1 > ContentBuilder::kMaxDepth) ctx_.Fail(DepthError());
        } else {
            go = rt.NewGameObject("GameObject", scene_, true);
            created_.push_back(go);
        }
        if (parent) go->transform()->SetParent(parent, false);
        else if (std::find(roots_.begin(), roots_.end(), go) == roots_.end()) roots_.push_back(go);

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            LoadContext::Scope s(ctx_, key);
            const Json& v = it.value();
            // These three are dealt with before and after this loop, and are skipped here so that
            // they do not fail as unknown keys.
            if (key == "prefab" || key == "components" || key == "children") continue;
            if (key == "name") {
                std::string n;
                Codec<std::string>::Read(v, n, ctx_);
                go->SetName(std::move(n));
            } else if (key == "active") {
                bool a = true;
                Codec<bool>::Read(v, a, ctx_);
                ContentBuilder::SetActiveSelfRaw(go, a);
            } else if (key == "tag") {
                std::string t;
                Codec<std::string>::Read(v, t, ctx_);
                go->SetTag(std::move(t));
            } else if (key == "layer") {
                int layer = 0;
                // A layer may be given by name or by number; a negative result from the name
                // lookup means there is no such layer.
                if (v.is_string()) {
                    layer = Layers::NameToLayer(v.get<std::string>());
                    if (layer < 0) ctx_.Fail("unknown layer '" + v.get<std::string>() + "'");
                } else {
                    Codec<int>::Read(v, layer, ctx_);
                    if (layer < 0 || layer > 31) ctx_.Fail("a layer is between 0 and 31");
                }
                ContentBuilder::SetLayerRaw(go, layer);
            } else if (key == "position") {
                Vector3 p;
                Codec<Vector3>::Read(v, p, ctx_);
                ContentBuilder::SetLocalPositionRaw(go->transform(), p);
            } else if (key == "rotation") {
                Quaternion q;
                Codec<Quaternion>::Read(v, q, ctx_);
                ContentBuilder::SetLocalRotationRaw(go->transform(), q);
            } else if (key == "scale") {
                Vector3 sc;
                Codec<Vector3>::Read(v, sc, ctx_);
                ContentBuilder::SetLocalScaleRaw(go->transform(), sc);
            } else {
                ctx_.Fail("unknown key '" + key + "'");
            }
        }
        // Done once after the loop, so it covers position, rotation and scale whichever of them
        // the document sets.
        ContentBuilder::MarkDirty(go->transform());

        if (auto c = j.find("components"); c != j.end()) {
            LoadContext::Scope s(ctx_, "components");
            if (!c->is_array()) ctx_.Fail("expected a list of components");
            for (size_t i = 0; i < c->size(); ++i) {
                LoadContext::Scope si(ctx_, i);
                AddComponent(go, (*c)[i], j.contains("prefab"));
            }
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            LoadContext::Scope s(ctx_, "children");
            if (!ch->is_array()) ctx_.Fail("expected a list of children");
            for (size_t i = 0; i < ch->size(); ++i) {
                LoadContext::Scope si(ctx_, i);
                BuildObject((*ch)[i], go->transform(), depth + 1);
            }
        }
        return go;
    }

    void AddComponent(GameObject* go, const Json& j, bool mergeIntoPrefab) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            ctx_.Fail("expected {\"type\": name, ...fields}");
        const std::string typeName = j["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->isComponent) {
            LoadContext::Scope s(ctx_, "type");
            ctx_.Fail("unknown component type '" + typeName + "'");
        }
        // Decides whether the entry changes an existing component or adds one. The Transform is
        // always reused. On an object made from a prefab, the first component of exactly this type
        // is reused: if the prefab has an AudioSource, an entry with type "AudioSource" and volume
        // 0.5 changes that one and keeps its other fields. On a plain object each entry other than
        // the Transform adds a component, so a type may occur twice.
        Component* c = nullptr;
        if (type == &TypeOf<Transform>()) {
            c = go->transform();
        } else if (mergeIntoPrefab) {
            for (const auto& e : go->components())
                if (&e->type() == type) {
                    c = e.get();
                    break;
                }
        }
        if (!c) {
            if (!type->factory) {
                LoadContext::Scope s(ctx_, "type");
                ctx_.Fail("component type '" + typeName + "' cannot be created (abstract)");
            }
            c = ContentBuilder::AddComponentRaw(go, *type);
        }
        // The path is stored now because the scopes that form it will have closed by the time the
        // fields are read.
        pending_.push_back({c, &j, ctx_.Path(), {}});
    }

    // Fields are read once every object of the document exists, so references resolve.
    void ReadAllFields() {
        for (const auto& p : pending_) {
            ScopedPath scoped(ctx_, p.jsonPath);
            ContentBuilder::ReadComponentFields(*p.json, p.component, ctx_);
        }
        // A separate loop, so that each validator runs when the fields of all components in the
        // document have been read, not just its own.
        for (const auto& p : pending_)
            if (auto validate = p.component->type().validate) {
                ScopedPath scoped(ctx_, p.jsonPath);
                validate(p.component, ctx_);
            }
    }

    void Discard() {
        // Weak handles first: destroying one object frees its children.
        std::vector<Ref<GameObject>> all(created_.begin(), created_.end());
        Runtime& rt = Runtime::Current();
        // Only objects without a parent are destroyed directly; children go with their parent, and
        // their handles then test false here. This also covers an object whose build failed
        // halfway.
        for (auto& g : all)
            if (g && !g->transform()->parent()) rt.DestroyTemplate(g.get());
        roots_.clear();
    }

    std::vector<GameObject*> roots_;
    LoadContext& ctx() { return ctx_; }

private:
    static std::string DepthError() {
        return "objects nest deeper than " + std::to_string(ContentBuilder::kMaxDepth) + " levels";
    }

    // Levels of `root`'s hierarchy, root included; without recursion.
    static int SubtreeHeight(GameObject* root) {
        int height = 0;
        // Each entry pairs a transform with its level. The root counts as 1, so an object without
        // children has height 1.
        std::vector<std::pair<Transform*, int>> stack{{root->transform(), 1}};
        while (!stack.empty()) {
            auto [t, level] = stack.back();
            stack.pop_back();
            height = std::max(height, level);
            for (Transform* c : t->children()) stack.emplace_back(c, level + 1);
        }
        return height;
    }

    // Re-enters a stored JSON path for error messages.
    struct ScopedPath {
        ScopedPath(LoadContext& c, const std::string& path) {
            // Skips the leading slash and opens one scope per segment: "/objects/0/components/2"
            // gives "objects", "0", "components" and "2". An empty path opens none. The scopes
            // stay open as long as this object lives.
            size_t start = 1;
            while (start <= path.size() && !path.empty()) {
                size_t end = path.find('/', start);
                scopes.emplace_back(std::make_unique<LoadContext::Scope>(
                    c, path.substr(start, end == std::string::npos ? std::string::npos : end - start)));
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        std::vector<std::unique_ptr<LoadContext::Scope>> scopes;
    };

    std::string file_;
    Scene* scene_;
    DocumentContext ctx_;
    std::vector<GameObject*> created_;
    std::vector<PendingFields> pending_;
};

}  // namespace

// Applies one JSON entry to a component through its reflected fields. Fields the entry leaves out
// are not touched, so they keep their defaults or the prefab's values. An unknown name fails
// rather than being ignored, and Fail must not return, since `f` is used right after it.
void ContentBuilder::ReadComponentFields(const Json& j, Component* c, LoadContext& ctx) {
    const TypeInfo& type = c->type();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type") continue;
        LoadContext::Scope s(ctx, it.key());
        const FieldInfo* f = type.FindField(it.key());
        if (!f) ctx.Fail("unknown field '" + it.key() + "' of " + type.name);
        f->read(it.value(), c, ctx);
    }
}

// Builds the entries of "objects" as roots at depth 1 and returns them in document order. The
// caller gets either the whole scene or an exception, with the objects created so far destroyed.
std::vector<GameObject*> ContentBuilder::BuildScene(const Json& doc, const std::string& file, Scene* scene) {
    Builder b(file, scene);
    try {
        if (!doc.is_object()) b.ctx().Fail("expected {\"objects\": [...]}");
        auto objs = doc.find("objects");
        if (objs == doc.end() || !objs->is_array()) b.ctx().Fail("expected {\"objects\": [...]}");
        {
            LoadContext::Scope s(b.ctx(), "objects");
            for (size_t i = 0; i < objs->size(); ++i) {
                LoadContext::Scope si(b.ctx(), i);
                b.BuildObject((*objs)[i], nullptr, 1);
            }
        }
        b.ReadAllFields();  // from the document's root: each component holds its whole path
    } catch (...) {
        b.Discard();
        throw;
    }
    return b.roots_;
}

// Like BuildScene, but for a document with a single root under "gameObject", which is created in
// the `templates` scene.
GameObject* ContentBuilder::BuildPrefab(const Json& doc, const std::string& file, Scene* templates) {
    Builder b(file, templates);
    GameObject* root = nullptr;
    try {
        if (!doc.is_object() || !doc.contains("gameObject")) b.ctx().Fail("expected {\"gameObject\": {...}}");
        {
            LoadContext::Scope s(b.ctx(), "gameObject");
            root = b.BuildObject(doc["gameObject"], nullptr, 1);
        }
        b.ReadAllFields();
    } catch (...) {
        b.Discard();
        throw;
    }
    return root;
}

// Copies `src` and its descendants below `parent`, parents before children. `map` leads from each
// source object, transform and component to its copy, and `pairs` lists the copied components
// other than transforms, so that a caller can copy field values afterwards and redirect references
// that point inside the hierarchy.
GameObject* ContentBuilder::CloneNode(const GameObject* src, Transform* parent, Scene* scene,
                                      std::unordered_map<const Object*, Object*>& map,
                                      std::vector<std::pair<const Component*, Component*>>& pairs) {
    Runtime& rt = Runtime::Current();
    GameObject* dst = rt.NewGameObject(src->name(), scene, true);
    dst->tag_ = src->tag();
    dst->layer_ = src->layer();
    dst->activeSelf_ = src->activeSelf();
    if (parent) dst->transform()->SetParent(parent, false);
    Transform* t = dst->transform();
    t->localPosition_ = src->transform()->localPosition();
    t->localRotation_ = src->transform()->localRotation();
    t->localScale_ = src->transform()->localScale();
    t->MarkDirty();
    map[src] = dst;
    map[src->transform()] = t;
    // Starts at 1 because the first component is the Transform, which the new object already has
    // and which was copied above.
    for (size_t i = 1; i < src->components().size(); ++i) {
        const Component* sc = src->components()[i].get();
        const TypeInfo& type = sc->type();
        if (!type.factory) {
            Log::Error("cannot copy component " + type.name + " of '" + src->name() + "': it has no factory");
            // The copy goes on without this component. It gets no entry in `map` or `pairs`, so a
            // reference to it has no counterpart.
            continue;
        }
        Component* raw =
            dst->AddComponentInternal(std::unique_ptr<Component>(static_cast<Component*>(type.factory())), type);
        map[sc] = raw;
        pairs.emplace_back(sc, raw);
    }
    for (Transform* c : src->transform()->children()) CloneNode(c->gameObject(), t, scene, map, pairs);
    return dst;
}

// The flag is stored per object, so it has to be set on the whole hierarchy;
// Behaviour::SetEnabled, for one, asks only its own object.
void ContentBuilder::SetTemplate(GameObject* root, bool isTemplate) {
    root->template_ = isTemplate;
    for (Transform* c : root->transform()->children()) SetTemplate(c->gameObject(), isTemplate);
}

}  // namespace vorn
