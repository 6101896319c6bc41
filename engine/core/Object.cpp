/*
 * Gives each object an id and a shared handle, and forwards destruction requests to the current
 * Runtime; without one, they do nothing.
 */
#include "engine/core/Object.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace vorn {
namespace {
int g_nextId = 1;
}

Object::Object() : id_(g_nextId++), handle_(new ObjectHandle{this, 1}) {}

long Object::CreatedCount() { return g_nextId - 1; }

Object::~Object() {
    // Cleared before the release, since remaining Refs still read this handle.
    handle_->ptr = nullptr;
    detail::Release(handle_);
}

void Object::Destroy(Object* obj, float delay) {
    if (!obj) return;
    if (Runtime* rt = Runtime::TryCurrent()) rt->RequestDestroy(obj, delay);
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj) return;
    if (Runtime* rt = Runtime::TryCurrent()) rt->DestroyNow(obj);
}

}  // namespace vorn
