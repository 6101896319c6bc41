// Scene: a named set of root objects. The persistent scene holds what DontDestroyOnLoad kept.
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
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class Runtime;
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    std::string name_;
    int handle_ = 0;
    bool loaded_ = false;
    bool persistent_ = false;
    std::vector<GameObject*> roots_;
};

}  // namespace vorn
