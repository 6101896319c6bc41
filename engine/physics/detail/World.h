// Bullet side of the physics module. Only .cpp files of engine/physics include this header.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Script.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/BulletHeap.h"
#include "engine/physics/detail/TriggerPairs.h"

namespace vorn {
class Runtime;
}

namespace vorn::physics_detail {

struct BodyRec;

// Stored in every Bullet object's user pointer.
struct Entry {
    enum class Kind { Static, Kinematic, Dynamic, Controller };
    Kind kind = Kind::Static;
    struct ColliderRec* collider = nullptr;  // own object of one collider
    BodyRec* body = nullptr;                 // a body's rigid object (children by index)
    GameObject* owner = nullptr;             // object whose own colliders never pair with this
};

struct ColliderRec {
    Collider* collider = nullptr;
    Transform* tr = nullptr;
    TransformWatch watch;  // queued when the transform, a parent or the shape changes
    GameObject* go = nullptr;
    Ref<Collider> ref;
    int id = 0;  // creation order: stable pair keys and message order
    ShapeDesc desc;
    Vector3 scale = Vector3::one;
    bool trigger = false;
    int layer = 0;
    uint32_t tfVersion = ~0u;
    uint32_t shapeVersion = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> parts;  // children of a compound shape
    std::unique_ptr<btStridingMeshInterface> mesh;
    std::vector<float> meshVerts;
    std::vector<int> meshIdx;
    std::unique_ptr<btCollisionObject> object;  // own object (static, trigger, controller)
    Entry entry;
    BodyRec* body = nullptr;  // the body it moves with
    int childIndex = -1;      // index in the body's compound, -1 when it has its own object
    btTransform local;        // placement in the body's frame (children)
    long movedStep = 0;       // the step it was last placed in (see World::ParkStill)
    bool awakeListed = false;
    // The scripts of the object its messages go to, gathered again only when that object
    // changes or any object's components do (see ComponentWrites).
    // Kept in place (a steady frame allocates nothing); -1 when more than fit.
    GameObject* scriptsOf = nullptr;
    uint64_t scriptsStamp = 0;
    int scriptCount = 0;
    std::array<Script*, 6> scripts{};
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    int id = 0;            // creation order, as colliders'
    TransformWatch watch;  // queued when the transform or a parent changes
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    btDefaultMotionState motion;
    std::vector<ColliderRec*> children;  // compound order
    std::vector<ColliderRec*> attached;  // every collider moving with it (triggers too)
    Entry entry;
    uint32_t tfVersion = ~0u;
    int layer = 0;
    bool kinematic = false;
    btVector3 stepVelocity{0, 0, 0};  // before the last step: what contacts report
    bool inWorld = false;
    long movedStep = 0;
    bool awakeListed = false;
};

// One touching point of a step, before grouping by pair.
struct RawPoint {
    uint64_t key;
    int manifold, point;
    Collider *c0, *c1;
    bool trigger, asleep;
    bool operator<(const RawPoint& o) const {
        return key != o.key ? key < o.key : manifold != o.manifold ? manifold < o.manifold : point < o.point;
    }
};

struct PairState;
struct PairEvent {
    int kind;  // 0 enter, 1 stay, 2 exit
    const PairState* pair;
};

struct PairState {
    uint64_t key = 0;
    Ref<Collider> a, b;
    bool trigger = false;
    bool asleep = false;                 // both sides at rest: no Stay
    HeapList<ContactPoint> contacts;  // from a's side
    bool operator<(const PairState& o) const { return key < o.key; }
};

// One blocking hit of a controller sweep.
struct MoveHit {
    bool hit = false;
    float dist = 0;  // how far the capsule may move (skin kept)
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    const btCollisionObject* obj = nullptr;
    int child = -1;
};

// Buffers of a controller move, kept between moves.
struct MoveScratch {
    std::vector<MoveHit> hits;
    std::vector<ControllerColliderHit> out;
    std::vector<Ref<Script>> targets;
    std::vector<Ref<Collider>> alive;
};

class World {
public:
    World();
    ~World();

    // Components joining and leaving.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void RebuildBody(BodyRec* b);  // mass, kinematic switch, gravity, shape list

    // Transform and shape edits reach Bullet. Visits only what was queued since the last
    // sync (see TransformWatch), plus every record's layer, shape and kind after one of
    // those changed somewhere (Transform::stateWrites).
    void Sync();
    // Records the syncs have visited so far (tests).
    long syncVisits() const { return syncVisits_; }
    // A changed collider shape reaches Bullet at the next sync.
    static void ShapeChanged(ColliderRec& r) { Queue(r.watch); }
    void Step(float dt);
    long steps() const { return steps_; }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    int bodyCount() const { return static_cast<int>(bodies_.size()); }

    int Move(CharacterController* cc, const Vector3& motion);

