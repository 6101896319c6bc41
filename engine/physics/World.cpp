/*
 * Keeps a Bullet world in step with the game's colliders and rigid bodies, and turns the touches
 * Bullet finds into script messages. Components register through AddCollider and AddBody, which
 * give them records; moved transforms queue those records and Sync carries the changes into
 * Bullet. Step runs Sync first, then Bullet, writes the new poses of active dynamic bodies back to
 * their transforms, and sends messages last, when handlers may change the world. Solid colliders
 * under a body become parts of its shape, while triggers, controllers and colliders without a body
 * get a Bullet object of their own. Version numbers stored in the records keep Step's own writes
 * from coming back as outside moves.
 */
#include "engine/physics/detail/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentCast.h"
#include "engine/core/ComponentWrites.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/ScratchVectors.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletHeap.h"

namespace vorn {
namespace physics_detail {
namespace {

// Pairs of layers that content says never collide; every new world starts from them.
std::vector<std::pair<int, int>>& ContentIgnores() {
    // One list for the whole process, built at first use. World's constructor reads it, so a
    // change reaches the worlds built afterwards and leaves running ones alone.
    static std::vector<std::pair<int, int>> v;
    return v;
}

// The smaller id goes in the high half, so both orders give one key: PairKey(7, 3) and PairKey(3,
// 7) are both 0x0000000300000007. ForgetPairs takes the halves apart again, and DispatchEvents
// relies on the lower id coming first. The cast through uint32_t keeps a sign bit in the low half
// from spilling into the high one.
uint64_t PairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// Where a collider's messages go: the body's object, else the collider's own.
GameObject* MessageTarget(Collider* c) {
    if (Rigidbody* rb = c->attachedRigidbody()) return rb->gameObject();
    return c->gameObject();
}

// The note of `c`'s message target's scripts, gathered again when the target or any object's
// components changed since.
const ColliderRec& TargetScripts(Collider* c) {
    ColliderRec* rec = c->rec();
    GameObject* go = MessageTarget(c);
    const uint64_t stamp = ComponentWrites();
    // Both tests are needed: the collider can get another target with no change in the stamp, and
    // the target's components can change while it stays the target.
    if (rec->scriptsOf != go || rec->scriptsStamp != stamp) {
        rec->scriptsOf = go;
        rec->scriptsStamp = stamp;
        rec->scriptCount = 0;
        for (const auto& comp : go->components())
            if (auto* mb = detail::ComponentAs<Script>(comp.get())) {
                // The note has a fixed number of slots. With more scripts than that the count
                // becomes -1, which tells SendToBehaviours to walk the components itself.
                if (rec->scriptCount == static_cast<int>(rec->scripts.size())) {
                    rec->scriptCount = -1;
                    break;
                }
                rec->scripts[rec->scriptCount++] = mb;
            }
    }
    return *rec;
}

// A count of -1 means too many scripts to note, so it has to pass as "has some"; testing for a
// positive count would silence such objects.
bool HasBehaviours(Collider* c) { return TargetScripts(c).scriptCount != 0; }

// Calls fn for each script on the collider's message target. The scripts are first copied into a
// list of Refs, because a handler may destroy a script or switch the object off; both are tested
// again before each call. An exception derived from std::exception is logged and the remaining
// scripts still get the message.
template <class Fn>
void SendToBehaviours(Collider* self, Fn fn) {
    const ColliderRec& note = TargetScripts(self);
    if (note.scriptCount == 0) return;
    GameObject* go = MessageTarget(self);
    if (!go->activeInHierarchy()) return;
    // A handler may start another dispatch (a collider enabled, a body moved) or change the
    // note: each level has its own list.
    static ScratchVectors<Ref<Script>> scratch;
    auto targets = scratch.Borrow();
    if (note.scriptCount > 0) {
        for (int k = 0; k < note.scriptCount; ++k) targets->emplace_back(note.scripts[k]);
    } else {
        for (const auto& comp : go->components())
            if (auto* mb = detail::ComponentAs<Script>(comp.get())) targets->emplace_back(mb);
    }
    for (auto& t : *targets) {
        Script* mb = t.get();
        if (!mb || !go->activeInHierarchy()) continue;
        try {
            fn(mb);
        } catch (const std::exception& e) {
            Log::Error(std::string("physics message failed on ") + go->name() + ": " + e.what());
        }
    }
}


// Takes the queued watches (the queue is left empty and reusable) and syncs their records in
// creation order, as a walk over every record would go.
template <class Rec, class Sync>
void DrainInCreationOrder(std::vector<TransformWatch*>& queue, std::vector<TransformWatch*>& scratch, Sync sync) {
    // The scratch list must be empty here, so the swap hands the queue an empty list that keeps
    // its capacity. A watch queued while the records sync lands in the queue and waits for the
    // next drain instead of growing the list being walked.
    scratch.swap(queue);
    std::sort(scratch.begin(), scratch.end(), [](const TransformWatch* a, const TransformWatch* b) {
        // Ids are handed out in rising order, so sorting by id gives creation order however the
        // moves were queued.
        return static_cast<const Rec*>(a->owner)->id < static_cast<const Rec*>(b->owner)->id;
    });
    for (TransformWatch* w : scratch) {
        // The flag means "is in its queue", and Unqueue trusts it; the watch has just left the
        // queue, so it is cleared before the record syncs.
        w->pending = false;
        sync(*static_cast<Rec*>(w->owner));
    }
    scratch.clear();
}
}  // namespace

// Replaces the whole list instead of adding to it. To matter for a world it has to run before that
// world is built.
void SetContentIgnores(std::vector<std::pair<int, int>> pairs) {
    ContentIgnores() = std::move(pairs);
}

namespace {
// The world last looked up and its runtime: every query asks, and a runtime's module list is a
// search. A world clears it when it goes, so a runtime found here still owns that world.
struct LastWorld {
    Runtime* rt = nullptr;
    World* w = nullptr;
} g_last;
}  // namespace

// The test for a null runtime matters: without it a lookup with no runtime would match an empty
// g_last and dereference its null world.
World& Current() {
    Runtime* rt = Runtime::TryCurrent();
    if (rt && rt == g_last.rt) return *g_last.w;
    World& w = PhysicsWorld::Current().impl();
    g_last = {rt, &w};
    return w;
}
// Gives null when there is no runtime or the runtime has no PhysicsWorld module; a failed lookup
// is not remembered, so a module added later is found.
World* TryCurrent() {
    Runtime* rt = Runtime::TryCurrent();
    if (rt && rt == g_last.rt) return g_last.w;
    PhysicsWorld* w = PhysicsWorld::TryCurrent();
    if (!w) return nullptr;
    g_last = {rt, &w->impl()};
    return g_last.w;
}

// Each object's group is its single layer bit and its mask is that layer's matrix row, so both
// sides have to accept the other. This cheap test comes first and PairWanted decides the rest.
bool World::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
        return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    auto* e0 = o0 ? static_cast<const Entry*>(o0->getUserPointer()) : nullptr;
    auto* e1 = o1 ? static_cast<const Entry*>(o1->getUserPointer()) : nullptr;
    // An object without an Entry carries nothing PairWanted could judge, so the layers alone
    // decide.
    if (!e0 || !e1) return true;
    return w->PairWanted(*e0, *e1);
}

// Only pairs that can raise a message or a contact: a dynamic body against anything, or a
// trigger against something that moves (body or controller). Static against static never pairs.
bool World::PairWanted(const Entry& a, const Entry& b) const {
    // Null here means "none" and must not count as equal: body entries have no owner, and without
    // the null tests any two of them would look like parts of one object and never collide.
    if (a.body && a.body == b.body) return false;
    if (a.owner && a.owner == b.owner) return false;
    using K = Entry::Kind;
    const bool dynA = a.kind == K::Dynamic, dynB = b.kind == K::Dynamic;
    if (dynA || dynB) return true;
    const bool trigA = a.collider && a.collider->trigger;
    const bool trigB = b.collider && b.collider->trigger;
    // At this point neither side is dynamic. A static trigger pairs with a kinematic body or a
    // controller, two static triggers do not pair, and two solid kinematic bodies do not either.
    return (trigA || trigB) && (a.kind != K::Static || b.kind != K::Static);
}

World::World() {
    BulletHeapWorldStarted();  // before Bullet's first allocation for this world
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<TriggerDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    // Bullet's world keeps plain pointers to the dispatcher, broadphase, solver and configuration,
    // so they are made before it and have to outlive it.
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    // Moved static objects get their bounds updated by Sync; active ones by the step.
    world_->setForceUpdateAllAabbs(false);
    filter_.w = this;
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    // All bits set lets each layer meet all others; SetIgnore below clears bits. Its RefreshAll
    // finds no objects yet, so it costs nothing here.
    rows_.fill(0xffffffffu);
    for (auto [a, b] : ContentIgnores()) SetIgnore(a, b, true);

    runtime_ = Runtime::TryCurrent();
    // Without a runtime no systems are added, and the world advances only when something calls
    // Step.
    if (Runtime* rt = runtime_) {
        // Both systems stay registered and test the mode when they run, so changing the mode takes
        // effect without adding or removing systems. In a mode other than these two neither of
        // them steps.
        systemFixed_ = rt->AddSystem(FramePhase::FixedStep, 0, [this] {
            if (mode == SimulationMode::FixedUpdate) Step(Time::fixedDeltaTime());
        });
        systemFrame_ = rt->AddSystem(FramePhase::AfterUpdate, 0, [this] {
            if (mode == SimulationMode::PerFrame) Step(Time::deltaTime());
        });
    }
}

// Takes the world apart from the outside in: the systems that capture this pointer go first, then
// the objects leave Bullet's world, then the components and transforms drop their pointers to the
// records. Components and transforms may outlive the world, and would otherwise keep pointers to
// freed records.
World::~World() {
    if (g_last.w == this) g_last = {};
    if (Runtime* rt = runtime_) {
        rt->RemoveSystem(systemFixed_);
        rt->RemoveSystem(systemFrame_);
    }
    for (auto& b : bodies_)
        if (b->inWorld) world_->removeRigidBody(b->body.get());
    for (auto& c : colliders_)
        if (c->object) world_->removeCollisionObject(c->object.get());
    for (auto& b : bodies_) {
        if (b->rb) b->rb->SetRec(nullptr);
        if (b->watch.watched) b->watch.watched->RemoveWatch(&b->watch);
    }
    for (auto& c : colliders_) {
        if (c->collider) c->collider->SetRec(nullptr);
        if (c->watch.watched) c->watch.watched->RemoveWatch(&c->watch);
    }
    BulletHeapWorldEnded();  // its memory goes back once the members below have freed theirs
    pairs_.clear();
}

// ---- shapes and placement -------------------------------------------------------------------

void World::BuildShape(ColliderRec& r) {
    // Scale is baked into the shape, so a scale change means a rebuild. Sizes use the absolute
    // scale because a half extent or radius cannot be negative; mesh and hull points and box
    // centres use the signed one, so a mirrored object gets mirrored geometry. No Bullet object
    // may still use the old shape here; ReaddCollider sees to that.
    const ShapeDesc& d = r.desc;
    const Vector3 s(std::fabs(r.scale.x), std::fabs(r.scale.y), std::fabs(r.scale.z));
    r.mesh.reset();
    r.meshVerts.clear();
    r.meshIdx.clear();
    std::vector<std::unique_ptr<btCollisionShape>> oldParts =
        std::move(r.parts);  // the old compound may still use them
    r.parts.clear();
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            // Bullet wants half extents. A size of (2, 0, 2) at scale 1 gives (1, 1e-4, 1): the
            // floor value keeps a flat box from having no thickness, and the margin below then
            // becomes 1e-4 instead of 0.04.
            Vector3 h = Vector3::Scale(d.size, s) * 0.5f;
            h = Vector3(std::max(h.x, 1e-4f), std::max(h.y, 1e-4f), std::max(h.z, 1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            // Thin boxes (floors) keep a margin they can hold.
            box->setMargin(std::min({0.04f, h.x, h.y, h.z}));
            r.shape = std::move(box);
            break;
        }
        case ShapeDesc::Kind::Sphere:
            // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2)
            // gives 1.5.
            r.shape = std::make_unique<btSphereShape>(std::max(d.radius * std::max({s.x, s.y, s.z}), 1e-4f));
            break;
        case ShapeDesc::Kind::Capsule: {
            // A direction outside 0 to 2 falls back to the Y axis.
            const int axis = d.direction < 0 || d.direction > 2 ? 1 : d.direction;
            const float axial = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            const float radial = axis == 0   ? std::max(s.y, s.z)
                                 : axis == 1 ? std::max(s.x, s.z)
                                             : std::max(s.x, s.y);
            const float rad = std::max(d.radius * radial, 1e-4f);
            // Bullet's capsule height leaves out the round caps, so both radii come off. Height 2
            // and radius 0.5 along Y at scale (2, 1, 1) give radius 1 and 2 - 2 = 0 for the
            // cylinder, which is a plain sphere; the max stops a wider scale from making it
            // negative.
            const float cyl = std::max(d.height * axial - 2 * rad, 0.0f);
            if (axis == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
            else if (axis == 2)
                r.shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
            else
                r.shape = std::make_unique<btCapsuleShape>(rad, cyl);
            break;
        }
        case ShapeDesc::Kind::Mesh: {
            const auto* v = d.vertices;
            const auto* t = d.triangles;
            // With no usable triangle the collider still gets a shape, one that touches nothing,
            // so the code that places and attaches it needs no special case.
            if (!v || !t || t->size() < 3) {
                r.shape = std::make_unique<btEmptyShape>();
                break;
            }
            // Bullet's index array points straight into meshVerts and meshIdx and copies neither.
            // Both belong to the record for that reason, and must not be resized while the mesh
            // shape is in use.
            r.meshVerts.reserve(v->size() * 3);
            for (const Vector3& p : *v) {
                r.meshVerts.push_back(p.x * r.scale.x);
                r.meshVerts.push_back(p.y * r.scale.y);
                r.meshVerts.push_back(p.z * r.scale.z);
            }
            // Drops a trailing partial triangle: 8 indices keep the first 6.
            r.meshIdx.assign(t->begin(), t->begin() + (t->size() / 3) * 3);
            auto arr = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(r.meshIdx.size() / 3), r.meshIdx.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(v->size()), r.meshVerts.data(), 3 * static_cast<int>(sizeof(float)));
            r.shape = std::make_unique<btBvhTriangleMeshShape>(arr.get(), true);
            r.mesh = std::move(arr);
            break;
        }
        case ShapeDesc::Kind::Convex: {
            const auto* v = d.vertices;
            if (!v || v->empty()) {
                Log::Warning("ConvexCollider on " + r.go->name() +
                             " has no points and no mesh; it collides with nothing");
                r.shape = std::make_unique<btEmptyShape>();
                break;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            // The false skips the bounds update for each point; recalcLocalAabb does it once after
            // the loop.
            for (const Vector3& p : *v) hull->addPoint(ToBt(Vector3::Scale(p, r.scale)), false);
            hull->recalcLocalAabb();
            btVector3 lo, hi;
            hull->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 ext = hi - lo;
            // Bullet pads a hull by its margin: keep it thin so bodies rest on the surface.
            hull->setMargin(std::min<btScalar>({0.005f, ext.x() / 4, ext.y() / 4, ext.z() / 4}) + 1e-5f);
            r.shape = std::move(hull);
            break;
        }
        case ShapeDesc::Kind::Boxes: {
            // A compound does not own its children, so the boxes are kept alive in r.parts.
            // Without a box list the compound stays empty and touches nothing.
            auto comp =
                std::make_unique<btCompoundShape>(true, d.boxes ? static_cast<int>(d.boxes->size()) : 0);
            if (d.boxes)
                for (const Bounds& b : *d.boxes) {
                    Vector3 h = Vector3::Scale(b.extents, s);
                    h = Vector3(std::max(h.x, 1e-4f), std::max(h.y, 1e-4f), std::max(h.z, 1e-4f));
                    auto box = std::make_unique<btBoxShape>(ToBt(h));
                    box->setMargin(std::min({0.04f, h.x, h.y, h.z}));
                    btTransform t;
                    t.setIdentity();
                    // The centre takes the signed scale while the extents above took the absolute
                    // one: at an x scale of -1 a box centred at x = 2 moves to x = -2 and keeps
                    // its size.
                    t.setOrigin(ToBt(Vector3::Scale(b.center, r.scale)));
                    comp->addChildShape(t, box.get());
                    r.parts.push_back(std::move(box));
                }
            r.shape = std::move(comp);
            break;
        }
    }
}

// Gives the world pose of the collider's shape, without scale, which is already in the shape. The
// centre is scaled, then rotated: centre (0, 1, 0) at scale 2 on an unrotated object at (5, 0, 0)
// lands at (5, 2, 0). Meshes take no centre offset. An upright shape drops the rotation but its
// centre still swings with the object.
btTransform World::ColliderFrame(const ColliderRec& r) const {
    Vector3 pos, scale;
    Quaternion rot;
    r.collider->WorldFrame(pos, rot, scale);
    Vector3 origin = pos;
    if (r.desc.kind != ShapeDesc::Kind::Mesh) origin = pos + rot * Vector3::Scale(r.desc.center, scale);
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(origin));
    if (!r.desc.upright) t.setRotation(ToBt(rot));
    return t;
}

namespace {
bool IsIdentity(const btTransform& t) {
    // Loose enough for float round trips through the transform hierarchy.
    constexpr btScalar kTol2 = 1e-9f;
    const btMatrix3x3& m = t.getBasis();
    // The tolerance is for squared lengths, so the origin and each row of the basis may be off by
    // about 3e-5.
    return t.getOrigin().length2() < kTol2 && (m[0] - btVector3(1, 0, 0)).length2() < kTol2 &&
           (m[1] - btVector3(0, 1, 0)).length2() < kTol2 && (m[2] - btVector3(0, 0, 1)).length2() < kTol2;
}
}  // namespace

// Leaves the transform's scale out, because each collider's shape already carries its own.
btTransform World::BodyFrame(const BodyRec& b) const {
    Transform* tr = b.rb->transform();
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(tr->position()));
    t.setRotation(ToBt(tr->rotation()));
    return t;
}

