/*
 * Answers spatial questions about the physics world (rays, sphere sweeps, sphere overlaps),
 * gathers still geometry as triangles for navigation, and loads the layer names and masks these
 * use. Physics calls reach the runtime's World through Current(); its ray, sweep and overlap
 * methods run Sync() first, reject unusable input, then walk Bullet's broadphase with a callback
 * that filters by layer and trigger state. Bullet objects are turned back into Collider pointers
 * by ColliderOf, which also takes a child index because one object can carry several colliders.
 * Layer names must be loaded before masks or ignore pairs that refer to them by name can be
 * resolved.
 */
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/ShapeOverlap.h"
#include "engine/physics/detail/World.h"

namespace vorn {
namespace physics_detail {
void SetContentIgnores(std::vector<std::pair<int, int>> pairs);

namespace {
// Far enough for any course while keeping float hit fractions precise.
constexpr float kMaxQueryDistance = 10000.0f;

// The cast is unchecked, so a non-null user pointer on any object in the world must point to an
// Entry. Objects with a null pointer have no record and QueryWants passes over them.
const Entry* EntryOf(const btCollisionObject* o) {
    return o ? static_cast<const Entry*>(o->getUserPointer()) : nullptr;
}

// Queries filter by mask only (the collision matrix is for contacts) and maybe skip triggers.
bool QueryWants(const btBroadphaseProxy* proxy, int mask, bool triggers) {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!EntryOf(obj)) return false;
    // An object without contact response is what counts as a trigger here.
    if (!triggers && !obj->hasContactResponse()) return false;
    // The proxy's own filter mask is left out on purpose: two layers that ignore each other's
    // contacts can still be found by a query. A proxy in group 256 (layer 8) passes a mask of 264,
    // since 256 & 264 is 256.
    return (proxy->m_collisionFilterGroup & mask) != 0;
}

// Collects raw hits without judging them. RayAll later maps them to colliders, drops those that
// contain the origin and keeps the nearest hit of each collider, so one object may appear here
// many times.
struct AllRays : btCollisionWorld::RayResultCallback {
    struct Raw {
        const btCollisionObject* obj;
        // Child or triangle index within the object, -1 when Bullet gives no shape info;
        // ColliderOf needs it to choose among the colliders of one object.
        int child;
        btScalar fraction;
        btVector3 normal;
    };
    int mask;
    bool triggers;
    std::vector<Raw> hits;
    AllRays(int m, bool t) : mask(m), triggers(t) {
        // Triangles struck from behind are ignored, so a ray passes out through the back of a mesh
        // surface. ClosestRay sets the same flag so both kinds of raycast agree.
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryWants(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // The normal may arrive in the object's local space; only the rotation is applied, as a
        // direction has no position.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hits.push_back({r.m_collisionObject, child, r.m_hitFraction, n});
        m_collisionObject = r.m_collisionObject;
        // The closest fraction is never lowered here and stays at its starting 1, so hits beyond
        // this one are still delivered. Returning r.m_hitFraction would cut the ray short and lose
        // them.
        return m_closestHitFraction;  // keep looking
    }
};

// The nearest hit only: each accepted hit shortens the ray, so Bullet prunes what lies beyond.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    // Needed to turn a Bullet object into its collider during the walk, because the decision to
    // accept a hit depends on the collider.
    World* w;
    Vector3 origin;
    int mask;
    bool triggers;
    Collider* collider = nullptr;
    btVector3 normal{0, 1, 0};
    ClosestRay(World* world, const Vector3& o, int m, bool t) : w(world), origin(o), mask(m), triggers(t) {
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryWants(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Hits can arrive in any order of distance, so one that is no nearer than the best so far
        // is dropped before the costlier collider lookup and containment test.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = w->ColliderOf(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        // A ray starting inside a collider does not see it; outside the object's bounds it
        // cannot be inside, and the exact test is skipped.
        const btBroadphaseProxy* bp = r.m_collisionObject->getBroadphaseHandle();
        const bool mayContain = !bp || TestPointAgainstAabb2(bp->m_aabbMin, bp->m_aabbMax, ToBt(origin));
        // The rejection comes before the fraction is shortened. Otherwise a collider around the
        // origin would hide everything behind it, although it is not itself reported.
        if (mayContain && c->ContainsPoint(origin)) return m_closestHitFraction;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Bullet's walk of the broadphase for one ray, with boxes and spheres (nearly every collider of
// a course) hit exactly by a slab or a quadratic instead of Bullet's iterative convex cast; other
// shapes go through Bullet's own single-object test. Hits reach `cb` as Bullet's would.
struct RayWalk : btBroadphaseRayCallback {
    btCollisionWorld::RayResultCallback& cb;
    btVector3 from, to;
    btTransform fromT, toT;
    RayWalk(const btVector3& a, const btVector3& b, btCollisionWorld::RayResultCallback& c)
        : cb(c), from(a), to(b) {
        fromT.setIdentity();
        fromT.setOrigin(a);
        toT.setIdentity();
        toT.setOrigin(b);
        const btVector3 dir = (b - a).normalized();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse in place of a division by zero. Bullet's ray
            // against bounds test reads these inverses, and m_signs picks which corner of the
            // bounds the ray meets first on each axis.
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // With a unit direction this is the ray's length, so a ray from x = -5 to x = 5 gives 10.
        // Bullet skips bounds that begin beyond it.
        m_lambda_max = dir.dot(b - a);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // A hit at fraction 0 cannot be beaten, so nothing further needs testing.
        if (cb.m_closestHitFraction == 0) return false;
        if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = obj->getCollisionShape();
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                Box(obj, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                Sphere(obj, static_cast<const btSphereShape*>(shape)->getRadius());
                break;
            default:
                // Meshes, compounds, capsules and hulls end up here, and Bullet calls `cb` itself,
                // with shape info where a child or triangle was hit.
                btCollisionWorld::rayTestSingle(fromT, toT, obj, shape, obj->getWorldTransform(), cb);
        }
        return true;
    }
    // Passes no shape info, so the callback sees child -1: right for a lone box or sphere, which
    // has no children. The normal must already be in world space, as the `true` says.
    void Report(const btCollisionObject* obj, const btVector3& normal, btScalar fraction) {
        btCollisionWorld::LocalRayResult r(obj, nullptr, normal, fraction);
        cb.addSingleResult(r, true);
    }
    // A ray that starts inside (or on) the box does not see it, as Bullet's cast does not.
    void Box(const btCollisionObject* obj, const btVector3& h) {
        // Working in the box's local space makes its faces axis aligned. Fractions along the ray
        // are the same in both spaces, so `enter` needs no conversion; only the normal is rotated
        // back.
        const btTransform& t = obj->getWorldTransform();
        const btVector3 a = t.invXform(from), d = t.invXform(to) - a;
        // The ray is inside the box between the latest entry and the earliest exit over the three
        // slabs. With half extent 1 and a ray from x = -5 to 5, a is -5 and d is 10, so t0 = 0.4
        // and t1 = 0.6: it enters at 0.4 through the -x face.
        btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            // Nearly parallel to this pair of faces: dividing would blow up. Outside the slab the
            // ray can never enter the box; inside it, this axis sets no limit.
            if (std::fabs(d[i]) < btScalar(1e-12)) {
                if (a[i] < -h[i] || a[i] > h[i]) return;
                continue;
            }
            const btScalar inv = 1 / d[i];
            btScalar t0 = (-h[i] - a[i]) * inv, t1 = (h[i] - a[i]) * inv;
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) {
                enter = t0;
                // Remembers which axis was entered last, since that is the face actually struck
                // and gives the normal.
                axis = i;
            }
            exit = std::min(exit, t1);
            if (enter > exit) return;
        }
        // An entry at or below 0 means the ray starts inside or on the box, or the box lies behind
        // it. The last test also drops boxes past the ray's end, as the closest fraction starts at
        // 1.
        if (axis < 0 || enter <= 0 || enter >= cb.m_closestHitFraction) return;
        btVector3 n(0, 0, 0);
        n[axis] = d[axis] > 0 ? -1 : 1;
        Report(obj, t.getBasis() * n, enter);
    }
    void Sphere(const btCollisionObject* obj, btScalar radius) {
        // Solves |m + d * f| = radius for the smaller f. With radius 1 at the origin and a ray
        // from x = -5 to 5: c = 24, dd = 100, b = -50, disc = 2500 - 2400 = 100, so f = (50 - 10)
        // / 100 = 0.4, the point x = -1.
        const btVector3 m = from - obj->getWorldTransform().getOrigin(), d = to - from;
        const btScalar c = m.length2() - radius * radius;
        if (c <= 0) return;  // starts inside
        const btScalar dd = d.length2(), b = m.dot(d);
        if (b >= 0 || dd <= 0) return;  // heading away
        const btScalar disc = b * b - dd * c;
        // A negative discriminant means the ray's line misses the sphere, and it must be caught
        // before the square root.
        if (disc < 0) return;
        const btScalar f = (-b - std::sqrt(disc)) / dd;
        if (f <= 0 || f >= cb.m_closestHitFraction) return;
        Report(obj, (m + d * f).normalized(), f);
    }
};

// Keeps the nearest sweep hit through Bullet's own closest-hit callback and adds the child index,
// which SphereSweep needs to find the collider.
struct SphereSweepCb : btCollisionWorld::ClosestConvexResultCallback {
    int mask;
    bool triggers;
    int child = -1;
    SphereSweepCb(const btVector3& a, const btVector3& b, int m, bool t)
        : ClosestConvexResultCallback(a, b), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryWants(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Leaves the stored hit and closest fraction as they are, so a collider the sphere already
        // touches does not hide one further along the path.
        if (r.m_hitFraction <= 0) return 1;  // overlapping at the start: not reported
        const btScalar f = ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        // Copied now because the shape info may live on the caller's stack, as it does in
        // SphereWalk::process, and is gone once this returns.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return f;
    }
};

// Bullet's walk of the broadphase for a sphere sweep, with spheres, boxes, capsules and compounds
// of them swept exactly (ShapeOverlap.h) instead of Bullet's iterative convex cast; other shapes
// go through Bullet's single-object sweep. Hits reach `cb` as Bullet's would.
struct SphereWalk : btBroadphaseRayCallback {
    SphereSweepCb& cb;
    const btSphereShape& sphere;
    btTransform fromT, toT;
    SphereWalk(const btTransform& a, const btTransform& b, const btSphereShape& s, SphereSweepCb& c)
        : cb(c), sphere(s), fromT(a), toT(b) {
        const btVector3 run = b.getOrigin() - a.getOrigin();
        // Normalising a run of almost no length would divide by about zero, so such a run gets a
        // zero direction and a zero m_lambda_max instead.
        const btVector3 dir = run.fuzzyZero() ? btVector3(0, 0, 0) : run.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(run);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == 0) return false;
        if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = obj->getCollisionShape();
        // Shapes SweepSphere cannot answer take Bullet's sweep, which reports to `cb` directly.
        if (!SweepAnswered(shape)) {
            btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, obj, shape, obj->getWorldTransform(), cb, 0);
            return true;
        }
        SweepHit h;
        // The current closest fraction is passed as the limit, so only a hit nearer than the best
        // so far should come back.
        if (SweepSphere(sphere.getRadius(), fromT.getOrigin(), toT.getOrigin(), shape, obj->getWorldTransform(),
                        cb.m_closestHitFraction, h)) {
            btCollisionWorld::LocalShapeInfo info;
            // Mirrors how Bullet labels a compound's child: shape part -1, with the child's number
            // in the triangle index. A negative child sends no info at all, and the callback then
            // records -1.
            info.m_shapePart = -1;
            info.m_triangleIndex = h.child;
            btCollisionWorld::LocalConvexResult r(obj, h.child >= 0 ? &info : nullptr, h.normal, h.point, h.fraction);
            cb.addSingleResult(r, true);
        }
        return true;
    }
};

// Adds the colliders touching the probe to `found`. SphereProbe also uses it as shared state,
// reading its filters and pushing into the same list, so exact tests and Bullet's contact tests
// cannot list a collider twice.
struct OverlapCb : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    int mask;
    bool triggers;
    bool firstOnly;
    World* w;
    std::vector<Collider*>& found;
    OverlapCb(const btCollisionObject* p, int m, bool t, bool f, World* world, std::vector<Collider*>& out)
        : probe(p), mask(m), triggers(t), firstOnly(f), w(world), found(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (firstOnly && !found.empty()) return false;
        return QueryWants(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance means the shapes are near but still apart; zero, just touching,
        // counts as an overlap.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the pair in either order, so the probe is looked up by address to know
        // which side, and which child index, belongs to the other object.
        const bool probeIs0 = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = w->ColliderOf(other, probeIs0 ? index1 : index0);
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

// The broadphase's candidates for a sphere, each tested exactly (ShapeOverlap.h); shapes not
// answered there (meshes) go through Bullet's contact test of that one pair.
struct SphereProbe : btBroadphaseAabbCallback {
    btCollisionWorld& world;
    btCollisionObject& probe;
    OverlapCb& cb;
    bool process(const btBroadphaseProxy* proxy) override {
        // Once something is found, a firstOnly query needs only a yes, so later candidates are
        // passed over cheaply. A single object can still add several colliders before this takes
        // effect.
        if (cb.firstOnly && !cb.found.empty()) return false;
        if (!QueryWants(proxy, cb.mask, cb.triggers)) return true;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        constexpr int kCap = 16;
        int touch[2 * kCap];
        const int n = ChildOverlaps(probe.getCollisionShape(), probe.getWorldTransform(), obj->getCollisionShape(),
                                    obj->getWorldTransform(), true, touch, kCap);
        // A negative count means the shape pair is not answered exactly. A count equal to kCap
        // means the buffer is full and more children may touch, so Bullet's test is run to avoid
        // missing any.
        if (n < 0 || n == kCap) {
            world.contactPairTest(&probe, obj, cb);
            return true;
        }
        for (int k = 0; k < n; ++k) {
            // `touch` holds index pairs: the probe's child, then the other object's. For k = 1 the
            // other object's child is therefore touch[3].
            Collider* c = cb.w->ColliderOf(obj, touch[2 * k + 1]);
            if (c && std::find(cb.found.begin(), cb.found.end(), c) == cb.found.end()) cb.found.push_back(c);
        }
        return true;
    }
    SphereProbe(btCollisionWorld& wd, btCollisionObject& p, OverlapCb& c) : world(wd), probe(p), cb(c) {}
};

}  // namespace

// Returns at most one hit per collider, nearest first, or an empty list for bad input. Unlike
// RayClosest it uses Bullet's full ray test, because every hit is wanted and not just the first.
std::vector<World::RayHitRaw> World::RayAll(const Vector3& origin, const Vector3& dirIn, float maxDistance,
                                            int mask, bool triggers) {
    Sync();
    std::vector<RayHitRaw> out;
    const Vector3 dir = dirIn.normalized();
    // A normalised direction has squared length 1, so less than 0.5 means there was no usable
    // direction. Writing !(maxDistance > 0) also rejects NaN, which maxDistance <= 0 would let
    // through.
    if (!Finite(origin) || !Finite(dir) || dir.sqrMagnitude() < 0.5f || !(maxDistance > 0)) return out;
    // An infinite distance is allowed and becomes kMaxQueryDistance. Hit distances are fractions
    // of this clamped length: 0.25 of a 40 unit ray is 10.
    const float len = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    AllRays cb(mask, triggers);
    world_->rayTest(from, to, cb);
    for (const auto& h : cb.hits) {
        Collider* c = ColliderOf(h.obj, h.child);
        if (!c) continue;
        if (c->ContainsPoint(origin)) continue;  // a ray starting inside does not see that collider
        const float d = h.fraction * len;
        // A ray can cross several triangles of one mesh. If it meets the same collider at 7 and
        // then at 3, the entry is replaced by the one at 3, with its own point and normal.
        auto it = std::find_if(out.begin(), out.end(), [c](const RayHitRaw& r) { return r.collider == c; });
        if (it != out.end()) {
            if (d < it->distance) *it = {c, d, origin + dir * d, FromBt(h.normal).normalized()};
            continue;
        }
        out.push_back({c, d, origin + dir * d, FromBt(h.normal).normalized()});
    }
    std::sort(out.begin(), out.end(),
              [](const RayHitRaw& a, const RayHitRaw& b) { return a.distance < b.distance; });
    return out;
}

// `hit` is written only on success, so a caller's value survives a miss. Containment and collider
// lookup are settled inside ClosestRay, and what remains here is turning the fraction into a
// distance.
bool World::RayClosest(const Vector3& origin, const Vector3& dirIn, float maxDistance, int mask, bool triggers,
                       RayHitRaw& hit) {
    Sync();
    const Vector3 dir = dirIn.normalized();
    if (!Finite(origin) || !Finite(dir) || dir.sqrMagnitude() < 0.5f || !(maxDistance > 0)) return false;
    const float len = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    ClosestRay cb(this, origin, mask, triggers);
    RayWalk walk(from, to, cb);
    broadphase_->rayTest(from, to, walk);
    if (!cb.collider) return false;
    const float d = cb.m_closestHitFraction * len;
    hit = {cb.collider, d, origin + dir * d, FromBt(cb.normal).normalized()};
    return true;
}

// On success, hit.distance is how far the sphere's centre travels before contact, not the distance
// from the origin to hit.point. Colliders already overlapping at the start are not reported, and
// `hit` is left alone on failure.
bool World::SphereSweep(const Vector3& origin, float radius, const Vector3& dirIn, float maxDistance,
                        int mask, bool triggers, RaycastHit& hit) {
    Sync();
    const Vector3 dir = dirIn.normalized();
    if (!Finite(origin) || !Finite(dir) || dir.sqrMagnitude() < 0.5f || !(maxDistance > 0) || !(radius > 0) ||
        !std::isfinite(radius))
        return false;
    const float len = std::min(maxDistance, kMaxQueryDistance);
    btSphereShape sphere(radius);
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(ToBt(origin));
    b.setOrigin(ToBt(origin + dir * len));
    SphereSweepCb cb(a.getOrigin(), b.getOrigin(), mask, triggers);
    SphereWalk walk(a, b, sphere, cb);
    const btVector3 reach(radius, radius, radius);
    // The walk follows only the centre's line, so every bounding box is grown by the radius on all
    // sides. Without this, objects that the sphere grazes but its centre line misses would never
    // be tested.
    broadphase_->rayTest(a.getOrigin(), b.getOrigin(), walk, -reach, reach);
    if (!cb.hasHit()) return false;
    Collider* c = ColliderOf(cb.m_hitCollisionObject, cb.child);
    if (!c) return false;
    hit.collider = c;
    hit.distance = cb.m_closestHitFraction * len;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    return true;
}

void World::Overlap(const Vector3& pos, float radius, int mask, bool triggers, bool firstOnly,
                    std::vector<Collider*>& found) {
    // Cleared before the input check, so bad input gives an empty list and not the results of an
    // earlier call.
    found.clear();
    Sync();
    if (!Finite(pos) || !(radius >= 0) || !std::isfinite(radius)) return;
    // A radius of 0 is accepted and treated as a tiny sphere, close to a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world. It lives on the stack with its shape, and both must
    // outlive the walk below.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(pos));
    probe.setWorldTransform(t);
    OverlapCb cb(&probe, mask, triggers, firstOnly, this, found);
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = -1;
    btVector3 lo, hi;
    sphere.getAabb(t, lo, hi);
    SphereProbe walk(*world_, probe, cb);
    broadphase_->aabbTest(lo, hi, walk);
}

// Reuses a member list to avoid an allocation per call, so two calls on the same World must not
// run at once. The list is emptied afterwards so no collider pointers linger in it.
bool World::AnyOverlap(const Vector3& pos, float radius, int mask, bool triggers) {
    Overlap(pos, radius, mask, triggers, true, overlapScratch_);
    const bool any = !overlapScratch_.empty();
    overlapScratch_.clear();
    return any;
}

// ---- geometry for navigation ------------------------------------------------------------------

namespace {
void AddBox(const btTransform& t, const btVector3& h, std::vector<Vector3>& v, std::vector<int>& tris) {
    // Indices are offset by what the list already holds, as the helpers all append to shared
    // vertex and triangle lists.
    const int base = static_cast<int>(v.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the sign on x, y and z: corner 5 (binary 101) is (+x, -y, +z). The
        // quad table below depends on this numbering.
        const btVector3 c((i & 1) ? h.x() : -h.x(), (i & 2) ? h.y() : -h.y(), (i & 4) ? h.z() : -h.z());
        v.push_back(FromBt(t * c));
    }
    // Faces as quads of corner indices, each wound so Cross(b - a, c - a) points outwards.
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        const int a = base + q[0], b = base + q[1], c = base + q[2], d = base + q[3];
        tris.insert(tris.end(), {a, b, c, a, c, d});
    }
}

// A unit-sphere mesh stretched into a sphere or a capsule (`half` = half the straight part).
void AddRound(const btTransform& t, float rad, float half, int axis, std::vector<Vector3>& v,
              std::vector<int>& tris) {
    constexpr int kRings = 6, kSegs = 8;
    const int base = static_cast<int>(v.size());
    auto put = [&](float x, float y, float z) {
        // Local capsule along y, then turned to its axis.
        btVector3 p(x, y, z);
        // These are quarter turns and not plain swaps of coordinates; a swap would mirror the
        // shape and reverse its triangles.
        if (axis == 0) p = btVector3(y, -x, z);
        if (axis == 2) p = btVector3(x, -z, y);
        v.push_back(FromBt(t * p));
    };
    for (int r = 0; r <= kRings; ++r) {
        const float phi = Mathf::PI * r / kRings;  // 0 at the top
        // The upper rings are lifted by `half` and the lower ones dropped by it, which opens the
        // straight part between them. With radius 0.5 and half 1 the poles lie at y = 1.5 and
        // -1.5. A sphere passes half = 0.
        const float y = std::cos(phi) * rad + (r <= kRings / 2 ? half : -half);
        const float ring = std::sin(phi) * rad;
        for (int s = 0; s < kSegs; ++s) {
            const float th = 2 * Mathf::PI * s / kSegs;
            put(std::cos(th) * ring, y, std::sin(th) * ring);
        }
    }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegs; ++s) {
            // The modulo joins the last segment back to the first, so no seam column is stored. At
            // each pole the eight vertices coincide, which leaves some triangles there with no
            // area.
            const int a = base + r * kSegs + s, b = base + r * kSegs + (s + 1) % kSegs;
            const int c = a + kSegs, d = b + kSegs;
            tris.insert(tris.end(), {a, c, b, b, c, d});
        }
}
// The hull's triangles, turned to face away from its centre.
void AddHull(const btTransform& t, const btConvexHullShape* hullShape, std::vector<Vector3>& v,
             std::vector<int>& tris) {
    btShapeHull hull(hullShape);
    // A hull that cannot be built adds nothing; returning before any push keeps both lists
    // consistent.
    if (!hull.buildHull(0) || hull.numTriangles() == 0) return;
    const int base = static_cast<int>(v.size());
    btVector3 centre(0, 0, 0);
    for (int i = 0; i < hull.numVertices(); ++i) centre += hull.getVertexPointer()[i];
    centre /= static_cast<btScalar>(hull.numVertices());
    for (int i = 0; i < hull.numVertices(); ++i) v.push_back(FromBt(t * hull.getVertexPointer()[i]));
    const unsigned int* idx = hull.getIndexPointer();
    for (int k = 0; k < hull.numTriangles(); ++k) {
        const int a = static_cast<int>(idx[3 * k]), b = static_cast<int>(idx[3 * k + 1]),
                  c = static_cast<int>(idx[3 * k + 2]);
        const btVector3* p = hull.getVertexPointer();
        // The mean of the vertices lies inside a convex hull, so a normal pointing away from it is
        // outward. When the dot product is negative, b and c are swapped to turn the triangle
        // round.
        const bool out = (p[b] - p[a]).cross(p[c] - p[a]).dot(p[a] - centre) >= 0;
        tris.insert(tris.end(), {base + a, base + (out ? b : c), base + (out ? c : b)});
    }
}
}  // namespace

