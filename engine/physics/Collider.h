// Colliders: the shapes physics sees. A collider without a Rigidbody in its parents is static;
// one under a Rigidbody moves with that body. Triggers report overlaps and never block.
//   auto* box = go->AddComponent<BoxCollider>();
//   box->SetSize({4, 1, 4});
//   box->SetIsTrigger(true);
// Shapes follow the object's transform; edits made while live are picked up before the next
// step, Move or query.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/render/Shapes.h"

namespace vorn {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderRec;
}

// What a collider asks the world to build, in the collider's local space (unscaled).
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, Mesh, Convex, Boxes };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size = Vector3::one;                     // box
    float radius = 0.5f;                             // sphere, capsule
    float height = 2.0f;                             // capsule, whole length including the caps
    int direction = 1;                               // capsule axis: 0 x, 1 y, 2 z
    const std::vector<Vector3>* vertices = nullptr;  // mesh, convex (hull points)
    const std::vector<Bounds>* boxes = nullptr;      // boxes: the parts, in local space
    const std::vector<int>* triangles = nullptr;     // mesh, three indices per triangle
    uint32_t meshVersion = 0;                        // mesh, convex, boxes: changes when the lists do
    bool upright = false;  // character controller: ignores the object's rotation
    bool operator==(const ShapeDesc& o) const;
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);

    // World-space axis-aligned box around the shape (empty bounds at the object when not live).
    Bounds bounds() const;
    // The body this collider moves with (on this object or a parent), or null.
    Rigidbody* attachedRigidbody() const;
    // Closest point of the shape to `p` (p itself when inside); every shape but meshes.
    Vector3 ClosestPoint(const Vector3& p) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector& r);

    // Implementation interface for the physics world.
    virtual ShapeDesc Shape() const = 0;
    // World placement of the shape's local frame (position, rotation, scale).
    void WorldFrame(Vector3& pos, Quaternion& rot, Vector3& scale) const;
    // Whether `p` is inside the shape (never for meshes).
    bool ContainsPoint(const Vector3& p) const;
    physics_detail::ColliderRec* rec() const { return rec_; }
    // Bumped by every setter that changes the shape or its trigger flag.
    uint32_t shapeVersion() const { return shapeVersion_; }
    void SetRec(physics_detail::ColliderRec* r) { rec_ = r; }

protected:
    void ShapeChanged();
    bool isTrigger_ = false;
    Vector3 center_;

private:
    physics_detail::ColliderRec* rec_ = nullptr;
    uint32_t shapeVersion_ = 0;
};

class BoxCollider : public Collider {
public:
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& s);
    ShapeDesc Shape() const override;
    static void Reflect(Reflector& r);

private:
    Vector3 size_ = Vector3::one;
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
    ShapeDesc Shape() const override;
    static void Reflect(Reflector& r);

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    int direction() const { return direction_; }  // 0 x, 1 y, 2 z
    void SetDirection(int d);
    ShapeDesc Shape() const override;
    static void Reflect(Reflector& r);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// Static triangle mesh given as vertices and index triples (content: "vertices", "triangles").
// Only for static geometry: under a dynamic body it is ignored with a warning.
class MeshCollider : public Collider {
public:
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    // Bad indices are reported and the mesh is left empty.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    ShapeDesc Shape() const override;
    static void Reflect(Reflector& r);

private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    uint32_t meshVersion_ = 0;
};

// Convex hull of points in the object's space: cylinders, cones, wedges and moving parts, on
// static, kinematic and dynamic bodies alike. Without `points` it wraps the mesh of the
// object's MeshFilter (read when the collider goes live or its points change):
//   {"type": "MeshFilter", "primitive": "Wedge"}, {"type": "ConvexCollider"}
//   {"type": "ConvexCollider", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]]}
class ConvexCollider : public Collider {
public:
    const std::vector<Vector3>& points() const { return points_; }
    void SetPoints(std::vector<Vector3> points);
    ShapeDesc Shape() const override;
    static void Reflect(Reflector& r);

private:
    std::vector<Vector3> points_;
    uint32_t pointsVersion_ = 0;
};

// Stairs colliding as one box per step (ShapeParams::StairsBoxes). On an object whose
// MeshFilter draws stairs it takes that filter's sizes, so the two always agree; elsewhere
// its own `shape` ("steps", "width", "height", "depth").
class StairsCollider : public Collider {
public:
    ShapeParams shape;
    void SetShape(const ShapeParams& s);
    ShapeDesc Shape() const override;
    static void Reflect(Reflector& r);

private:
    mutable std::vector<Bounds> boxes_;
};

}  // namespace vorn