// The record must have its own object. With forced bounds updates turned off, Bullet skips objects
// at rest, so the bounds are refreshed here; otherwise a moved static collider would still be
// found at its old place.
void World::PlaceOwnObject(ColliderRec& r) {
    btTransform t = ColliderFrame(r);
    r.object->setWorldTransform(t);
    r.object->setInterpolationWorldTransform(t);
    world_->updateSingleAabb(r.object.get());
    Wake(r);
}

// Gives the collider a Bullet object of its own. BuildShape has to run first, because the object
// borrows r.shape, and the old object must be gone. The entry kind chosen here is what PairWanted,
// Wake and ParkStill go by.
void World::AddOwnObject(ColliderRec& r) {
    r.object = std::make_unique<btCollisionObject>();
    r.object->setCollisionShape(r.shape.get());
    r.entry.collider = &r;
    r.entry.body = nullptr;
    r.entry.owner = r.collider->gameObject();
    using K = Entry::Kind;
    int flags = 0;
    if (dynamic_cast<CharacterController*>(r.collider)) {
        r.entry.kind = K::Controller;
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else if (r.body) {
        // A trigger riding a body: follows it, pairs as the body does.
        r.entry.kind = r.body->kinematic ? K::Kinematic : K::Dynamic;
        r.entry.body = nullptr;
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        r.entry.kind = K::Static;
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    // Overlaps with a trigger are still detected, but the solver does not push anything apart.
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.object->setCollisionFlags(flags);
    // Stops Bullet from putting it to sleep on its own timer; for kinematic entries ParkStill
    // decides that instead.
    if (flags & btCollisionObject::CF_KINEMATIC_OBJECT) r.object->setActivationState(DISABLE_DEACTIVATION);
    ridersStale_ = true;
    // Has to be set before the object joins the world, because the pair filter reads the entry
    // through it. The entry sits inside a separately allocated record, so its address holds while
    // colliders_ grows.
    r.object->setUserPointer(&r.entry);
    btTransform t = ColliderFrame(r);
    r.object->setWorldTransform(t);
    r.object->setInterpolationWorldTransform(t);
    // The group is one bit, the layer's own: layer 5 gives 0x20.
    world_->addCollisionObject(r.object.get(), static_cast<int>(1u << r.layer), MaskOf(r.layer));
    Wake(r);
}

// Does nothing when there is no object, so callers need not check. Step places the objects in
// riders_ without testing them, hence the stale mark.
void World::RemoveOwnObject(ColliderRec& r) {
    if (!r.object) return;
    world_->removeCollisionObject(r.object.get());
    r.object.reset();
    ridersStale_ = true;
}

void World::AddCollider(Collider* c) {
    if (c->rec()) return;
    // The transform watch, the component and Bullet all keep this record's address. colliders_
    // therefore holds owning pointers, and growing it moves the pointers and not the records.
    auto rec = std::make_unique<ColliderRec>();
    ColliderRec& r = *rec;
    r.collider = c;
    r.tr = c->transform();
    r.go = c->gameObject();
    r.ref = c;
    r.id = nextId_++;
    r.watch.owner = &r;
    r.watch.queue = &movedColliders_;
    r.tr->AddWatch(&r.watch);
    colliders_.push_back(std::move(rec));
    // Called after the push, so the newcomer is part of the count the lists are sized for.
    ReserveForObjects();
    c->SetRec(&r);
    ReaddCollider(r);
}

// (Re)builds a collider from its current settings and joins its body or the world.
void World::ReaddCollider(ColliderRec& r) {
    // Body and own object both let go of the old shape before BuildShape replaces it; a body still
    // holding it would be left with a freed shape.
    if (r.body) Detach(r);
    RemoveOwnObject(r);
    Collider* c = r.collider;
    // The shape version, scale, layer and transform version noted here are what SyncCollider and
    // CheckState compare against. Noting them on each rebuild keeps one change from causing a
    // second rebuild.
    r.desc = c->Shape();
    r.shapeVersion = c->shapeVersion();
    Vector3 p;
    Quaternion q;
    c->WorldFrame(p, q, r.scale);
    r.trigger = c->isTrigger();
    r.layer = c->gameObject()->layer();
    r.tfVersion = c->transform()->version();
    BuildShape(r);
    BodyRec* body = nullptr;
    // Controllers never join a body. A Rigidbody without a record is not in this world yet, so the
    // collider goes in without it, and AddBody picks it up later.
    if (!dynamic_cast<CharacterController*>(c))
        if (Rigidbody* rb = c->GetComponentInParent<Rigidbody>())
            if (rb->rec()) body = rb->rec();
    if (body && !r.trigger && r.desc.kind == ShapeDesc::Kind::Mesh && !body->kinematic) {
        Log::Warning("MeshCollider on " + c->gameObject()->name() +
                     " is static-only; it does not move with the dynamic body");
        body = nullptr;
    }
    r.body = body;
    if (body) {
        // The body's attached list holds all colliders that ride it, its children list only those
        // that make up its shape. A trigger stays out of the second and goes on to get its own
        // object.
        body->attached.push_back(&r);
        if (!r.trigger) {
            Attach(r);
            return;
        }
    }
    AddOwnObject(r);
}

void World::Attach(ColliderRec& r) {
    BodyRec& b = *r.body;
    b.children.push_back(&r);
    RebuildBody(&b);
}

// Takes the record out of both lists before the body is rebuilt, since the rebuild walks them.
// Only a solid child changes the body's shape, so a leaving trigger costs no rebuild.
void World::Detach(ColliderRec& r) {
    BodyRec* b = r.body;
    if (!b) return;
    auto& at = b->attached;
    at.erase(std::remove(at.begin(), at.end(), &r), at.end());
    auto& ch = b->children;
    const bool wasChild = std::find(ch.begin(), ch.end(), &r) != ch.end();
    ch.erase(std::remove(ch.begin(), ch.end(), &r), ch.end());
    r.body = nullptr;
    r.childIndex = -1;
    ridersStale_ = true;
    if (wasChild) RebuildBody(b);
}

// Clears each place that holds this record's address before the record is freed: the body's lists,
// Bullet, the component, the move queue, the transform's watches and the awake list. The stale
// mark makes Step rebuild riders_ before using it again.
void World::RemoveCollider(Collider* c) {
    ColliderRec* r = c->rec();
    if (!r) return;
    ForgetPairs(r->id);
    if (r->body) Detach(*r);
    RemoveOwnObject(*r);
    c->SetRec(nullptr);
    r->collider = nullptr;
    Unqueue(r->watch);
    if (r->watch.watched) r->watch.watched->RemoveWatch(&r->watch);
    ridersStale_ = true;
    // The flag guarantees the record is in the list, so the search cannot come back empty-handed.
    if (r->awakeListed) awakeColliders_.erase(std::find(awakeColliders_.begin(), awakeColliders_.end(), r));
    auto it = std::find_if(colliders_.begin(), colliders_.end(), [r](auto& p) { return p.get() == r; });
    if (it != colliders_.end()) colliders_.erase(it);
}

// Drops the remembered pairs in which this id is either half of the key. For id 3 both (3, 7) and
// (1, 3) go, and no Exit is sent for them later. The remaining pairs keep their order, which the
// merge in DispatchEvents needs.
void World::ForgetPairs(int id) {
    if (dispatching_) {
        forgotten_.push_back(id);  // the messages being sent still read pairs_
        return;
    }
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                [id](const PairState& p) {
                                    return static_cast<int>(p.key >> 32) == id ||
                                           static_cast<int>(p.key & 0xffffffffu) == id;
                                }),
                 pairs_.end());
}