// Appends to both lists without clearing them, so results from several calls can be joined. It
// takes live, non-trigger colliders on the masked layers that are static or on kinematic bodies;
// dynamic bodies and character controllers are left out because they move about.
void World::Collect(int mask, std::vector<Vector3>& verts, std::vector<int>& tris) {
    Sync();
    for (auto& rp : colliders_) {
        ColliderRec& r = *rp;
        Collider* c = r.collider;
        if (!c || r.trigger || !c->isLive() || !LayerMask::Contains(mask, r.layer)) continue;
        if (r.entry.kind == Entry::Kind::Controller) continue;
        if (r.body && !r.body->kinematic) continue;
        btTransform t;
        // A collider with its own Bullet object has its world transform there. One that is part of
        // a body is placed by the body's transform times its local offset.
        if (r.object)
            t = r.object->getWorldTransform();
        else if (r.body)
            t = r.body->body->getWorldTransform() * r.local;
        else
            continue;
        switch (r.desc.kind) {
            case ShapeDesc::Kind::Box:
                AddBox(t, static_cast<btBoxShape*>(r.shape.get())->getHalfExtentsWithMargin(), verts, tris);
                break;
            case ShapeDesc::Kind::Sphere:
                AddRound(t, static_cast<btSphereShape*>(r.shape.get())->getRadius(), 0, 1, verts, tris);
                break;
            case ShapeDesc::Kind::Capsule: {
                auto* cap = static_cast<btCapsuleShape*>(r.shape.get());
                AddRound(t, cap->getRadius(), cap->getHalfHeight(), cap->getUpAxis(), verts, tris);
                break;
            }
            case ShapeDesc::Kind::Mesh: {
                // Leaves before pushing, so a mesh without triangles adds no stray vertices.
                if (r.meshIdx.empty()) break;
                const int base = static_cast<int>(verts.size());
                // meshVerts is a flat x, y, z list. The bound stops before an incomplete triple at
                // the end.
                for (size_t i = 0; i + 2 < r.meshVerts.size(); i += 3)
                    verts.push_back(
                        FromBt(t * btVector3(r.meshVerts[i], r.meshVerts[i + 1], r.meshVerts[i + 2])));
                for (int i : r.meshIdx) tris.push_back(base + i);
                break;
            }
            case ShapeDesc::Kind::Convex:
                // The convex kind does not promise a btConvexHullShape, so the cast is checked and
                // any other shape is skipped.
                if (auto* hull = dynamic_cast<btConvexHullShape*>(r.shape.get()))
                    AddHull(t, hull, verts, tris);
                break;
            case ShapeDesc::Kind::Boxes: {
                auto* comp = static_cast<btCompoundShape*>(r.shape.get());
                for (int i = 0; i < comp->getNumChildShapes(); ++i)
                    AddBox(t * comp->getChildTransform(i),
                           static_cast<btBoxShape*>(comp->getChildShape(i))->getHalfExtentsWithMargin(),
                           verts, tris);
                break;
            }
        }
    }
}

}  // namespace physics_detail