    // Queries.
    struct RayHitRaw {
        Collider* collider;
        float distance;
        Vector3 point, normal;
    };
    std::vector<RayHitRaw> RayAll(const Vector3& origin, const Vector3& dir, float maxDistance, int mask,
                                  bool triggers);
    bool RayClosest(const Vector3& origin, const Vector3& dir, float maxDistance, int mask, bool triggers,
                    RayHitRaw& hit);
    bool SphereSweep(const Vector3& origin, float radius, const Vector3& dir, float maxDistance, int mask,
                     bool triggers, RaycastHit& hit);
    // The colliders touching the sphere, into `found` (cleared first).
    void Overlap(const Vector3& pos, float radius, int mask, bool triggers, bool firstOnly,
                 std::vector<Collider*>& found);
    // Whether any collider touches the sphere.
    bool AnyOverlap(const Vector3& pos, float radius, int mask, bool triggers);
    void Collect(int mask, std::vector<Vector3>& verts, std::vector<int>& tris);

    // Layer matrix.
    void SetIgnore(int a, int b, bool ignore);
    bool Ignored(int a, int b) const { return (rows_[a] & (1u << b)) == 0; }
    int MaskOf(int layer) const { return static_cast<int>(rows_[layer]); }

    btDiscreteDynamicsWorld* dynamics() { return world_.get(); }
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
    bool PairWanted(const Entry& a, const Entry& b) const;

    SimulationMode mode = SimulationMode::FixedUpdate;
    bool queriesHitTriggers = true;

private:
    struct Filter : btOverlapFilterCallback {
        World* w = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    void BuildShape(ColliderRec& r);
    void AddOwnObject(ColliderRec& r);
    void RemoveOwnObject(ColliderRec& r);
    void Attach(ColliderRec& r);
    void Detach(ColliderRec& r);
    void ReaddCollider(ColliderRec& r);
    void PlaceOwnObject(ColliderRec& r);
    void RefreshAll();
    void DispatchEvents();
    void ReserveForObjects();  // lists bounded by the object count, sized as objects join
    void ForgetPairs(int id);
    // Objects that do not move by themselves (static colliders, kinematic bodies and the
    // triggers riding them) are put to rest after two steps without a placement, so Bullet
    // neither refreshes their bounds nor tests them against other resting objects: the
    // contacts of such a pair cannot have changed. A placement wakes them for the next steps.
    void Wake(ColliderRec& r);
    void Wake(BodyRec& b);
    void ParkStill();
    static void Queue(TransformWatch& w) {
        if (w.pending) return;
        w.pending = true;
        w.queue->push_back(&w);
    }
    void Unqueue(TransformWatch& w);
    void SyncBody(BodyRec& b);
    void SyncCollider(ColliderRec& r);
    void CheckState();  // layers, shapes and body kinds of every record
    btTransform BodyFrame(const BodyRec& b) const;
    btTransform ColliderFrame(const ColliderRec& r) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<TriggerDispatcher> dispatcher_;  // trigger pairs test overlap only
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    Filter filter_;

    std::vector<std::unique_ptr<ColliderRec>> colliders_;
    std::vector<std::unique_ptr<BodyRec>> bodies_;
    // DispatchEvents' lists grow as pairs and contacts do: from Bullet's heap, so a list past its
    // largest size takes a block another list or Bullet gave back, not malloc.
    HeapList<PairState> pairs_;  // overlapping at the last step, sorted by key
    HeapList<RawPoint> raw_;     // scratch of DispatchEvents
    std::vector<int> forgotten_;    // colliders that left while messages were going out
    MoveScratch moveScratch_;
    HeapList<PairState> pairSpare_;           // the step before last's pairs, for reuse
    HeapList<PairEvent> trigEvents_, collEvents_;
    HeapList<HeapList<ContactPoint>> contactSpare_;  // contact lists of gone pairs, for reuse
    Collision collisionScratch_;                           // the collision message being sent
    std::vector<Collider*> overlapScratch_;                // CheckSphere's answer
    std::vector<ColliderRec*> awakeColliders_;             // woken still-kinds, see ParkStill
    std::vector<BodyRec*> awakeBodies_;
    std::array<uint32_t, 32> rows_;
    int nextId_ = 1;
    long steps_ = 0;
    // Watches that fired since the last sync, and the list a sync works through.
    std::vector<TransformWatch*> movedBodies_, movedColliders_, syncing_;
    std::vector<ColliderRec*> riders_;  // triggers riding dynamic bodies, by id
    bool ridersStale_ = true;
    uint64_t syncedState_ = ~0ull;  // Transform::stateWrites() at the last sync
    long syncVisits_ = 0;
    int nextBodyId_ = 1;
    int balancedCount_ = 0;  // objects in the world when the broadphase was last balanced
    long balanceAt_ = -1;    // the step that balances it next
    bool dispatching_ = false;
    Runtime* runtime_ = nullptr;  // the one whose frame runs our systems
    int systemFixed_ = 0, systemFrame_ = 0;
};

// Conversions.
inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}

inline bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

World& Current();
World* TryCurrent();

}  // namespace vorn::physics_detail