// ---- bodies ---------------------------------------------------------------------------------

void World::AddBody(Rigidbody* rb) {
    if (rb->rec()) return;
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.rb = rb;
    b.id = nextBodyId_++;
    b.watch.owner = &b;
    b.watch.queue = &movedBodies_;
    rb->transform()->AddWatch(&b.watch);
    bodies_.push_back(std::move(rec));
    ReserveForObjects();
    // Has to come before the loop at the end: ReaddCollider finds this body through rb->rec().
    rb->SetRec(&b);
    b.entry.body = &b;
    b.entry.owner = nullptr;
    // Zero mass is only a start; RebuildBody below sets the mass, flags and layer and puts the
    // body into the world.
    btRigidBody::btRigidBodyConstructionInfo info(0, &b.motion, nullptr);
    // A Bullet body always needs a shape, and this one stands in while the body has no solid
    // colliders.
    b.empty = std::make_unique<btEmptyShape>();
    info.m_collisionShape = b.empty.get();
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.entry);
    RebuildBody(&b);
    // Colliders already live on this object and its children now move with the body.
    for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>()) {
        if (!c->rec() || c->rec()->body == &b) continue;
        // A collider below a nested Rigidbody belongs to that nearer one and stays there.
        if (c->GetComponentInParent<Rigidbody>() != rb) continue;
        ReaddCollider(*c->rec());
    }
}

