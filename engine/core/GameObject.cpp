/*
 * Creates game objects, keeps their component lists and active flags, and searches the active
 * ones. activeSelf_ is the object's own switch, while activeInHierarchy_ also depends on the
 * parents; Runtime is asked to run lifecycle work only where the second has to change. Templates
 * take the same edits without waking. Adding a component and sending a message hold a Ref guard,
 * because the code they call can destroy what they are working on.
 */
#include "engine/core/GameObject.h"

#include "engine/core/ComponentWrites.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace vorn {

namespace {
// Goes up by one for each component added by AddComponentInternal or taken out by RemoveComponent.
// The Transform placed by the constructor and components dropped by the destructor are not
// counted.
uint64_t g_componentWrites = 0;
}  // namespace

uint64_t ComponentWrites() { return g_componentWrites; }

// The Transform is entered by hand at index 0, so it exists before other components are added.
// components_ owns it and transform_ is a plain pointer to the same object.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::unique_ptr<Component>(new Transform());
    t->gameObject_ = this;
    t->type_ = &TypeOf<Transform>();
    transform_ = static_cast<Transform*>(t.get());
    components_.push_back(std::move(t));
}

// A vector's own destructor does not promise an order, hence the explicit loop.
GameObject::~GameObject() {
    // Components go in reverse order of addition; the Transform last.
    while (!components_.empty()) components_.pop_back();
}

// A child takes its scene and its template state from the parent; without a parent the active
// scene is used. Parenting comes before activation, so hooks already see the object in its place.
// Under an inactive parent the new object is not activated.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    Runtime& rt = Runtime::Current();
    Scene* scene = parent ? parent->gameObject()->scene_ : rt.activeScene();
    bool asTemplate = parent && parent->gameObject()->template_;
    GameObject* go = rt.NewGameObject(std::move(name), scene, asTemplate);
    if (parent) go->transform_->SetParent(parent, false);
    if (!go->template_ && (!parent || parent->gameObject()->activeInHierarchy())) rt.ActivateHierarchy(go);
    return go;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    layer_ = layer;
    Transform::NoteWorldWrite();
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // Here only the object's own flag is recorded, and no hooks run.
    if (template_ || destroying_) return;
    Runtime& rt = Runtime::Current();
    Transform* p = transform_->parent();
    const bool parentActive = p ? p->gameObject()->activeInHierarchy_ : true;
    const bool now = value && parentActive;
    // For example, SetActive(true) under an inactive parent gives now = false, which equals the
    // current state, so the stored flag is all that changes.
    if (now == activeInHierarchy_) return;
    if (now)
        rt.ActivateHierarchy(this);
    else
        rt.DeactivateHierarchy(this);
}

Component* GameObject::AddComponentInternal(std::unique_ptr<Component> c, const TypeInfo& info) {
    Component* raw = c.get();
    // The owner and type must be set before AwakeComponent, whose hooks may use both.
    raw->gameObject_ = this;
    raw->type_ = &info;
    components_.push_back(std::move(c));
    ++g_componentWrites;
    if (activeInHierarchy_ && !template_) {
        Runtime& rt = Runtime::Current();
        Ref<Component> guard(raw);
        rt.AwakeComponent(raw);
        auto* b = dynamic_cast<Behaviour*>(raw);
        // Awake may have destroyed the component or deactivated the object, so both are checked
        // again, the guard first. A disabled Behaviour has been awakened but is not made live. The
        // guard is tested once more below, since going live can destroy it too, and the caller
        // then gets null.
        if (guard && activeInHierarchy_ && (!b || b->enabled())) rt.ComponentLive(raw, true);
        if (!guard) return nullptr;
    }
    return raw;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.isComponent || !type.factory) {
        Log::Error("cannot add component of type '" + type.name + "'");
        return nullptr;
    }
    if (&type == &TypeOf<Transform>()) {
        Log::Error("every object already has a Transform");
        return nullptr;
    }
    std::unique_ptr<Component> c(static_cast<Component*>(type.factory()));
    return AddComponentInternal(std::move(c), type);
}

void GameObject::RemoveComponent(Component* c) {
    for (auto it = components_.begin(); it != components_.end(); ++it)
        if (it->get() == c) {
            // Ownership leaves the list first, so the component's destructor runs when the list no
            // longer holds it. The erase invalidates the iterator, which is why the function
            // returns at once.
            std::unique_ptr<Component> owned = std::move(*it);
            components_.erase(it);
            ++g_componentWrites;
            return;
        }
}

bool GameObject::SendMessage(std::string_view method, const Value& arg) {
    bool any = false;
    Ref<GameObject> guard(this);
    // The guard is tested before components_ is read, because a called method may destroy this
    // object. The index and the fresh size cope with a list that grows during the loop; components
    // added at its end are called as well.
    for (size_t i = 0; guard && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (const MethodInfo* m = c->type().FindMethod(method)) {
            any = true;
            m->invoke(c, arg);
        }
    }
    return any;
}

namespace {
// Visits live active objects in the runtime's list order until pred returns true. pred must not
// create or destroy objects, since the list is being iterated.
template <class Pred>
void ForEachActive(Pred pred) {
    Runtime& rt = Runtime::Current();
    for (const auto& go : rt.allObjects())
        if (!go->isTemplate() && go->activeInHierarchy())
            if (pred(go.get())) return;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    // A path ("Canvas/Button") starts at a root object.
    if (name.find('/') != std::string_view::npos) {
        // Splits at the first slash: "Canvas/Panel/Button" gives "Canvas" and "Panel/Button". A
        // root that matches the first part but lacks an active object at the rest does not end the
        // search, so another root of the same name can still match.
        std::string_view first = name.substr(0, name.find('/'));
        std::string_view rest = name.substr(name.find('/') + 1);
        GameObject* found = nullptr;
        ForEachActive([&](GameObject* go) {
            if (go->transform()->parent() || go->name() != first) return false;
            if (Transform* t = go->transform()->Find(rest); t && t->gameObject()->activeInHierarchy()) {
                found = t->gameObject();
                return true;
            }
            return false;
        });
        return found;
    }
    GameObject* found = nullptr;
    ForEachActive([&](GameObject* go) {
        if (go->name() != name) return false;
        found = go;
        return true;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachActive([&](GameObject* go) {
        if (!go->CompareTag(tag)) return false;
        found = go;
        return true;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    ForEachActive([&](GameObject* go) {
        if (go->CompareTag(tag)) out.push_back(go);
        return false;
    });
    return out;
}

}  // namespace vorn
