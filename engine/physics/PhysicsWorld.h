// PhysicsWorld: the per-runtime simulation (one Bullet world), made on first use through
// Runtime::Current().Module<PhysicsWorld>(). Game code uses Physics, colliders, bodies and
// controllers; this class is their back end.
#pragma once

#include <memory>

namespace vorn {

namespace physics_detail {
class World;
}

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Current();
    static PhysicsWorld* TryCurrent();  // null when no runtime or no world yet
    physics_detail::World& impl() { return *impl_; }

    // Number of steps run so far (tests, tools).
    long stepCount() const;
    // Collider and body records the transform syncs have looked at so far (tests: a sync
    // visits only what changed).
    long syncVisits() const;
    // Colliders (character controllers included) and rigid bodies in the world (the inspector).
    int colliderCount() const;
    int rigidbodyCount() const;

private:
    std::unique_ptr<physics_detail::World> impl_;
};

}  // namespace vorn
