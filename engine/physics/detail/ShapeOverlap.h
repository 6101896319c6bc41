// Overlap and sphere-sweep answers on Bullet shapes without Bullet's contact generation: the
// shapes courses are made of (spheres, boxes, capsules, compounds of them) are answered
// analytically, other convex shapes by a GJK distance (no penetration depth); meshes are left
// to the caller's Bullet fallback. Shapes are taken as Bullet's convex pairs see them: a box
// met by a sphere or a capsule is its core box rounded by its margin, two boxes are exact boxes.
#pragma once

#include <btBulletCollisionCommon.h>

namespace vorn::physics_detail {

// Whether the shape (and every child of a compound, at any depth) is answered here.
bool OverlapAnswered(const btCollisionShape* s);

// Whether two placed shapes share volume. `touchCounts`: shapes that only touch overlap
// (queries) or not (trigger pairs). Both shapes must be OverlapAnswered.
bool ShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb, bool touchCounts);

// The pairs of top-level children (-1 on a side that is not a compound) that share volume, at
// most `cap` of them into `out` (pair k as out[2k], out[2k + 1]); each child's bounds are
// tested first. Returns the number found, or -1 when a shape is not answered here.
int ChildOverlaps(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                  const btTransform& tb, bool touchCounts, int* out, int cap);

// A sphere of `radius` swept from `from` to `to` against a placed shape. Only a hit before
// `maxFraction` counts; a shape the sphere touches at the start is not hit. On a hit: the
// fraction of the way, the surface normal and point of the shape, and the top-level child
// (-1 when not a compound). Returns false when there is no such hit.
struct SweepHit {
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    int child = -1;
};
bool SweepSphere(btScalar radius, const btVector3& from, const btVector3& to, const btCollisionShape* shape,
                 const btTransform& t, btScalar maxFraction, SweepHit& hit);
// Whether SweepSphere answers this shape (spheres, boxes, capsules and compounds of them).
bool SweepAnswered(const btCollisionShape* s);

}  // namespace vorn::physics_detail
