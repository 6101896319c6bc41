/*
 * Connects scene components to the Bullet simulation: shapes, rigid bodies and a capsule
 * character. OnEnable hands a component to the current world and OnDisable takes it out; in
 * between rec_ points to the world's record, and a null rec_ means the component is not live.
 * Setters store their value in the component first and then notify the world if there is a record,
 * so they also work before enabling. Shape() describes a collider in unscaled local space, and the
 * point tests combine that description with the object's transform themselves, except for convex
 * hulls, which are measured by Bullet on the live shape.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeOf.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/World.h"
#include "engine/render/Renderer.h"

namespace vorn {

using physics_detail::World;

// The lists are compared by address, not by content, so an edit made in place inside the same
// vector shows up only through meshVersion. Floats are compared exactly: the smallest change of
// size or radius makes two descriptions differ.
bool ShapeDesc::operator==(const ShapeDesc& o) const {
    return kind == o.kind && center == o.center && size == o.size && radius == o.radius &&
           height == o.height && direction == o.direction && vertices == o.vertices &&
           triangles == o.triangles && boxes == o.boxes && meshVersion == o.meshVersion &&
           upright == o.upright;
}

// ---- Collider -------------------------------------------------------------------------------

Collider::~Collider() {
    // A collider destroyed while still live must take its record out, or the world would keep a
    // pointer to a dead object. TryCurrent() can return null, for which case there is nothing to
    // remove from.
    if (rec_)
        if (World* w = physics_detail::TryCurrent()) w->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool value) {
    isTrigger_ = value;
    ShapeChanged();
}
void Collider::SetCenter(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}
// The version goes up even when the collider is not live, so a change made while disabled still
// leaves a different shapeVersion(). The world is told only when it holds a record.
void Collider::ShapeChanged() {
    ++shapeVersion_;
    if (rec_) World::ShapeChanged(*rec_);
}

void Collider::OnEnable() {
    PhysicsWorld::Current().impl().AddCollider(this);
}
void Collider::OnDisable() {
    if (World* w = physics_detail::TryCurrent()) w->RemoveCollider(this);
}

// Scale is the accumulated scale of the whole parent chain and may be negative on a mirrored
// object; callers that need lengths must take absolute values, as FrameOf does.
void Collider::WorldFrame(Vector3& pos, Quaternion& rot, Vector3& scale) const {
    Transform* t = transform();
    pos = t->position();
    rot = t->rotation();
    scale = t->lossyScale();
}

// Answers from the world's record, not by searching the parents, so it is null while the collider
// is not live even if a parent has a Rigidbody.
Rigidbody* Collider::attachedRigidbody() const {
    return rec_ && rec_->body ? rec_->body->rb : nullptr;
}

Bounds Collider::bounds() const {
    if (!rec_ || !rec_->shape) return Bounds(transform()->position(), Vector3::zero);
    World* w = physics_detail::TryCurrent();
    // Pending transform and shape edits are pushed first, so the box matches what the next query
    // would see. The record is tested again afterwards, before it is used.
    if (w) w->Sync();
    if (!rec_) return Bounds(transform()->position(), Vector3::zero);
    btTransform t;
    // A collider with its own collision object is placed by that object. One that is part of a
    // body has no object of its own, so its placement is the body's transform combined with its
    // local offset, in that order.
    if (rec_->object)
        t = rec_->object->getWorldTransform();
    else if (rec_->body)
        t = rec_->body->body->getWorldTransform() * rec_->local;
    else
        t.setIdentity();
    btVector3 mn, mx;
    rec_->shape->getAabb(t, mn, mx);
    Bounds b;
    b.SetMinMax(physics_detail::FromBt(mn), physics_detail::FromBt(mx));
    return b;
}

namespace {
// The shape's frame: origin and rotation, plus the scaled dimensions.
struct Frame {
    Vector3 origin;
    Quaternion rot;
    ShapeDesc d;
    Vector3 s;
};
// Gathers what the point tests need so they can work in local axes: a world point p becomes
// Inverse(rot) * (p - origin). The scale is not divided out; shape dimensions are multiplied by s
// instead, which keeps distances in world units.
Frame FrameOf(const Collider& c) {
    Frame f;
    Vector3 pos, scale;
    c.WorldFrame(pos, f.rot, scale);
    f.d = c.Shape();
    // Lengths need positive factors, while the centre below uses the signed scale so that it moves
    // to the mirrored side: center (1, 0, 0) with scale.x = -2 gives an offset of (-2, 0, 0) and
    // s.x = 2.
    f.s = Vector3(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
    f.origin = pos + f.rot * Vector3::Scale(f.d.center, scale);
    // Reset only after the origin is computed: the centre offset still turns with the object,
    // while the capsule's axis stays along world up.
    if (f.d.upright) f.rot = Quaternion::identity;
    return f;
}
// Capsule as a segment: half length and radius, along the local axis.
void CapsuleDims(const Frame& f, int& axis, float& half, float& rad) {
    // Repeats the range check of SetDirection because reflected fields are bound to the members
    // directly and do not pass through the setter.
    axis = f.d.direction < 0 || f.d.direction > 2 ? 1 : f.d.direction;
    const float axial = axis == 0 ? f.s.x : axis == 1 ? f.s.y : f.s.z;
    const float radial = axis == 0   ? std::max(f.s.y, f.s.z)
                         : axis == 1 ? std::max(f.s.x, f.s.z)
                                     : std::max(f.s.x, f.s.y);
    rad = f.d.radius * radial;
    half = std::max(f.d.height * axial * 0.5f - rad, 0.0f);
}
Vector3 AxisVec(int axis) {
    return axis == 0 ? Vector3::right : axis == 1 ? Vector3::up : Vector3::forward;
}
// Signed distance from `p` to a live convex shape (negative inside) and the nearest surface point.
bool ConvexDistance(const Collider& c, const Vector3& p, float& distance, Vector3& nearest) {
    physics_detail::ColliderRec* r = c.rec();
    // The isConvex() test is also what makes the static_cast to btConvexShape below valid.
    if (!r || !r->shape || !r->shape->isConvex()) return false;
    btTransform t;
    if (r->object)
        t = r->object->getWorldTransform();
    else if (r->body)
        t = r->body->body->getWorldTransform() * r->local;
    else
        return false;
    btGjkEpaSolver2::sResults res;
    // The point is treated as a sphere with margin 0, so the result is the distance to the point
    // itself. Both `p` and the witness are in world space.
    const btScalar d = btGjkEpaSolver2::SignedDistance(
        physics_detail::ToBt(p), 0, static_cast<const btConvexShape*>(r->shape.get()), t, res);
    // With any other status the solver found no usable answer, and distance and nearest are left
    // unset; callers must check the return value before reading them.
    if (res.status != btGjkEpaSolver2::sResults::Separated &&
        res.status != btGjkEpaSolver2::sResults::Penetrating)
        return false;
    distance = d;
    nearest = physics_detail::FromBt(res.witnesses[0]);
    return true;
}
// Box `b` of a compound of boxes, scaled, in the shape's frame.
Bounds ScaledBox(const Bounds& b, const Vector3& s) {
    return Bounds(Vector3::Scale(b.center, s), Vector3::Scale(b.size(), s));
}
}  // namespace

// Solves in the local axes of FrameOf and turns the result back into world space at the end.
// Branches that return early already have a world-space answer. A point inside keeps its local
// position, so it comes back as itself apart from rounding.
Vector3 Collider::ClosestPoint(const Vector3& p) const {
    const Frame f = FrameOf(*this);
    const Vector3 local = Quaternion::Inverse(f.rot) * (p - f.origin);
    Vector3 q = local;
    switch (f.d.kind) {
        case ShapeDesc::Kind::Box: {
            // Clamping each axis separately gives the nearest point of a box. For size (4, 1, 4)
            // at scale 1 the half sizes are (2, 0.5, 2), so local (3, 0.2, -5) becomes (2, 0.2,
            // -2).
            const Vector3 h = Vector3::Scale(f.d.size, f.s) * 0.5f;
            q = Vector3(std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                        std::clamp(local.z, -h.z, h.z));
            break;
        }
        case ShapeDesc::Kind::Sphere: {
            // A sphere stays a sphere under uneven scale by using the largest axis: radius 0.5
            // with scale (1, 2, 1) gives r = 1.
            const float r = f.d.radius * std::max({f.s.x, f.s.y, f.s.z});
            if (local.magnitude() > r) q = local.normalized() * r;
            break;
        }
        case ShapeDesc::Kind::Capsule: {
            int axis;
            float half, rad;
            CapsuleDims(f, axis, half, rad);
            const Vector3 ax = AxisVec(axis);
            // Projects the point onto the axis and limits it to the segment between the cap
            // centres. The surface is then a sphere of `rad` around that nearest segment point,
            // which covers both the caps and the straight part.
            const Vector3 seg = ax * std::clamp(Vector3::Dot(local, ax), -half, half);
            const Vector3 off = local - seg;
            if (off.magnitude() > rad) q = seg + off.normalized() * rad;
            break;
        }
        case ShapeDesc::Kind::Boxes: {
            // Without parts there is no surface to measure, so the point is returned unchanged.
            if (!f.d.boxes || f.d.boxes->empty()) return p;
            float best = Mathf::Infinity;
            for (const Bounds& b : *f.d.boxes) {
                const Bounds sb = ScaledBox(b, f.s);
                const Vector3 c = sb.ClosestPoint(local);
                const float d = (c - local).sqrMagnitude();
                // Squared distances are enough for picking the nearest part. The strict comparison
                // keeps the first part on a tie, such as a point on the face shared by two steps.
                if (d < best) {
                    best = d;
                    q = c;
                }
            }
            break;
        }
        case ShapeDesc::Kind::Convex: {
            float d;
            Vector3 nearest;
            // Needs the live Bullet shape, unlike the other kinds, so a hull that is not live
            // returns `p`, as does a point inside it.
            if (!ConvexDistance(*this, p, d, nearest) || d <= 0) return p;
            return nearest;
        }
        case ShapeDesc::Kind::Mesh:
            return p;
    }
    return f.origin + f.rot * q;
}

// The comparisons are strict, so a point exactly on the surface is outside, and a shape with a
// zero dimension contains nothing.
bool Collider::ContainsPoint(const Vector3& p) const {
    // Leaves before any frame is computed, since a triangle mesh has no inside here.
    if (Shape().kind == ShapeDesc::Kind::Mesh) return false;
    const Frame f = FrameOf(*this);
    const Vector3 local = Quaternion::Inverse(f.rot) * (p - f.origin);
    switch (f.d.kind) {
        case ShapeDesc::Kind::Box: {
            const Vector3 h = Vector3::Scale(f.d.size, f.s) * 0.5f;
            return std::fabs(local.x) < h.x && std::fabs(local.y) < h.y && std::fabs(local.z) < h.z;
        }
        case ShapeDesc::Kind::Sphere:
            return local.magnitude() < f.d.radius * std::max({f.s.x, f.s.y, f.s.z});
        case ShapeDesc::Kind::Capsule: {
            int axis;
            float half, rad;
            CapsuleDims(f, axis, half, rad);
            const Vector3 ax = AxisVec(axis);
            const Vector3 seg = ax * std::clamp(Vector3::Dot(local, ax), -half, half);
            return (local - seg).magnitude() < rad;
        }
        case ShapeDesc::Kind::Boxes:
            if (f.d.boxes)
                for (const Bounds& b : *f.d.boxes) {
                    const Bounds sb = ScaledBox(b, f.s);
                    const Vector3 o = local - sb.center;
                    if (std::fabs(o.x) < sb.extents.x && std::fabs(o.y) < sb.extents.y &&
                        std::fabs(o.z) < sb.extents.z)
                        return true;
                }
            return false;
        case ShapeDesc::Kind::Convex: {
            float d;
            Vector3 nearest;
            return ConvexDistance(*this, p, d, nearest) && d < 0;
        }
        default:
            return false;
    }
}

void Collider::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    // Derived classes call this first and then add their own fields. Fields are bound by member
    // pointer, so loaded values skip the setters, with their clamping and ShapeChanged().
    r.Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
}

void BoxCollider::SetSize(const Vector3& s) {
    size_ = s;
    ShapeChanged();
}
ShapeDesc BoxCollider::Shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.center = center_;
    d.size = size_;
    return d;
}
void BoxCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("size", &BoxCollider::size_);
}

void SphereCollider::SetRadius(float v) {
    radius_ = std::max(v, 0.0f);
    ShapeChanged();
}
ShapeDesc SphereCollider::Shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.center = center_;
    d.radius = radius_;
    return d;
}
void SphereCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("radius", &SphereCollider::radius_);
}

void CapsuleCollider::SetRadius(float v) {
    radius_ = std::max(v, 0.0f);
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float v) {
    height_ = std::max(v, 0.0f);
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int d) {
    direction_ = d < 0 || d > 2 ? 1 : d;
    ShapeChanged();
}
ShapeDesc CapsuleCollider::Shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.direction = direction_;
    return d;
}
void CapsuleCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
}

// The index list is checked against the new vertices before either member is assigned, so a
// rejected mesh is never half stored. With 4 vertices the valid indices are 0 to 3.
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    // Done before the checks so that the error paths, which empty the mesh, count as a change too.
    ++meshVersion_;
    ShapeChanged();
    if (triangles.size() % 3 != 0) {
        Log::Error("MeshCollider on " + gameObject()->name() +
                   ": triangle list length is not a multiple of 3");
        vertices_.clear();
        triangles_.clear();
        return;
    }
    for (int i : triangles)
        if (i < 0 || i >= static_cast<int>(vertices.size())) {
            Log::Error("MeshCollider on " + gameObject()->name() + ": triangle index " + std::to_string(i) +
                       " is outside the " + std::to_string(vertices.size()) + " vertices");
            vertices_.clear();
            triangles_.clear();
            return;
        }
    // Moved only after the loop, because the checks above still read the sizes of the parameters.
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
}
ShapeDesc MeshCollider::Shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Mesh;
    // Content-loaded lists are checked here too: bad ones give an empty mesh.
    bool ok = triangles_.size() % 3 == 0;
    for (size_t i = 0; ok && i < triangles_.size(); ++i)
        ok = triangles_[i] >= 0 && triangles_[i] < static_cast<int>(vertices_.size());
    // When a check fails both pointers stay null, so users of the description must accept a mesh
    // without lists. Otherwise they point into this component and are valid only while it lives
    // and its vectors are in place.
    if (ok) {
        d.vertices = &vertices_;
        d.triangles = &triangles_;
    }
    // Mixing in the list sizes lets lists loaded without SetMesh change the version as well. With
    // meshVersion_ 1, 4 vertices and 6 indices it is 1 + 31676 + 6 = 31683; overflow simply wraps.
    d.meshVersion = meshVersion_ + static_cast<uint32_t>(vertices_.size() * 7919 + triangles_.size());
    return d;
}
void MeshCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("vertices", &MeshCollider::vertices_).Field("triangles", &MeshCollider::triangles_);
}

void ConvexCollider::SetPoints(std::vector<Vector3> points) {
    points_ = std::move(points);
    ++pointsVersion_;
    ShapeChanged();
}
ShapeDesc ConvexCollider::Shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Convex;
    d.center = center_;
    d.vertices = &points_;
    // Own points give even versions and a borrowed mesh gives odd ones, so switching the source
    // can never look unchanged: version 3 becomes 6 here and 7 for a mesh.
    d.meshVersion = pointsVersion_ * 2;
    if (points_.empty())
        if (auto* f = GetComponent<MeshFilter>())
            if (const Mesh* m = f->mesh()) {
                // The description now points into the mesh, which this collider does not own.
                d.vertices = &m->vertices;
                d.meshVersion = m->version() * 2 + 1;
            }
    return d;
}
void ConvexCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("points", &ConvexCollider::points_);
}

void StairsCollider::SetShape(const ShapeParams& s) {
    shape = s;
    ShapeChanged();
}
ShapeDesc StairsCollider::Shape() const {
    ShapeParams p = shape;
    if (auto* f = GetComponent<MeshFilter>(); f && f->primitive == PrimitiveType::Stairs) p = f->shape;
    // Works on the local copy, so the stored settings keep their value: 0 steps collide as 1 and
    // 1000 as 256.
    p.steps = std::clamp(p.steps, 1, 256);
    // Rebuilt on each call, which is why boxes_ is mutable in a const method. A description
    // returned earlier points to the same vector and sees the new contents.
    boxes_ = ShapeParams::StairsBoxes(p);
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Boxes;
    d.center = center_;
    d.boxes = &boxes_;
    d.meshVersion = static_cast<uint32_t>(boxes_.size());
    return d;
}
void StairsCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("shape", &StairsCollider::shape);
}

// ---- Rigidbody ------------------------------------------------------------------------------

Rigidbody::~Rigidbody() {
    if (rec_)
        if (World* w = physics_detail::TryCurrent()) w->RemoveBody(this);
}

// Settings such as mass and drag reach Bullet by rebuilding the body from the component's fields,
// so setters must store the value before calling this. Without a record nothing happens and the
// stored values wait for OnEnable.
void Rigidbody::Changed() {
    if (rec_)
        if (World* w = physics_detail::TryCurrent()) w->RebuildBody(rec_);
}
void Rigidbody::SetMass(float m) {
    // Bullet treats a mass of zero as a static body, so a tiny positive mass is the floor. Written
    // as a comparison it catches NaN too, because NaN > 1e-7 is false.
    mass_ = m > 1e-7f ? m : 1e-7f;
    Changed();
}
void Rigidbody::SetDrag(float d) {
    drag_ = std::max(d, 0.0f);
    Changed();
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.0f);
    Changed();
}
void Rigidbody::SetUseGravity(bool g) {
    useGravity_ = g;
    Changed();
}
void Rigidbody::SetIsKinematic(bool k) {
    // Setting the same value again must not clear the velocities or rebuild the body.
    if (isKinematic_ == k) return;
    isKinematic_ = k;
    if (rec_) {
        // Keep the body where its transform says before switching.
        if (World* w = physics_detail::TryCurrent()) w->Sync();
    }
    // A body turning dynamic drops the velocities stored in the component; this comes before
    // Changed() so the rebuild finds them already cleared.
    if (!k) velocity_ = angularVelocity_ = Vector3::zero;
    Changed();
}
void Rigidbody::SetFreezeRotation(bool f) {
    freezeRotation_ = f;
    Changed();
}

// While live the simulation owns the velocity and the Bullet body is read; velocity_ is the value
// kept for when there is no body.
Vector3 Rigidbody::velocity() const {
    return rec_ ? physics_detail::FromBt(rec_->body->getLinearVelocity()) : velocity_;
}
void Rigidbody::SetVelocity(const Vector3& v) {
    // A NaN or infinite velocity would spread into the body's position in the next step, so the
    // old value is kept.
    if (!physics_detail::Finite(v)) {
        Log::Error("Rigidbody.velocity on " + gameObject()->name() + ": not a finite vector; ignored");
        return;
    }
    velocity_ = v;
    // A kinematic body only remembers the value in velocity_. A dynamic one must also be woken,
    // since Bullet does not move a sleeping body even when its velocity is set.
    if (rec_ && !rec_->kinematic) {
        rec_->body->setLinearVelocity(physics_detail::ToBt(v));
        rec_->body->activate(true);
    }
}
Vector3 Rigidbody::angularVelocity() const {
    return rec_ ? physics_detail::FromBt(rec_->body->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (rec_ && !rec_->kinematic) {
        rec_->body->setAngularVelocity(physics_detail::ToBt(w));
        rec_->body->activate(true);
    }
}
Vector3 Rigidbody::position() const {
    return transform()->position();
}
Quaternion Rigidbody::rotation() const {
    return transform()->rotation();
}
// Goes through the transform, which the world picks up at its next sync, so the Bullet body is not
// touched here and no velocity is set.
void Rigidbody::MovePosition(const Vector3& p) {
    transform()->SetPosition(p);
}
void Rigidbody::MoveRotation(const Quaternion& q) {
    transform()->SetRotation(q);
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (!physics_detail::Finite(f)) {
        Log::Error("Rigidbody.AddForce on " + gameObject()->name() + ": not a finite vector; ignored");
        return;
    }
    // Forces are not stored: on a body that is not live, or is kinematic, the call has no effect
    // later either.
    if (!rec_ || rec_->kinematic) return;
    btRigidBody* b = rec_->body.get();
    const btVector3 v = physics_detail::ToBt(f);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(v);
            break;
        case ForceMode::Acceleration:
            // Bullet divides forces by the mass, so multiplying first cancels it: acceleration 3
            // on mass 2 is applied as force 6. Force and Acceleration build up until the next
            // step, while the two modes below change the velocity at once.
            b->applyCentralForce(v * mass_);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(v);
            break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + v);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (!rec_ || rec_->kinematic) return;
    btRigidBody* b = rec_->body.get();
    const btVector3 v = physics_detail::ToBt(t);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(v);
            break;
        case ForceMode::Acceleration:
            // Torque is inertia times angular acceleration. Bullet keeps the inverse world inertia
            // tensor, so it is inverted back to get the inertia for the body's current
            // orientation.
            b->applyTorque(b->getInvInertiaTensorWorld().inverse() * v);
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(v);
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + v);
            break;
    }
    b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    // Kinematic bodies at rest are the physics module's own bookkeeping, not sleep.
    return rec_ && !rec_->kinematic && rec_->body->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
    if (rec_) rec_->body->activate(true);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Current().impl().AddBody(this);
}
void Rigidbody::OnDisable() {
    // Must come before RemoveBody: velocity() reads the Bullet body while there is a record, and
    // this copy keeps the last linear velocity once the body is gone.
    if (rec_) velocity_ = velocity();
    if (World* w = physics_detail::TryCurrent()) w->RemoveBody(this);
}

void Rigidbody::Reflect(Reflector& r) {
    r.Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("freezeRotation", &Rigidbody::freezeRotation_);
}

// ---- CharacterController --------------------------------------------------------------------

void CharacterController::SetRadius(float r) {
    radius_ = std::max(r, 0.0f);
    ShapeChanged();
}
void CharacterController::SetHeight(float h) {
    height_ = std::max(h, 0.0f);
    ShapeChanged();
}

ShapeDesc CharacterController::Shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center_;
    d.radius = radius_;
    // A capsule cannot be shorter than its two caps: radius 0.5 with height 0.6 is described as
    // height 1, a sphere. The stored height_ is left alone, so the order of SetRadius and
    // SetHeight does not matter.
    d.height = std::max(height_, 2 * radius_);
    d.direction = 1;
    d.upright = true;
    return d;
}

int CharacterController::Move(const Vector3& motion) {
    if (!rec()) {
        Log::Error("CharacterController.Move called on inactive controller (" + gameObject()->name() + ")");
        return CollisionFlags::None;
    }
    return PhysicsWorld::Current().impl().Move(this, motion);
}

// Takes a horizontal speed in units per second and ignores speed.y; the vertical part comes from
// fallSpeed, which carries over between calls. It uses the frame's delta time, so it is meant to
// be called once per frame.
bool CharacterController::SimpleMove(const Vector3& speed) {
    const float dt = Time::deltaTime();
    const float g =
        physics_detail::TryCurrent() ? physics_detail::TryCurrent()->dynamics()->getGravity().y() : -9.81f;
    if (isGrounded()) fallSpeed = 0;
    // Added after the reset, so a grounded controller still gets a small downward move and can
    // meet the ground again. With g = -9.81 and dt = 0.02 the first call gives fallSpeed -0.1962
    // and a drop of about 0.0039; a second call in the air gives -0.3924.
    fallSpeed += g * dt;
    Move(Vector3(speed.x * dt, fallSpeed * dt, speed.z * dt));
    // The ground state is read again after the Move; landing clears the speed gathered in the
    // fall.
    if (isGrounded()) fallSpeed = 0;
    return isGrounded();
}

void CharacterController::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("radius", &CharacterController::radius_)
        .Field("height", &CharacterController::height_)
        .Field("skinWidth", &CharacterController::skinWidth_)
        .Field("stepOffset", &CharacterController::stepOffset_)
        .Field("slopeLimit", &CharacterController::slopeLimit_)
        .Field("minMoveDistance", &CharacterController::minMoveDistance_);
}

VORN_COMPONENT(BoxCollider)
VORN_COMPONENT(SphereCollider)
VORN_COMPONENT(CapsuleCollider)
VORN_COMPONENT(MeshCollider)
VORN_COMPONENT(ConvexCollider)
VORN_COMPONENT(StairsCollider)
VORN_COMPONENT(Rigidbody)
VORN_COMPONENT(CharacterController)

}  // namespace vorn
