// Object: the base of everything the engine can destroy (game objects, components, assets).
// A destroyed object reads as null through every Ref<T> that points at it, which the game
// relies on everywhere ("a destroyed object equals null").
//   Ref<Enemy> target = enemy;      // weak handle
//   Object::Destroy(enemy->gameObject());
//   ... next frame: target == nullptr
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace vorn {

class Object;

// Shared between an object and every Ref to it; outlives the object while Refs remain.
// Single-threaded: plain counters.
struct ObjectHandle {
    Object* ptr = nullptr;
    uint32_t refs = 0;
};

namespace detail {
inline void Retain(ObjectHandle* h) {
    if (h) ++h->refs;
}
inline void Release(ObjectHandle* h) {
    if (h && --h->refs == 0) delete h;
}
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return id_; }
    // Objects created so far (ids are handed out in order): a change marks a frame that made one.
    static long CreatedCount();
    ObjectHandle* handle() const { return handle_; }

    // Deferred to the end of the frame (or after `delay` seconds of game time).
    static void Destroy(Object* obj, float delay = 0.0f);
    static void DestroyImmediate(Object* obj);
    // True between Destroy() and the actual destruction.
    bool IsDestroyRequested() const { return destroyRequested_; }

protected:
    friend class Runtime;
    bool destroyRequested_ = false;

private:
    int id_;  // before the handle: the header stays short (see Component)
    ObjectHandle* handle_;
};

// Weak handle: reads as null once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : nullptr) { detail::Retain(h_); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}
    Ref(const Ref& o) : h_(o.h_) { detail::Retain(h_); }
    Ref(Ref&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    ~Ref() { detail::Release(h_); }
    Ref& operator=(const Ref& o) {
        Ref tmp(o);
        std::swap(h_, tmp.h_);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        std::swap(h_, o.h_);
        return *this;
    }
    Ref& operator=(T* p) { return *this = Ref(p); }
    Ref& operator=(std::nullptr_t) { return *this = Ref(); }

    T* get() const { return h_ && h_->ptr ? static_cast<T*>(h_->ptr) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    ObjectHandle* h_ = nullptr;
};

// Static downcast of a Ref through dynamic_cast of its live target (null when not a U).
template <class U, class T>
U* RefCast(const Ref<T>& r) {
    return dynamic_cast<U*>(r.get());
}

}  // namespace vorn
