/*
 * Forwards transform, name and tag queries to the owning GameObject, which must be set because no
 * call here checks for null.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace vorn {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

}  // namespace vorn