void World::RemoveBody(Rigidbody* rb) {
    BodyRec* b = rb->rec();
    if (!b) return;
    if (b->inWorld) world_->removeRigidBody(b->body.get());
    b->inWorld = false;
    // Cleared before the colliders are placed again, so ReaddCollider cannot attach them to the
    // body that is leaving.
    rb->SetRec(nullptr);
    Unqueue(b->watch);
    if (b->watch.watched) b->watch.watched->RemoveWatch(&b->watch);
    ridersStale_ = true;
    // A copy, because the lists are emptied before the loop. With r->body null as well,
    // ReaddCollider skips Detach, which would rebuild the departing body and put it back into the
    // world.
    std::vector<ColliderRec*> was = b->attached;
    b->children.clear();
    b->attached.clear();
    for (ColliderRec* r : was) {
        r->body = nullptr;
        r->childIndex = -1;
        // Colliders that stay live become static (or join an outer body).
        if (r->collider && r->collider->isLive() && r->collider->gameObject()->activeInHierarchy())
            ReaddCollider(*r);
        else
            RemoveOwnObject(*r);
    }
    if (b->awakeListed) awakeBodies_.erase(std::find(awakeBodies_.begin(), awakeBodies_.end(), b));
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [b](auto& p) { return p.get() == b; });
    if (it != bodies_.end()) bodies_.erase(it);
}