using physics_detail::Current;

// ---- RaycastHit -------------------------------------------------------------------------------

Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    // The attached body's transform wins over the collider's own, so for a collider on a child
    // object this can belong to a different object than gameObject() returns.
    if (Rigidbody* rb = collider->attachedRigidbody()) return rb->transform();
    return collider->transform();
}
GameObject* RaycastHit::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}

// ---- Physics ----------------------------------------------------------------------------------

namespace {
// An explicit Ignore or Collide beats the world's setting; any other value falls back to it.
bool HitTriggers(QueryTriggerInteraction q) {
    if (q == QueryTriggerInteraction::Ignore) return false;
    if (q == QueryTriggerInteraction::Collide) return true;
    return Current().queriesHitTriggers;
}
}  // namespace

Vector3 Physics::gravity() {
    return physics_detail::FromBt(Current().dynamics()->getGravity());
}
// New gravity must also be copied into bodies already in the world, since each btRigidBody keeps
// its own. Those flagged BT_DISABLE_WORLD_GRAVITY keep what they have, and static or kinematic
// bodies do not need it.
void Physics::SetGravity(const Vector3& g) {
    auto& w = Current();
    w.dynamics()->setGravity(physics_detail::ToBt(g));
    // Bodies take the world's gravity when they join it.
    btCollisionObjectArray& objs = w.dynamics()->getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i)
        if (btRigidBody* b = btRigidBody::upcast(objs[i]))
            if (!b->isStaticOrKinematicObject() && !(b->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
                b->setGravity(physics_detail::ToBt(g));
                // Wakes sleeping bodies, which would otherwise stay at rest under the old gravity
                // until something touched them.
                b->activate(true);
            }
}
bool Physics::queriesHitTriggers() {
    return Current().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool value) {
    Current().queriesHitTriggers = value;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
    physics_detail::World::RayHitRaw h;
    // `h` is filled only when RayClosest returns true, so a miss returns before reading it and
    // leaves the caller's `hit` unchanged.
    if (!Current().RayClosest(origin, direction, maxDistance, layerMask, HitTriggers(q), h)) return false;
    hit.collider = h.collider;
    hit.distance = h.distance;
    hit.point = h.point;
    hit.normal = h.normal;
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask, QueryTriggerInteraction q) {
    std::vector<RaycastHit> out;
    for (const auto& h : Current().RayAll(origin, direction, maxDistance, layerMask, HitTriggers(q))) {
        RaycastHit r;
        r.collider = h.collider;
        r.distance = h.distance;
        r.point = h.point;
        r.normal = h.normal;
        out.push_back(r);
    }
    return out;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return Current().SphereSweep(origin, radius, direction, maxDistance, layerMask, HitTriggers(q), hit);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction q) {
    return Current().AnyOverlap(position, radius, layerMask, HitTriggers(q));
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
    std::vector<Collider*> found;
    Current().Overlap(position, radius, layerMask, HitTriggers(q), false, found);
    return found;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    Current().SetIgnore(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // Layers outside 0 to 31 answer false here, so they never reach the lookup.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return Current().Ignored(a, b);
}

SimulationMode Physics::simulationMode() {
    return Current().mode;
}
void Physics::SetSimulationMode(SimulationMode mode) {
    Current().mode = mode;
}
void Physics::Simulate(float step) {
    Current().Step(step);
}
void Physics::SyncTransforms() {
    Current().Sync();
}

void Physics::CollectStaticGeometry(int layerMask, std::vector<Vector3>& vertices,
                                    std::vector<int>& triangles) {
    Current().Collect(layerMask, vertices, triangles);
}

// ---- LayerMask --------------------------------------------------------------------------------

int LayerMask::NameToLayer(std::string_view name) {
    return Layers::NameToLayer(name);
}
std::string LayerMask::LayerToName(int layer) {
    return Layers::LayerToName(layer);
}

// Unknown names are warned about and skipped, and the rest still count. Names on layers 3 and 8
// give 8 | 256 = 264; if no name is known the result is 0, which matches nothing.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names) {
        const int l = Layers::NameToLayer(n);
        if (l < 0) {
            Log::Warning("LayerMask.GetMask: no layer named \"" + std::string(n) + "\"");
            continue;
        }
        // The shift is done unsigned so that layer 31 does not overflow a signed int.
        mask |= static_cast<int>(1u << l);
    }
    return mask;
}

