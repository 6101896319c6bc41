// Physics: scene queries, layer collision rules and the simulation switch, all acting on the
// current runtime's world (Runtime::Current().Module<PhysicsWorld>()).
//   RaycastHit hit;
//   if (Physics::Raycast(origin, Vector3::down, hit, 2.0f, LayerMask::GetMask("Ground"))) ...
//   bool grounded = Physics::CheckSphere(feet, 0.495f, LayerMask::GetMask("Ground"));
// Defaults: rays see every layer except "Ignore Raycast"; triggers count unless told
// otherwise (Physics::SetQueriesHitTriggers); a ray starting inside a collider does not
// report that collider. Queries filter by mask only; the collision matrix affects contacts.
#pragma once

#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"

namespace vorn {

class GameObject;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };
// FixedUpdate: one step per fixed step (FramePhase::FixedStep). PerFrame: one step per frame
// right after Update with the frame's delta. Script: only Physics::Simulate.
enum class SimulationMode { FixedUpdate, PerFrame, Script };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    Transform* transform() const;
    GameObject* gameObject() const;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // towards the receiving object
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter/Stay/Exit receive: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    std::vector<ContactPoint> contacts;  // empty on Exit
    Vector3 relativeVelocity;
};

// What OnControllerColliderHit receives, during Move.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vector3 point;
    Vector3 normal;
    Vector3 moveDirection;
    float moveLength = 0;
};

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    // Nearest hit along the ray within maxDistance.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Every collider hit (one hit each), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // A sphere swept along the ray; colliders the sphere overlaps at the start are not reported.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& position, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Every collider touching or inside the sphere, in no particular order.
    static std::vector<Collider*> OverlapSphere(
        const Vector3& position, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // Layer collision matrix (contacts and trigger messages; not queries). Symmetric.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    static SimulationMode simulationMode();
    static void SetSimulationMode(SimulationMode mode);
    // One step of `step` seconds with its trigger and collision messages (any mode).
    static void Simulate(float step);
    // Pushes transform edits to the world now (steps, Moves and queries do it themselves).
    static void SyncTransforms();

    // World-space triangles of every enabled non-trigger collider on an active object whose
    // layer is in `layerMask` and which moves with no dynamic body (static and kinematic
    // geometry; no character controllers). Boxes give 12 triangles (stairs 12 per step),
    // spheres and capsules coarse meshes, convex colliders their hull, mesh colliders their
    // own triangles. Appends; indices count from the
    // vertices already in `vertices`. Each triangle (a, b, c) has Cross(b - a, c - a) pointing
    // out of the solid (up on a floor's top), clockwise seen from outside in this left-handed space.
    static void CollectStaticGeometry(int layerMask, std::vector<Vector3>& vertices,
                                      std::vector<int>& triangles);
};

}  // namespace vorn