// Brings the Bullet body in line with its component, layer and children. It is taken out and added
// again because Bullet fixes the filter group and mask, and applies world gravity, when a body is
// added. Attach, Detach, AddBody and the sync code all come through here, so it has to work with
// no children and on a body not yet in the world.
void World::RebuildBody(BodyRec* bp) {
    BodyRec& b = *bp;
    Rigidbody* rb = b.rb;
    btRigidBody* body = b.body.get();
    if (b.inWorld) world_->removeRigidBody(body);
    b.inWorld = false;
    // Read before anything is changed, so that a moving body keeps its speed when it merely gains
    // or loses a collider.
    const btVector3 lin = body->getLinearVelocity(), ang = body->getAngularVelocity();
    const bool wasKinematic = b.kinematic;
    ridersStale_ = true;

    b.kinematic = rb->isKinematic();
    b.layer = rb->gameObject()->layer();
    b.entry.kind = b.kinematic ? Entry::Kind::Kinematic : Entry::Kind::Dynamic;
    // Triggers riding the body pair as it does, so their kind follows when it switches between
    // kinematic and dynamic.
    for (ColliderRec* r : b.attached)
        if (r->object) r->entry.kind = b.entry.kind;

    const btTransform frame = BodyFrame(b);
    const btTransform inv = frame.inverse();
    if (b.children.empty()) {
        // In each branch the body gets its new shape before the old compound is freed, so it never
        // points at a dead one.
        body->setCollisionShape(b.empty.get());
        b.compound.reset();
    } else if (b.children.size() == 1 && IsIdentity(inv * ColliderFrame(*b.children[0]))) {
        // One collider at the body's origin: its own shape, without the compound's cost.
        ColliderRec* r = b.children[0];
        r->local.setIdentity();
        r->childIndex = 0;
        body->setCollisionShape(r->shape.get());
        b.compound.reset();
    } else {
        auto comp = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderRec* r = b.children[i];
            // The collider's pose as seen from the body: with an unrotated body at (5, 0, 0) and a
            // collider at (5, 2, 0), local is (0, 2, 0). SyncCollider compares against it later.
            r->local = inv * ColliderFrame(*r);
            r->childIndex = static_cast<int>(i);
            comp->addChildShape(r->local, r->shape.get());
        }
        body->setCollisionShape(comp.get());
        b.compound = std::move(comp);  // the old one goes after the body stops using it
    }

    // Bullet moves only bodies with a mass above zero, so a dynamic body gets at least 1e-4 and a
    // kinematic one exactly zero. Without children the inertia stays zero, which Bullet takes as
    // no turning.
    const float mass = b.kinematic ? 0.0f : std::max(rb->mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    // From whichever shape the body has: a lone collider at the origin turns too.
    if (mass > 0 && !b.children.empty()) body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
    // Drag is scaled and held within Bullet's range of 0 to 1: a drag of 5 gives 0.1, and 50 or
    // more gives full damping.
    body->setDamping(std::min(std::max(rb->drag(), 0.0f) * 0.02f, 1.0f),
                     std::min(std::max(rb->angularDrag(), 0.0f) * 0.02f, 1.0f));
    body->setAngularFactor(rb->freezeRotation() ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    // setMassProps has just marked a zero-mass body as static. That flag is cleared after it, so a
    // kinematic body counts as kinematic and not as fixed.
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    // addRigidBody gives a dynamic body the world's gravity unless this flag is set, so setting
    // gravity to zero below would not be enough by itself.
    int bflags = body->getFlags();
    if (rb->useGravity())
        bflags &= ~BT_DISABLE_WORLD_GRAVITY;
    else
        bflags |= BT_DISABLE_WORLD_GRAVITY;
    body->setFlags(bflags);
    body->setGravity(rb->useGravity() && !b.kinematic ? world_->getGravity() : btVector3(0, 0, 0));

    body->setWorldTransform(frame);
    body->setInterpolationWorldTransform(frame);
    b.motion.setWorldTransform(frame);
    // Noted so that a queued move already covered by this placement is skipped by SyncBody.
    b.tfVersion = rb->transform()->version();
    if (b.kinematic) {
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
        // A body that was kinematic until now starts from rest; its old velocity came from being
        // placed, not from forces.
        if (wasKinematic != b.kinematic) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            body->setLinearVelocity(lin);
            body->setAngularVelocity(ang);
        }
    }
    // The entry, flags, mass and shape must be final by now, since adding the body can already
    // create pairs.
    world_->addRigidBody(body, static_cast<int>(1u << b.layer), MaskOf(b.layer));
    b.inWorld = true;
    Wake(b);
    for (ColliderRec* r : b.attached)
        if (r->object) Wake(*r);
}

// ---- sync -----------------------------------------------------------------------------------

void World::Unqueue(TransformWatch& w) {
    // Needed before a record is freed, or the next drain would read a dead watch. The flag saves
    // the search when the watch is not queued.
    if (!w.pending) return;
    w.pending = false;
    std::erase(*w.queue, &w);
}

// Carries outside changes into Bullet, and costs one comparison and two empty checks when nothing
// changed. A new stateWrites value makes CheckState look over all records for changed kinematic
// flags, layers and shapes; the queues then handle only what moved.
void World::Sync() {
    const uint64_t state = Transform::stateWrites();
    if (state == syncedState_ && movedBodies_.empty() && movedColliders_.empty()) return;
    if (state != syncedState_) {
        syncedState_ = state;
        CheckState();
    }
    // In creation order, as a walk over every record would go. Bodies first: their children's
    // placement is relative to them.
    DrainInCreationOrder<BodyRec>(movedBodies_, syncing_, [this](BodyRec& r) { SyncBody(r); });
    DrainInCreationOrder<ColliderRec>(movedColliders_, syncing_, [this](ColliderRec& r) { SyncCollider(r); });
}

// RebuildBody and ReaddCollider add and remove no records, so both can be called while these loops
// run.
void World::CheckState() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        ++syncVisits_;
        if (b.kinematic != b.rb->isKinematic() || b.layer != b.rb->gameObject()->layer()) RebuildBody(&b);
    }
    for (auto& rp : colliders_) {
        ColliderRec& r = *rp;
        if (!r.collider) continue;
        ++syncVisits_;
        if (r.collider->shapeVersion() != r.shapeVersion || r.go->layer() != r.layer) ReaddCollider(r);
    }
}

void World::SyncBody(BodyRec& b) {
    ++syncVisits_;
    Rigidbody* rb = b.rb;
    if (b.kinematic != rb->isKinematic() || b.layer != rb->gameObject()->layer()) {
        RebuildBody(&b);
        return;
    }
    const uint32_t v = rb->transform()->version();
    if (v == b.tfVersion) return;  // written back by a step
    b.tfVersion = v;
    const btTransform frame = BodyFrame(b);
    // Bullet reads a kinematic body's pose from its motion state at each step, so setting the
    // world transform alone would be undone.
    b.motion.setWorldTransform(frame);
    b.body->setWorldTransform(frame);
    // A kinematic body keeps its old interpolation pose on purpose: Bullet gets its velocity from
    // the distance between the two, which lets a moving platform carry and push things. For a
    // dynamic body the same gap would read as motion, so both poses are set.
    if (!b.kinematic) {
        // Placed by code (a pool, a respawn): teleport.
        b.body->setInterpolationWorldTransform(frame);
        b.body->activate(true);
    }
    world_->updateSingleAabb(b.body.get());
    Wake(b);
}

