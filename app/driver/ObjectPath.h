// Object paths of the automation driver: "/"-joined object names from a root of a loaded scene,
// of the persistent scene or of the UI root, "*" standing for any one name.
//   FindObject("UI ROOT/GamePlayPanel/Jump");   FindObject("Map/CheckPoints/*");
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class GameObject;
class Component;

// Every object the path names, active ones first, each root scene in load order.
std::vector<GameObject*> FindObjects(std::string_view path);
// The first of them, or null.
GameObject* FindObject(std::string_view path);
// "Root/Child/Leaf" of an object.
std::string PathOf(const GameObject* go);
// The first component of `go` of that registered type name, or null.
Component* FindComponentByType(GameObject* go, std::string_view type);
// Registered type names of the components of `go`.
std::vector<std::string> ComponentNames(const GameObject* go);

}  // namespace vorn
