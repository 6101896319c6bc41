// Collide-and-slide for CharacterController: step up, slide along what is hit, step down.
// Every pass is a capsule sweep, so no speed tunnels through a wall or a floor.
#include <algorithm>
#include <cmath>

#include "engine/core/ComponentCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/detail/World.h"

namespace vorn::physics_detail {
namespace {

// Colliders on the controller's object or its children (carried items) never block it.
bool OwnPart(const Collider* c, const GameObject* owner) {
    return c->gameObject() == owner || c->transform()->IsChildOf(owner->transform());
}

// Closest blocking hit of a controller sweep: no triggers, not itself, not its own parts.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    const GameObject* owner;
    btVector3 dir;
    int childIndex = -1;

    SweepCallback(const btCollisionObject* s, const GameObject* o, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self(s), owner(o), dir((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == self || !obj->hasContactResponse()) return false;
        if (auto* e = static_cast<const Entry*>(obj->getUserPointer()))
            if (e->collider && e->collider->collider && OwnPart(e->collider->collider, owner)) return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we are moving away from, or along (the floor under a walk that starts
        // touching it), do not block.
        if (n.dot(dir) > -1e-4f) return 1;
        const btScalar f = ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return f;
    }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    const GameObject* owner;
    btVector3 push{0, 0, 0};
    btScalar deepest = 0;
    PenetrationCallback(const btCollisionObject* s, const GameObject* o) : self(s), owner(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == self || !obj->hasContactResponse()) return false;
        if (auto* e = static_cast<const Entry*>(obj->getUserPointer()))
            if (e->collider && e->collider->collider && OwnPart(e->collider->collider, owner)) return false;
        return ContactResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const btScalar d = cp.getDistance();
        if (d < deepest) {
            deepest = d;
            // Normal on B points from B to A.
            push = (w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -d;
        }
        return 0;
    }
};

struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    GroundRay(const btCollisionObject* s, const btVector3& a, const btVector3& b)
        : ClosestRayResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == self || !obj->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
};

}  // namespace

int World::Move(CharacterController* cc, const Vector3& motion) {
    if (!Finite(motion)) {
        Log::Error("CharacterController.Move on " + cc->gameObject()->name() +
                   ": motion is not a finite vector; ignored");
        return cc->collisionFlags();
    }
    Sync();
    ColliderRec* rec = cc->rec();
    if (!rec || !rec->object) return CollisionFlags::None;
    btCollisionObject* obj = rec->object.get();
    auto* shape = static_cast<btConvexShape*>(rec->shape.get());
    const GameObject* owner = cc->gameObject();
    const int group = static_cast<int>(1u << rec->layer);
    const int mask = MaskOf(rec->layer);
    const float skin = std::max(cc->skinWidth(), 0.001f);
    const float cosLimit = std::cos(cc->slopeLimit() * Mathf::Deg2Rad);
    const float dt = Time::deltaTime();
    const bool wasGrounded = cc->isGrounded();

    if (motion.sqrMagnitude() < cc->minMoveDistance() * cc->minMoveDistance()) {
        cc->SetMoveResult(cc->collisionFlags(), Vector3::zero);
        return cc->collisionFlags();
    }

    btTransform xf = obj->getWorldTransform();
    btVector3 pos = xf.getOrigin();
    const btVector3 start = pos;
    auto place = [&](const btVector3& p) {
        xf.setOrigin(p);
        obj->setWorldTransform(xf);
    };

    // Out of anything we were pushed into (a platform, a door closing on us).
    for (int i = 0; i < 4; ++i) {
        PenetrationCallback pc(obj, owner);
        pc.m_collisionFilterGroup = group;
        pc.m_collisionFilterMask = mask;
        world_->contactTest(obj, pc);
        if (pc.deepest >= -1e-4f) break;
        pos += pc.push;
        place(pos);
        world_->updateSingleAabb(obj);
    }

    // Reused between moves (a steady walk allocates nothing); a Move from inside a hit
    // handler finds the buffers taken and makes its own.
    struct Scratch {
        MoveScratch& slot;
        MoveScratch mine;
        explicit Scratch(MoveScratch& s) : slot(s), mine(std::move(s)) {}
        ~Scratch() { slot = std::move(mine); }
    } scratch(moveScratch_);
    auto& hits = scratch.mine.hits;
    hits.clear();
    auto sweep = [&](const btVector3& from, const btVector3& delta) {
        MoveHit h;
        const btScalar len = delta.length();
        if (len < 1e-7f) return h;
        const btVector3 dir = delta / len;
        const btVector3 to = from + dir * (len + skin);
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(from);
        b.setOrigin(to);
        SweepCallback cb(obj, owner, from, to);
        cb.m_collisionFilterGroup = group;
        cb.m_collisionFilterMask = mask;
        world_->convexSweepTest(shape, a, b, cb, 0);
        if (!cb.hasHit()) return h;
        h.hit = true;
        const btScalar travel = cb.m_closestHitFraction * (len + skin);
        h.dist = std::clamp<btScalar>(travel - skin, 0, len);
        h.normal = cb.m_hitNormalWorld.fuzzyZero() ? -dir : cb.m_hitNormalWorld.normalized();
        h.point = cb.m_hitPointWorld;
        h.obj = cb.m_hitCollisionObject;
        h.child = cb.childIndex;
        return h;
    };
    // Straight along `delta`; returns the hit that stopped it, if any.
    auto moveBy = [&](btVector3& p, const btVector3& delta) {
        MoveHit h = sweep(p, delta);
        const btScalar len = delta.length();
        p += h.hit ? delta / len * h.dist : delta;
        if (h.hit) hits.push_back(h);
        return h;
    };

    int flags = CollisionFlags::None;
    const btVector3 horiz(motion.x, 0, motion.z);
    const float up = std::max(motion.y, 0.0f);
    const float down = std::max(-motion.y, 0.0f);
    const bool moving = horiz.length2() > 1e-12f;

    auto slide = [&](btVector3& p, btVector3 rem) {
        const btVector3 wanted = rem;
        for (int iter = 0; iter < 4 && rem.length2() > 1e-12f; ++iter) {
            MoveHit h = moveBy(p, rem);
            if (!h.hit) break;
            btVector3 n = h.normal;
            if (n.y() < cosLimit) {
                // Too steep to climb: acts as a wall.
                flags |= n.y() < -0.1f ? CollisionFlags::Above : CollisionFlags::Sides;
                n.setY(0);
                if (n.length2() < 1e-8f) break;
                n.normalize();
            }
            const btScalar left = rem.length() - h.dist;
            if (left <= 1e-6f) break;
            rem = rem.normalized() * left;
            rem -= n * rem.dot(n);
            rem.setY(0);
            // Never turn back against the requested direction (corners).
            if (rem.dot(wanted) <= 0) break;
        }
    };

    auto groundCheck = [&](const MoveHit& h, const btVector3& p) {
        if (h.normal.y() >= cosLimit) return true;
        const float halfH = static_cast<btCapsuleShape*>(rec->shape.get())->getHalfHeight() +
                            static_cast<btCapsuleShape*>(rec->shape.get())->getRadius();
        // On a ledge the round bottom sees a tilted edge. Just past the edge may be a step's
        // tread: ground if it is no higher above the feet we started from than a step.
        btVector3 out = h.point - p;
        out.setY(0);
        if (out.length2() > 1e-8f) {
            const btVector3 from = h.point + out.normalized() * 0.02f + btVector3(0, skin + 0.05f, 0);
            GroundRay edge(obj, from, from - btVector3(0, 2 * (skin + 0.05f), 0));
            edge.m_collisionFilterGroup = group;
            edge.m_collisionFilterMask = mask;
            world_->rayTest(edge.m_rayFromWorld, edge.m_rayToWorld, edge);
            const float rise = edge.m_hitPointWorld.y() - (pos.y() - halfH);
            if (edge.hasHit() && edge.m_hitNormalWorld.y() >= cosLimit && rise <= cc->stepOffset() + skin)
                return true;
        }
        // Else ask straight down below the middle.
        GroundRay ray(obj, p, p - btVector3(0, halfH + 2 * skin + 0.05f, 0));
        ray.m_collisionFilterGroup = group;
        ray.m_collisionFilterMask = mask;
        world_->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        return ray.hasHit() && ray.m_hitNormalWorld.y() >= cosLimit;
    };

    // Feet resting on a floor with no push down (a spawn, a walk with no vertical motion) still
    // stand there: the step lift must carry them over the seam where two floor boxes meet, whose
    // edge is level with the feet.
    bool standing = wasGrounded;
    if (!standing && moving && up <= 0) {
        const MoveHit h = sweep(pos, btVector3(0, -skin, 0));
        standing = h.hit && groundCheck(h, pos);
    }

    auto run = [&](bool allowStep) {
        flags = CollisionFlags::None;
        hits.clear();
        btVector3 p = pos;
        // 1. Up: the requested rise plus the step lift.
        const float lift = allowStep && moving && standing ? cc->stepOffset() : 0.0f;
        float lifted = 0;
        if (up + lift > 0) {
            MoveHit h = moveBy(p, btVector3(0, up + lift, 0));
            const float got = h.hit ? h.dist : up + lift;
            if (h.hit && got < up) flags |= CollisionFlags::Above;
            lifted = std::max(got - up, 0.0f);
        }
        // 2. Across.
        if (moving) slide(p, horiz);
        // 3. Down: undo the lift, then the requested fall.
        bool steepLanding = false;
        const float fall = lifted + down;
        if (fall > 0) {
            MoveHit h = moveBy(p, btVector3(0, -fall, 0));
            if (h.hit) {
                if (groundCheck(h, p))
                    flags |= CollisionFlags::Below;
                else
                    steepLanding = lifted > 0;
            }
        }
        return std::make_pair(p, steepLanding);
    };

    auto [end, steep] = run(true);
    if (steep) end = run(false).first;  // a step may not put us onto a slope we cannot climb

    place(end);
    world_->updateSingleAabb(obj);
    const btVector3 moved = end - start;
    Transform* tr = cc->transform();
    const bool wasQueued = rec->watch.pending;
    tr->SetPosition(tr->position() + FromBt(moved));
    tr->position();  // clean, so that a parent's next move bumps the version again
    rec->tfVersion = tr->version();
    // Our own write is mirrored already: when it queued us last and alone (nothing below us
    // was queued after us), the next sync has nothing to do for it.
    if (!wasQueued && !movedColliders_.empty() && movedColliders_.back() == &rec->watch) {
        movedColliders_.pop_back();
        rec->watch.pending = false;
    }
    cc->SetMoveResult(flags, dt > 0 ? FromBt(moved) / dt : Vector3::zero);

    if (!hits.empty()) {
        Ref<CharacterController> self(cc);
        const Vector3 dir = motion.normalized();
        const float len = motion.magnitude();
        auto& out = scratch.mine.out;
        out.clear();
        for (const MoveHit& h : hits) {
            Collider* c = ColliderOf(h.obj, h.child);
            if (!c) continue;
            ControllerColliderHit e;
            e.controller = cc;
            e.collider = c;
            e.gameObject = c->gameObject();
            e.transform = c->transform();
            e.rigidbody = c->attachedRigidbody();
            e.point = FromBt(h.point);
            e.normal = FromBt(h.normal);
            e.moveDirection = dir;
            e.moveLength = len;
            out.push_back(e);
        }
        GameObject* go = cc->gameObject();
        auto& targets = scratch.mine.targets;
        targets.clear();
        for (const auto& comp : go->components())
            if (auto* mb = detail::ComponentAs<Script>(comp.get())) targets.emplace_back(mb);
        auto& alive = scratch.mine.alive;
        alive.clear();
        for (const auto& e : out) alive.emplace_back(e.collider);
        for (size_t k = 0; k < out.size(); ++k) {
            const auto& e = out[k];
            for (auto& t : targets) {
                if (!self || !go->activeInHierarchy()) return flags;
                if (!alive[k] || !alive[k]->rec()) break;  // an earlier handler removed it
                if (Script* mb = t.get()) {
                    try {
                        mb->OnControllerColliderHit(e);
                    } catch (const std::exception& ex) {
                        Log::Error(std::string("OnControllerColliderHit failed: ") + ex.what());
                    }
                }
            }
        }
    }
    return flags;
}

}  // namespace vorn::physics_detail