void World::SyncCollider(ColliderRec& r) {
    Collider* c = r.collider;
    if (!c) return;
    ++syncVisits_;
    Transform* tr = r.tr;
    const uint32_t v = tr->version();
    const bool moved = v != r.tfVersion;
    bool rebuild = c->shapeVersion() != r.shapeVersion || r.go->layer() != r.layer;
    if (!rebuild && moved) {
        // The shape holds the scale, so a new scale needs a rebuild. The limit is a squared
        // length, about 1e-5 of scale, and lets rounding in the parent chain pass.
        const Vector3 s = tr->lossyScale();
        rebuild = (s - r.scale).sqrMagnitude() > 1e-10f;
    }
    if (rebuild) {
        ReaddCollider(r);
        return;
    }
    if (!moved) return;
    r.tfVersion = v;
    if (r.object) {
        PlaceOwnObject(r);
    } else if (r.body && r.childIndex >= 0) {
        // When a parent move shifts body and child together, the local pose comes out unchanged
        // and nothing is done. Only a child that moved against its body gets past the test below.
        const btTransform local = BodyFrame(*r.body).inverse() * ColliderFrame(r);
        if (!IsIdentity(r.local.inverse() * local)) {
            // Without a compound the body uses the child's shape directly and has nowhere to keep
            // an offset; the rebuild makes a compound that does.
            if (!r.body->compound) {
                RebuildBody(r.body);  // no longer at the body's origin
            } else {
                r.local = local;
                r.body->compound->updateChildTransform(r.childIndex, local, true);
                world_->updateSingleAabb(r.body->body.get());
                Wake(*r.body);
            }
        }
    }
}

// ---- step and messages ----------------------------------------------------------------------

void World::Step(float dt) {
    // A handler that calls Step gets nothing: the pair and event lists are in use while messages
    // go out, and a nested step would overwrite them.
    if (dt <= 0 || dispatching_) return;
    Sync();
    for (auto& b : bodies_) b->stepVelocity = b->body->getLinearVelocity();
    // With zero substeps Bullet takes one step of exactly dt and does not split it into fixed
    // slices.
    world_->stepSimulation(dt, 0);
    ++steps_;
    // Bullet's broadphase trees grow leaf by leaf as a course loads, and every query walks them:
    // balance them once the new objects have settled into the tree of resting ones (a few steps).
    const int objects = world_->getNumCollisionObjects();
    // Growth is measured against the last count: after 100 objects the limit is 100 + 25 + 16 =
    // 141, so the 142nd starts it, and a count made at step 10 balances at step 13. Further growth
    // past the new limit before then moves the date again.
    if (objects > balancedCount_ + balancedCount_ / 4 + 16) {
        balancedCount_ = objects;
        balanceAt_ = steps_ + 3;
    }
    if (steps_ == balanceAt_) broadphase_->optimize();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyRec& b = *bodies_[i];
        if (b.kinematic || !b.inWorld || !b.body->isActive()) continue;  // resting bodies did not move
        const btTransform& t = b.body->getWorldTransform();
        Transform* tr = b.rb->transform();
        tr->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        // A transform left dirty would not bump its version on the next parent move: clean it.
        tr->position();
        // Storing the version after the write makes SyncBody see no change; otherwise the next
        // Sync would treat the step's own result as a teleport.
        b.tfVersion = tr->version();
        for (ColliderRec* r : b.children)
            if (r->collider) {
                // The children's transforms moved along with the body, so their versions are taken
                // too, or each would look moved in the next Sync.
                r->collider->transform()->position();
                r->tfVersion = r->collider->transform()->version();
            }
    }
    // Triggers riding dynamic bodies follow them now.
    if (ridersStale_) {
        riders_.clear();
        // Picks the triggers on dynamic bodies: solid children have no object of their own, and
        // those on kinematic bodies are moved through their watches.
        for (auto& r : colliders_)
            if (r->object && r->body && !r->body->kinematic && r->collider) riders_.push_back(r.get());
        ridersStale_ = false;
    }
    for (ColliderRec* r : riders_) {
        PlaceOwnObject(*r);  // reads the transform, leaving it clean
        r->tfVersion = r->collider->transform()->version();
    }
    ParkStill();
    // Comes last because handlers may add, remove or move anything; by now the poses are written
    // back and the loops over the records are done.
    DispatchEvents();
}

// Notes the step of the last move and starts the countdown in ParkStill. Only static and kinematic
// entries are listed; controllers and triggers on dynamic bodies are never parked.
void World::Wake(ColliderRec& r) {
    if (!r.object) return;
    r.movedStep = steps_;
    if (r.object->getActivationState() == ISLAND_SLEEPING) r.object->forceActivationState(DISABLE_DEACTIVATION);
    using K = Entry::Kind;
    if (!r.awakeListed && (r.entry.kind == K::Static || r.entry.kind == K::Kinematic)) {
        r.awakeListed = true;
        awakeColliders_.push_back(&r);
    }
}

void World::Wake(BodyRec& b) {
    b.movedStep = steps_;
    if (!b.kinematic) return;  // dynamic bodies sleep as Bullet decides
    if (b.body->getActivationState() == ISLAND_SLEEPING) b.body->forceActivationState(DISABLE_DEACTIVATION);
    if (!b.awakeListed) {
        b.awakeListed = true;
        awakeBodies_.push_back(&b);
    }
}

// Puts static and kinematic objects that have stopped moving to sleep, since Bullet skips pairs in
// which both sides rest. One moved at step count 10 is kept after the next step (11 - 10 = 1) and
// parked after the one following (12 - 10 = 2), unless Wake is called again.
void World::ParkStill() {
    // Two steps: a kinematic body's velocity (from its last two placements) is zero again.
    using K = Entry::Kind;
    // Entries that stay are moved down to the front in order and the rest is cut off, so the list
    // is filtered in place.
    size_t keep = 0;
    for (ColliderRec* r : awakeColliders_) {
        // The kind may have changed since the record was listed; such an entry is only taken off
        // the list and its activation is left alone.
        const bool still = r->entry.kind == K::Static || r->entry.kind == K::Kinematic;
        if (r->object && still && steps_ - r->movedStep < 2) {
            awakeColliders_[keep++] = r;
            continue;
        }
        r->awakeListed = false;
        if (r->object && still) r->object->forceActivationState(ISLAND_SLEEPING);
    }
    awakeColliders_.resize(keep);
    keep = 0;
    for (BodyRec* b : awakeBodies_) {
        if (b->kinematic && b->inWorld && steps_ - b->movedStep < 2) {
            awakeBodies_[keep++] = b;
            continue;
        }
        b->awakeListed = false;
        if (b->kinematic && b->inWorld) b->body->forceActivationState(ISLAND_SLEEPING);
    }
    awakeBodies_.resize(keep);
}

// Finds the game collider behind a Bullet object. An own object names its collider directly; for a
// body the index picks the child, which works because RebuildBody adds children to the compound in
// list order.
Collider* World::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    auto* e = static_cast<const Entry*>(o->getUserPointer());
    if (!e) return nullptr;
    if (e->collider) return e->collider->collider;
    if (e->body) {
        const auto& ch = e->body->children;
        if (childIndex >= 0 && childIndex < static_cast<int>(ch.size())) return ch[childIndex]->collider;
        if (ch.size() == 1) return ch[0]->collider;
        // Without a compound the index need not name a child, so anything out of range falls back
        // to the first one.
        if (!ch.empty()) return ch[0]->collider;
    }
    return nullptr;
}