bool LayerMask::LoadSettingsText(const std::string& text, const std::string& file) {
    // With exceptions turned off, bad text gives a discarded value, which is tested next, instead
    // of throwing.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error(file + ": not a JSON object; layer settings unchanged");
        return false;
    }
    // Check everything before changing anything.
    std::vector<std::pair<int, std::string>> names;
    if (j.contains("layers")) {
        const Json& l = j["layers"];
        if (!l.is_object()) {
            Log::Error(file + ": \"layers\" must map layer numbers to names");
            return false;
        }
        for (auto it = l.begin(); it != l.end(); ++it) {
            int index = -1;
            try {
                size_t used = 0;
                index = std::stoi(it.key(), &used);
                // std::stoi stops at the first character that is not a digit, so "7abc" reads as 7
                // with used = 1. Comparing with the key's length of 5 rejects it; keys with no
                // number, or one too large, throw and are caught.
                if (used != it.key().size()) index = -1;
            } catch (...) {
                index = -1;
            }
            if (index < 0 || index > 31 || !it.value().is_string()) {
                Log::Error(file + ": layers/" + it.key() + ": expected a layer number 0-31 with a name");
                return false;
            }
            // Of the first six layers only 3 can be named by the file. The others produce a
            // warning and loading goes on.
            if (index <= 5 && index != 3) {
                Log::Warning(file + ": layer " + it.key() + " is built in; name kept");
                continue;
            }
            names.emplace_back(index, it.value().get<std::string>());
        }
    }
    // Names are set before the ignore pairs are read, so a pair can refer to a layer named in this
    // same file.
    for (auto& [i, n] : names) Layers::SetName(i, n);
    std::vector<std::pair<int, int>> ignores;
    if (j.contains("ignoreCollisions")) {
        const Json& ic = j["ignoreCollisions"];
        if (!ic.is_array()) {
            Log::Error(file + ": \"ignoreCollisions\" must be a list of [layer, layer] pairs");
            return false;
        }
        for (size_t k = 0; k < ic.size(); ++k) {
            const Json& p = ic[k];
            auto layerOf = [&](const Json& e) {
                // A layer may be given as a number from 0 to 31 or by name; -1 stands for anything
                // else, including an unknown name.
                if (e.is_number_integer()) return e.get<int>() >= 0 && e.get<int>() < 32 ? e.get<int>() : -1;
                if (e.is_string()) return Layers::NameToLayer(e.get<std::string>());
                return -1;
            };
            const int a = p.is_array() && p.size() == 2 ? layerOf(p[0]) : -1;
            const int b = p.is_array() && p.size() == 2 ? layerOf(p[1]) : -1;
            if (a < 0 || b < 0) {
                Log::Error(file + ": ignoreCollisions/" + std::to_string(k) + ": expected two known layers");
                // One bad pair is logged and dropped while the others still apply, unlike a bad
                // entry under "layers", which ends the load.
                continue;
            }
            ignores.emplace_back(a, b);
        }
    }
    physics_detail::SetContentIgnores(ignores);
    // The pairs are handed over above whether or not a world exists; one that is already running
    // gets them here at once. This only switches ignores on: a pair missing from the list is not
    // switched back.
    if (PhysicsWorld* w = PhysicsWorld::TryCurrent())
        for (auto [a, b] : ignores) w->impl().SetIgnore(a, b, true);
    return true;
}

