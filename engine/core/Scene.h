// Scene: a named set of root objects. The persistent scene holds what KeepAcrossLoads kept.
#pragma once

#include <string>
#include <vector>

namespace vorn {

class GameObject;

class Scene {
public:
    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    bool isPersistent() const { return persistent_; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return Roots(); }
    int rootCount() const { return static_cast<int>(roots_.size() - holes_); }

private:
    // Roots leave a hole that is packed away on the next read (or once half are holes), so
    // tearing a scene down root by root is not quadratic. Every read goes through Roots().
    std::vector<GameObject*>& Roots() const;
    void RemoveRoot(GameObject* go);
    void AddRoot(GameObject* go) { roots_.push_back(go); }

    friend class Runtime;
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    std::string name_;
    int handle_ = 0;
    bool loaded_ = false;
    bool persistent_ = false;
    mutable std::vector<GameObject*> roots_;
    mutable size_t holes_ = 0;
    mutable size_t hint_ = 0;  // where the last removal was: teardown goes in order
};

}  // namespace vorn