// Each waiting watch is queued once and each object is listed once, so these lists never need
// more than the object count: sized here, in the frame an object joins, with room to spare.
// Bullet's heap gets room for the growth of pairs and contacts the newcomer may bring.
void World::ReserveForObjects() {
    const size_t n = colliders_.size() + bodies_.size();
    // At 100 objects this makes room for 166, so a list grows again only at about the 167th and
    // not with each newcomer.
    const size_t room = n + n / 2 + 16;
    auto fit = [&](auto& list) {
        if (list.capacity() < n) list.reserve(room);
    };
    fit(movedBodies_);
    fit(movedColliders_);
    fit(syncing_);
    fit(riders_);
    fit(awakeColliders_);
    fit(awakeBodies_);
    fit(overlapScratch_);
    SharedBulletHeap().Reserve(kSlabBytes / 4);
}

// Gathers touches, sorts them by pair key, folds each group into one PairState, and merges the
// result with last step's pairs_. Both lists must be sorted by key for the merge to work. Events
// are all collected before the first one is sent, so what a handler changes cannot alter which
// messages this step has.
void World::DispatchEvents() {
    // Every touching point as (pair key, point); grouped by key after one sort.
    raw_.clear();
    using K = Entry::Kind;
    // Resting bodies keep their pairs but send no Stay: two dynamic bodies Bullet put to
    // sleep (objects at rest by ParkStill still report theirs).
    auto sleeping = [](const Entry* e, const btCollisionObject* o) {
        return e->kind == K::Dynamic && e->body && !o->isActive();
    };
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        auto* e0 = static_cast<const Entry*>(m->getBody0()->getUserPointer());
        auto* e1 = static_cast<const Entry*>(m->getBody1()->getUserPointer());
        if (!e0 || !e1) continue;
        const bool controller = e0->kind == K::Controller || e1->kind == K::Controller;
        const bool dynamic = e0->kind == K::Dynamic || e1->kind == K::Dynamic;
        const bool asleep = sleeping(e0, m->getBody0()) && sleeping(e1, m->getBody1());
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // Resting pairs only need to be known, not measured: one point does.
            if (asleep && !raw_.empty() && raw_.back().manifold == i) break;
            Collider* c0 = ColliderOf(m->getBody0(), p.m_index0);
            Collider* c1 = ColliderOf(m->getBody1(), p.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->rec() || !c1->rec()) continue;
            const bool trig = c0->isTrigger() || c1->isTrigger();
            if (trig) {
                // A trigger needs real overlap, because Bullet also keeps points for shapes that
                // are merely close. Solid pairs get 0.01 of slack below, so a resting body whose
                // gap wavers around zero does not flip between Enter and Exit.
                if (p.getDistance() >= 0) continue;
            } else {
                // Contacts only for a dynamic body; controllers report through Move.
                if (controller || !dynamic || p.getDistance() > 0.01f) continue;
            }
            raw_.push_back({PairKey(c0->rec()->id, c1->rec()->id), i, k, c0, c1, trig, asleep});
        }
    }
    // Trigger pairs: the child pairs their overlap test found (no manifold, no points).
    const auto& triggerPairs = dispatcher_->triggerPairs();
    for (size_t t = 0; t < triggerPairs.size(); ++t) {
        const TriggerPairAlgorithm& tp = *triggerPairs[t];
        if (tp.touchCount() == 0) continue;
        const btCollisionObject* o0 = tp.object0();
        const btCollisionObject* o1 = tp.object1();
        auto* e0 = static_cast<const Entry*>(o0->getUserPointer());
        auto* e1 = static_cast<const Entry*>(o1->getUserPointer());
        if (!e0 || !e1) continue;
        const bool asleep = sleeping(e0, o0) && sleeping(e1, o1);
        const int* touch = tp.touches();
        for (int k = 0; k < tp.touchCount(); ++k) {
            Collider* c0 = ColliderOf(o0, touch[2 * k]);
            Collider* c1 = ColliderOf(o1, touch[2 * k + 1]);
            if (!c0 || !c1 || c0 == c1 || !c0->rec() || !c1->rec()) continue;
            if (!c0->isTrigger() && !c1->isTrigger()) continue;
            // Indices go on after the n manifolds, so a trigger entry can never be mistaken for a
            // manifold. They are not used to look up points, because contacts are skipped for
            // triggers.
            raw_.push_back({PairKey(c0->rec()->id, c1->rec()->id), n + static_cast<int>(t), k, c0, c1, true, asleep});
        }
    }
    std::sort(raw_.begin(), raw_.end());
    auto hasReceivers = [](Collider* c) { return HasBehaviours(c); };
    // The lists of the last step are reused: steady contact frames allocate nothing here.
    HeapList<PairState> now;
    now.swap(pairSpare_);
    now.clear();
    for (size_t i = 0; i < raw_.size();) {
        const RawPoint& r = raw_[i];
        PairState ps;
        if (contactSpare_.empty()) {
            // More pairs than ever before: lists for as many again at once, each sized for the
            // most a pair keeps, so they never grow as they pass from pair to pair.
            const size_t more = std::max<size_t>(16, pairs_.size() + now.size());
            for (size_t k = 0; k < more; ++k) contactSpare_.emplace_back().reserve(8);
        }
        ps.contacts = std::move(contactSpare_.back());
        contactSpare_.pop_back();
        ps.key = r.key;
        ps.trigger = r.trigger;
        ps.asleep = r.asleep;
        // The lower id becomes a, whichever side Bullet listed first, so a pair keeps its a and b
        // from step to step.
        const bool c0First = r.c0->rec()->id < r.c1->rec()->id;
        ps.a = c0First ? r.c0 : r.c1;
        ps.b = c0First ? r.c1 : r.c0;
        // If neither side has scripts, nobody would read the contacts, so only the pair itself is
        // remembered.
        const bool wantContacts = !r.trigger && (hasReceivers(r.c0) || hasReceivers(r.c1));
        size_t j = i;
        for (; j < raw_.size() && raw_[j].key == r.key; ++j) {
            // Keeps at most 8 contacts but walks on to the end of the group: with 12 points 8 are
            // stored and j still moves by 12. Stopping early would make the rest look like a
            // second pair with the same key.
            if (!wantContacts || ps.contacts.size() >= 8) continue;
            const btManifoldPoint& p =
                dispatcher_->getManifoldByIndexInternal(raw_[j].manifold)->getContactPoint(raw_[j].point);
            // Normal on B points from B to A.
            const bool aIs0 = ps.a.get() == raw_[j].c0;
            // The stored contact is seen from a, with its normal pointing toward a. If a was
            // Bullet's second object, the other surface point is used and the normal is turned
            // round.
            ContactPoint cp;
            cp.point = FromBt(aIs0 ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
            cp.normal = FromBt(aIs0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
            cp.separation = p.getDistance();
            cp.thisCollider = ps.a.get();
            cp.otherCollider = ps.b.get();
            ps.contacts.push_back(cp);
        }
        now.push_back(std::move(ps));
        i = j;
    }

    using Event = PairEvent;
    HeapList<Event>& trig = trigEvents_;
    HeapList<Event>& coll = collEvents_;
    trig.clear();
    coll.clear();
    HeapList<PairState> prev = std::move(pairs_);
    size_t i = 0, j = 0;
    // Walks both sorted lists at once. Kind 0 is Enter, 1 is Stay, 2 is Exit: with old keys 3 and
    // 5 and new keys 5 and 8, pair 3 exits, 5 stays and 8 enters.
    while (i < prev.size() || j < now.size()) {
        if (j >= now.size() || (i < prev.size() && prev[i].key < now[j].key)) {
            (prev[i].trigger ? trig : coll).push_back({2, &prev[i]});
            ++i;
        } else if (i >= prev.size() || now[j].key < prev[i].key) {
            (now[j].trigger ? trig : coll).push_back({0, &now[j]});
            ++j;
        } else {
            // A pair that switched kind (a collider turned into a trigger) starts over.
            if (prev[i].trigger != now[j].trigger) {
                (prev[i].trigger ? trig : coll).push_back({2, &prev[i]});
                (now[j].trigger ? trig : coll).push_back({0, &now[j]});
            } else if (!now[j].asleep) {
                (now[j].trigger ? trig : coll).push_back({1, &now[j]});
            }
            ++i;
            ++j;
        }
    }
    // The events already point at elements of this list, so the move has to hand over the storage
    // itself.
    pairs_ = std::move(now);  // left alone until the messages are out (see ForgetPairs)

    // From here until it is cleared, Step returns at once and ForgetPairs only notes the id.
    dispatching_ = true;
    // Tested again and again below, because any handler may unregister or switch off either
    // collider. A pair with a side that is gone or inactive gets no message, not even Exit.
    auto live = [](Collider* c) { return c && c->rec() && c->gameObject()->activeInHierarchy(); };
    for (const Event& ev : trig) {
        Collider* a = ev.pair->a.get();
        Collider* b = ev.pair->b.get();
        if (!live(a) || !live(b)) continue;
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? a : b;
            Collider* other = side == 0 ? b : a;
            // The first side's handlers may have removed either collider, which ends the pair's
            // messages.
            if (!live(self) || !live(other)) break;
            SendToBehaviours(self, [&](Script* mb) {
                if (!live(other)) return;
                if (ev.kind == 0)
                    mb->OnTriggerEnter(other);
                else if (ev.kind == 1)
                    mb->OnTriggerStay(other);
                else
                    mb->OnTriggerExit(other);
            });
        }
    }
    for (const Event& ev : coll) {
        Collider* a = ev.pair->a.get();
        Collider* b = ev.pair->b.get();
        if (!live(a) || !live(b)) continue;
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? a : b;
            Collider* other = side == 0 ? b : a;
            if (!live(self) || !live(other)) break;
            // Saves filling in the Collision when the target has no scripts.
            if (!HasBehaviours(self)) continue;
            // One message at a time: the contacts' list is kept from one to the next.
            Collision& col = collisionScratch_;
            col.contacts.clear();
            col.collider = other;
            col.gameObject = other->gameObject();
            col.rigidbody = other->attachedRigidbody();
            col.transform = col.rigidbody ? col.rigidbody->transform() : other->transform();
            // Velocities from before the step: the solver has already stopped the impact.
            Rigidbody* mine = self->attachedRigidbody();
            // Each side sees the velocity from its own view: a body falling at (0, -5, 0) onto a
            // static floor gets (0, -5, 0), and the floor gets (0, 5, 0). A side without a body
            // counts as standing still.
            const Vector3 va = mine && mine->rec() ? FromBt(mine->rec()->stepVelocity) : Vector3::zero;
            const Vector3 vb = col.rigidbody && col.rigidbody->rec()
                                   ? FromBt(col.rigidbody->rec()->stepVelocity)
                                   : Vector3::zero;
            col.relativeVelocity = va - vb;
            if (ev.kind != 2) {
                // Copied by value, because the stored contacts belong to side a and must stay so.
                // For side b the copy gets a turned normal and swapped colliders.
                for (ContactPoint cp : ev.pair->contacts) {
                    if (side == 1) {
                        cp.normal = -cp.normal;
                        std::swap(cp.thisCollider, cp.otherCollider);
                    }
                    col.contacts.push_back(cp);
                }
            }
            SendToBehaviours(self, [&](Script* mb) {
                if (!live(other)) return;
                if (ev.kind == 0)
                    mb->OnCollisionEnter(col);
                else if (ev.kind == 1)
                    mb->OnCollisionStay(col);
                else
                    mb->OnCollisionExit(col);
            });
        }
    }
    dispatching_ = false;
    trig.clear();
    coll.clear();
    for (PairState& p : prev) {
        // Emptied lists go back to the spares with their capacity, ready for the next step's
        // pairs.
        p.contacts.clear();
        contactSpare_.push_back(std::move(p.contacts));
    }
    prev.clear();
    pairSpare_ = std::move(prev);
    if (!forgotten_.empty()) {
        // Ids noted during the messages are dealt with now that dispatching_ is off. The list is
        // swapped out first, since ForgetPairs could add to forgotten_, and swapped back to keep
        // its capacity.
        std::vector<int> gone;
        gone.swap(forgotten_);
        for (int id : gone) ForgetPairs(id);
        gone.clear();
        if (forgotten_.empty()) forgotten_.swap(gone);
    }
}