bool LayerMask::LoadSettings() {
    const std::string path = Application::contentPath() + "/resources/Settings/Layers.json";
    std::ifstream in(path, std::ios::binary);
    // A missing file counts as success and leaves the layer settings as they were.
    if (!in) return true;  // optional
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadSettingsText(ss.str(), "Settings/Layers.json");
}

// Reads a mask from a number, one layer name or a list of names. A number is the raw bit mask and
// not a layer number: 5 selects layers 0 and 2. Unlike GetMask, an unknown name is a failure and
// not a warning.
void Codec<LayerMask>::Read(const Json& j, LayerMask& v, LoadContext& ctx) {
    auto layerOf = [&](const Json& e) {
        if (!e.is_string()) ctx.Fail("expected a layer name");
        const int l = Layers::NameToLayer(e.get<std::string>());
        // The callers shift by the returned value, so they count on Fail not coming back when l is
        // -1.
        if (l < 0) ctx.Fail("no layer named \"" + e.get<std::string>() + "\"");
        return l;
    };
    if (j.is_number_integer()) {
        v.value = j.get<int>();
    } else if (j.is_string()) {
        v.value = static_cast<int>(1u << layerOf(j));
    } else if (j.is_array()) {
        int m = 0;
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, i);
            m |= static_cast<int>(1u << layerOf(j[i]));
        }
        v.value = m;
    } else {
        ctx.Fail("expected a layer mask: a number, a layer name or a list of names");
    }
}

// Names have to be in place before any mask written with layer names is read, hence a hook ahead
// of scene loading.
VORN_STARTUP_HOOK(BeforeSceneLoad, -100, "PhysicsLayers", [] { LayerMask::LoadSettings(); })

}  // namespace vorn