// ---- layer matrix ---------------------------------------------------------------------------

void World::SetIgnore(int a, int b, bool ignore) {
    // Layers are bit positions in a 32-bit row, so anything else would shift out of range.
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision: layers must be in [0, 31]");
        return;
    }
    // The matrix is kept symmetric: ignoring 2 and 5 clears bit 5 in row 2 and bit 2 in row 5. One
    // row is therefore enough to tell whether anything changed, and an unchanged matrix skips the
    // costly refresh.
    const uint32_t before = rows_[a];
    if (ignore) {
        rows_[a] &= ~(1u << b);
        rows_[b] &= ~(1u << a);
    } else {
        rows_[a] |= 1u << b;
        rows_[b] |= 1u << a;
    }
    if (rows_[a] != before) RefreshAll();
}

void World::RefreshAll() {
    // New pairs between objects at rest would not be tested: wake everyone.
    for (auto& r : colliders_) Wake(*r);
    for (auto& b : bodies_)
        if (b->inWorld) Wake(*b);
    for (auto& r : colliders_)
        if (r->object && r->object->getBroadphaseHandle()) {
            // Bullet copied the mask when the object was added, so the new row has to be written
            // to each proxy. Refreshing the proxy then drops its pairs and looks for them again;
            // as the filter asks both sides, a newly allowed pair shows up once the second of the
            // two has been refreshed.
            r->object->getBroadphaseHandle()->m_collisionFilterMask = MaskOf(r->layer);
            world_->refreshBroadphaseProxy(r->object.get());
        }
    for (auto& b : bodies_)
        if (b->inWorld && b->body->getBroadphaseHandle()) {
            b->body->getBroadphaseHandle()->m_collisionFilterMask = MaskOf(b->layer);
            world_->refreshBroadphaseProxy(b->body.get());
        }
}

}  // namespace physics_detail

// ---- module ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::World>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// For callers that need a world; where there may be no runtime or no physics module, TryCurrent
// gives null instead.
PhysicsWorld& PhysicsWorld::Current() {
    return Runtime::Current().Module<PhysicsWorld>();
}
PhysicsWorld* PhysicsWorld::TryCurrent() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->FindModule<PhysicsWorld>() : nullptr;
}
long PhysicsWorld::stepCount() const {
    return impl_->steps();
}
// Counts the records looked at by CheckState, SyncBody and SyncCollider, so it shows how much work
// syncing does; it stands still while nothing changes.
long PhysicsWorld::syncVisits() const {
    return impl_->syncVisits();
}
int PhysicsWorld::colliderCount() const {
    return impl_->colliderCount();
}
int PhysicsWorld::rigidbodyCount() const {
    return impl_->bodyCount();
}

}  // namespace vorn
