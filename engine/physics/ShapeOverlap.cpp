/*
 * Answers two geometric questions about Bullet shapes without building contacts: whether two
 * shapes overlap, and where a moving sphere first meets a shape. Both walk down through compounds,
 * reject children by bounding box and end in a test on leaf shapes. Overlap uses closed formulas
 * among spheres, capsules and boxes, and GJK for other convex pairs and unsettled capsule-box
 * pairs. A sweep grows the target by the sphere's radius and casts the centre's path as a ray.
 * ShapesOverlap and SweepSphere do not check shape types themselves, so OverlapAnswered or
 * SweepAnswered has to come first.
 */
#include "engine/physics/detail/ShapeOverlap.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace vorn::physics_detail {
namespace {

// Compares squares, so no caller needs a root. At exactly the reach the shapes touch, and
// touchCounts decides whether that is an overlap.
bool OvWithin(btScalar d2, btScalar r2, bool touchCounts) {
    return touchCounts ? d2 <= r2 : d2 < r2;
}

// Squared distance from a point to a box of half extents h, both in the box's frame.
btScalar OvPointBox2(const btVector3& p, const btVector3& h) {
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar out = std::fabs(p[i]) - h[i];
        // Only the part sticking out past a face adds up, so a point inside gives 0. With h =
        // (1,1,1), the point (3,2,0) sticks out by 2 and 1 and gives 5.
        if (out > 0) d2 += out * out;
    }
    return d2;
}

btScalar OvPointSegment2(const btVector3& p, const btVector3& a, const btVector3& b, btVector3* closest = nullptr) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    // A segment shrunk to a point would divide by about zero; s = 0 then measures to a.
    btScalar s = len2 > SIMD_EPSILON ? (p - a).dot(ab) / len2 : 0;
    s = std::clamp<btScalar>(s, 0, 1);
    const btVector3 c = a + ab * s;
    if (closest) *closest = c;
    return (p - c).length2();
}

// Closest points of two segments (Ericson, Real-Time Collision Detection 5.1.9).
btScalar OvSegmentSegment2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    // Both segments are points, so r is the whole distance. The branches below handle one point
    // against a segment, where dividing by the other length is still fine.
    if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) return r.length2();
    if (a <= SIMD_EPSILON) {
        t = std::clamp<btScalar>(f / e, 0, 1);
    } else {
        const btScalar c = d1.dot(r);
        if (e <= SIMD_EPSILON) {
            s = std::clamp<btScalar>(-c / a, 0, 1);
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            // Parallel segments make denom vanish and have no unique closest pair, so s starts at
            // 0 and the clamping of t corrects it. For (0,0)-(2,0) against (1,1)-(3,1): t = -2/4
            // is clamped to 0, then s = 2/4 gives the point (1,0) and a squared distance of 1.
            s = denom > SIMD_EPSILON * a * e ? std::clamp<btScalar>((b * f - c * e) / denom, 0, 1) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                // Once t is clamped, the old s belongs to a point off the second segment, so s is
                // solved again for the end that t now names.
                s = std::clamp<btScalar>(-c / a, 0, 1);
            } else if (t > 1) {
                t = 1;
                s = std::clamp<btScalar>((b - c) / a, 0, 1);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Gives the centres of the two round caps, not the tips: the half height leaves out the radius. A
// capsule is then every point within its radius of segment a-b.
void OvCapsuleEnds(const btCapsuleShape* c, const btTransform& t, btVector3& a, btVector3& b) {
    btVector3 half(0, 0, 0);
    half[c->getUpAxis()] = c->getHalfHeight();
    a = t(-half);
    b = t(half);
}

// Separating axes of two boxes (Gottschalk's 15 axes, in a's frame).
bool OvBoxBox(const btVector3& ea, const btTransform& ta, const btVector3& eb, const btTransform& tb,
              bool touchCounts) {
    btVector3 ax[3], bx[3];
    for (int i = 0; i < 3; ++i) {
        ax[i] = ta.getBasis().getColumn(i);
        bx[i] = tb.getBasis().getColumn(i);
    }
    btScalar R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R[i][j] is the cosine between axis i of a and axis j of b. It turns b's extents and
            // the centre offset into projections without transforming any corners.
            R[i][j] = ax[i].dot(bx[j]);
            absR[i][j] = std::fabs(R[i][j]);
        }
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    const btScalar t[3] = {d.dot(ax[0]), d.dot(ax[1]), d.dot(ax[2])};
    // One separating axis is enough to prove a miss. Unit boxes (half extents 1) with centres 2
    // apart along x have dist 2 and reach 2: apart when touching does not count, not apart when it
    // does.
    auto apart = [touchCounts](btScalar dist, btScalar reach) {
        return touchCounts ? dist > reach : dist >= reach;
    };
    // The three face axes of a: the reach is a's own extent plus b's box projected on that axis.
    for (int i = 0; i < 3; ++i)
        if (apart(std::fabs(t[i]), ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2]))
            return false;
    // The three face axes of b, with the centre offset projected on them through R.
    for (int j = 0; j < 3; ++j)
        if (apart(std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]),
                  ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j] + eb[j]))
            return false;
    // Edge axes: nearly parallel edges give a null axis, which must not separate.
    constexpr btScalar kEps = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // For parallel edges both sides come to 0, and without kEps the test 0 >= 0 would
            // report a gap between overlapping boxes. The small addition keeps the reach above
            // zero.
            const btScalar ra = ea[i1] * (absR[i2][j] + kEps) + ea[i2] * (absR[i1][j] + kEps);
            const btScalar rb = eb[j1] * (absR[i][j2] + kEps) + eb[j2] * (absR[i][j1] + kEps);
            if (apart(std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]), ra + rb)) return false;
        }
    }
    return true;
}

// Bullet's own GJK on the shapes' cores, their margins added: no penetration depth needed.
bool OvGjk(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
           bool touchCounts) {
    btGjkEpaSolver2::sResults res;
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    // Boxes sharing a centre would hand GJK a zero starting direction, so any unit vector takes
    // its place.
    if (guess.length2() < SIMD_EPSILON) guess = btVector3(1, 0, 0);
    if (btGjkEpaSolver2::Distance(a, ta, b, tb, guess, res)) {
        // Distance measures between the cores, with margins left out, so the shapes meet once the
        // gap is no more than both margins together.
        const btScalar reach = a->getMargin() + b->getMargin();
        return touchCounts ? res.distance <= reach : res.distance < reach;
    }
    // Distance also returns false when the cores themselves overlap. That is an overlap whatever
    // touchCounts says.
    if (res.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    // GJK gave up (nearly touching cores): let EPA decide.
    return btGjkEpaSolver2::Penetration(a, ta, b, tb, guess, res);
}

// Rank of a leaf shape, so each pair is handled in one order.
int OvRank(int type) {
    switch (type) {
        case SPHERE_SHAPE_PROXYTYPE:
            return 0;
        case CAPSULE_SHAPE_PROXYTYPE:
            return 1;
        case BOX_SHAPE_PROXYTYPE:
            return 2;
        default:
            return 3;
    }
}

// Tests two non-compound shapes. Each must be convex or empty, since whatever has no formula here
// is cast to btConvexShape at the end. An empty shape overlaps nothing.
bool OvLeaves(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b, const btTransform& tb,
              bool touch) {
    if (a->getShapeType() == EMPTY_SHAPE_PROXYTYPE || b->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
    // Swaps only on a strictly higher rank, so the call recurses at most once, and the branches
    // below need a sphere or capsule only as the first shape. The answer is the same either way
    // round.
    if (OvRank(a->getShapeType()) > OvRank(b->getShapeType())) return OvLeaves(b, tb, a, ta, touch);
    const int ka = a->getShapeType(), kb = b->getShapeType();
    if (ka == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar ra = static_cast<const btSphereShape*>(a)->getRadius();
        const btVector3& c = ta.getOrigin();
        if (kb == SPHERE_SHAPE_PROXYTYPE) {
            const btScalar r = ra + static_cast<const btSphereShape*>(b)->getRadius();
            return OvWithin((c - tb.getOrigin()).length2(), r * r, touch);
        }
        if (kb == CAPSULE_SHAPE_PROXYTYPE) {
            auto* cap = static_cast<const btCapsuleShape*>(b);
            btVector3 p, q;
            OvCapsuleEnds(cap, tb, p, q);
            const btScalar r = ra + cap->getRadius();
            return OvWithin(OvPointSegment2(c, p, q), r * r, touch);
        }
        if (kb == BOX_SHAPE_PROXYTYPE) {
            // Against the box's core, rounded by its margin.
            auto* box = static_cast<const btBoxShape*>(b);
            const btScalar r = ra + box->getMargin();
            // Taking the centre into the box's frame makes the box axis-aligned, which OvPointBox2
            // relies on.
            return OvWithin(OvPointBox2(tb.invXform(c), box->getHalfExtentsWithoutMargin()), r * r, touch);
        }
    } else if (ka == CAPSULE_SHAPE_PROXYTYPE && kb == CAPSULE_SHAPE_PROXYTYPE) {
        auto* ca = static_cast<const btCapsuleShape*>(a);
        auto* cb = static_cast<const btCapsuleShape*>(b);
        btVector3 p1, q1, p2, q2;
        OvCapsuleEnds(ca, ta, p1, q1);
        OvCapsuleEnds(cb, tb, p2, q2);
        const btScalar r = ca->getRadius() + cb->getRadius();
        return OvWithin(OvSegmentSegment2(p1, q1, p2, q2), r * r, touch);
    } else if (ka == CAPSULE_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE) {
        // Against the rounded core as well. A point of the segment near enough (an end, or the
        // one nearest the box's centre) settles an overlap, separated bounding boxes a miss;
        // only what is left needs GJK.
        auto* cap = static_cast<const btCapsuleShape*>(a);
        auto* box = static_cast<const btBoxShape*>(b);
        btVector3 p, q, mid;
        OvCapsuleEnds(cap, ta, p, q);
        const btVector3 lp = tb.invXform(p), lq = tb.invXform(q);
        const btVector3& core = box->getHalfExtentsWithoutMargin();
        const btScalar r = cap->getRadius() + box->getMargin(), r2 = r * r;
        // In the box's frame its centre is the origin, so mid is the point of the segment nearest
        // to it. The returned distance is not needed.
        OvPointSegment2(btVector3(0, 0, 0), lp, lq, &mid);
        if (OvWithin(OvPointBox2(lp, core), r2, touch) || OvWithin(OvPointBox2(lq, core), r2, touch) ||
            OvWithin(OvPointBox2(mid, core), r2, touch))
            return true;
        // The capsule's own bounding box: radius 0.5 and half height 1 give 0.5 across and 1.5
        // along the up axis.
        btVector3 capHalf(cap->getRadius(), cap->getRadius(), cap->getRadius());
        capHalf[cap->getUpAxis()] += cap->getHalfHeight();
        // Touch is passed as true here whatever the caller asked, so boxes that merely touch go on
        // to GJK, which applies the caller's rule.
        if (!OvBoxBox(capHalf, ta, box->getHalfExtentsWithMargin(), tb, true)) return false;
    } else if (ka == BOX_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE) {
        // Two boxes are compared with sharp corners at their full extents, unlike the rounded core
        // used against spheres and capsules.
        return OvBoxBox(static_cast<const btBoxShape*>(a)->getHalfExtentsWithMargin(), ta,
                        static_cast<const btBoxShape*>(b)->getHalfExtentsWithMargin(), tb, touch);
    }
    return OvGjk(static_cast<const btConvexShape*>(a), ta, static_cast<const btConvexShape*>(b), tb, touch);
}

// ---- sweeps -----------------------------------------------------------------------------------

// The ray a + d f against a sphere; false when it starts inside or on it, or misses before maxF.
bool OvRaySphere(const btVector3& a, const btVector3& d, const btVector3& c, btScalar radius, btScalar maxF,
                 btScalar& f) {
    // Solves |m + t d| = radius for the smaller root, where t is a fraction of d and not a length.
    // From x = 0 with d = 10, a sphere of radius 1 at x = 5 gives cc = 24, b = -50, dd = 100, disc
    // = 100 and t = (50 - 10) / 100 = 0.4.
    const btVector3 m = a - c;
    const btScalar cc = m.length2() - radius * radius;
    if (cc <= 0) return false;
    const btScalar b = m.dot(d), dd = d.length2();
    // With the start outside, b >= 0 means the ray moves away or sideways and cannot enter. This
    // also drops a ray of zero length before the division by dd.
    if (b >= 0 || dd <= 0) return false;
    const btScalar disc = b * b - dd * cc;
    if (disc < 0) return false;
    const btScalar t = (-b - std::sqrt(disc)) / dd;
    if (t >= maxF) return false;
    f = t;
    return true;
}

// The ray against a capsule (segment p-q); `on` is the point of the segment nearest the hit.
bool OvRayCapsule(const btVector3& a, const btVector3& d, const btVector3& p, const btVector3& q,
                  btScalar radius, btScalar maxF, btScalar& f, btVector3& on) {
    // Each candidate has to beat the one before it, so the result is the earliest entry among the
    // side and the two caps. On a miss f is left at maxF and `on` is untouched.
    btScalar best = maxF;
    bool found = false;
    const btVector3 ab = q - p, ao = a - p;
    const btScalar abab = ab.length2();
    if (abab > SIMD_EPSILON) {
        const btScalar abd = ab.dot(d), abao = ab.dot(ao);
        // Quadratic for the infinite cylinder around p-q, scaled by abab to avoid dividing. A is
        // close to 0 when the ray runs along the axis; then it can enter through a cap but not
        // through the side.
        const btScalar A = abab * d.length2() - abd * abd;
        const btScalar B = abab * ao.dot(d) - abao * abd;
        const btScalar C = abab * ao.length2() - abao * abao - radius * radius * abab;
        if (A > SIMD_EPSILON * abab) {
            const btScalar disc = B * B - A * C;
            if (disc >= 0) {
                const btScalar t = (-B - std::sqrt(disc)) / A;
                const btScalar s = (abao + t * abd) / abab;
                // The cylinder has no ends, so the hit counts only where s falls between p and q.
                // Past them the cap spheres decide.
                if (t > 0 && t < best && s >= 0 && s <= 1) {
                    best = t;
                    on = p + ab * s;
                    found = true;
                }
            }
        }
    }
    btScalar t;
    // A start inside the capsule is not detected here: it can lie outside the far cap's sphere and
    // still enter it. Callers rule that out first by the distance to the segment.
    if (OvRaySphere(a, d, p, radius, best, t)) {
        best = t;
        on = p;
        found = true;
    }
    if (abab > SIMD_EPSILON && OvRaySphere(a, d, q, radius, best, t)) {
        best = t;
        on = q;
        found = true;
    }
    f = best;
    return found;
}

// Entry of the ray into a box of half extents e (box frame); -1 when it misses or starts inside.
btScalar OvSlab(const btVector3& a, const btVector3& d, const btVector3& e, int& axis) {
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Moving parallel to this pair of faces, the ray is either outside them for good or not
        // limited by them; dividing by d[i] would be meaningless.
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -e[i] || a[i] > e[i]) return -1;
            continue;
        }
        btScalar t0 = (-e[i] - a[i]) / d[i], t1 = (e[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        // The ray is inside once it has passed the last of the three near faces, so the latest
        // entry wins and its axis is the face that was hit. From x = -5 with d = 10 and e = 1,
        // entry is at 0.4 and exit at 0.6.
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return -1;
    }
    // No axis was set if the ray does not move at all. The entry is not limited to 1 here; callers
    // compare it with their own maximum.
    return axis < 0 || enter <= 0 ? -1 : enter;
}

// The ray against a box core c rounded by `radius` (box frame). The rounded box is the union of
// three slabs (the core grown along one axis) and twelve edge capsules: its entry is the first
// entry into any of them, and on a flat face it is the entry into the core grown every way.
bool OvRayRoundedBox(const btVector3& a, const btVector3& d, const btVector3& c, btScalar radius, btScalar maxF,
                     btScalar& f, btVector3& normal) {
    int axis;
    const btScalar enter = OvSlab(a, d, c + btVector3(radius, radius, radius), axis);
    if (enter < 0 || enter >= maxF) return false;
    const btVector3 p = a + d * enter;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // Here the rounded and the sharp grown box share a surface. With c = 1 and radius 0.5, a ray
    // along x at y = 0.8 stops at x = -1.5. At y = 1.2 it is beside the flat part, and the rounded
    // edge is met later, at about x = -1.458, so the pieces below have to be tried.
    if (std::fabs(p[u]) <= c[u] && std::fabs(p[v]) <= c[v]) {
        f = enter;
        normal = btVector3(0, 0, 0);
        normal[axis] = p[axis] > 0 ? 1 : -1;
        return true;
    }
    btScalar best = maxF;
    bool found = false;
    for (int k = 0; k < 3; ++k) {
        btVector3 e = c;
        e[k] += radius;
        int ax;
        // This slab is grown along axis k alone, so its two faces across k are flat faces of the
        // rounded box.
        const btScalar t = OvSlab(a, d, e, ax);
        if (t >= 0 && t < best) {
            best = t;
            normal = btVector3(0, 0, 0);
            normal[ax] = (a[ax] + d[ax] * t) > 0 ? 1 : -1;
            found = true;
        }
        const int ku = (k + 1) % 3, kv = (k + 2) % 3;
        for (int s = 0; s < 4; ++s) {
            btVector3 lo, hi;
            // The two bits of s pick the signs, giving the four edges parallel to axis k; over the
            // three axes that makes twelve.
            lo[ku] = hi[ku] = (s & 1) ? c[ku] : -c[ku];
            lo[kv] = hi[kv] = (s & 2) ? c[kv] : -c[kv];
            lo[k] = -c[k];
            hi[k] = c[k];
            btScalar tc;
            btVector3 on(0, 0, 0);
            // Passing best as the limit means an edge is taken only if it is met before every
            // piece tried so far.
            if (OvRayCapsule(a, d, lo, hi, radius, best, tc, on)) {
                best = tc;
                normal = (a + d * tc - on).normalized();
                found = true;
            }
        }
    }
    f = best;
    return found;
}

// Fills the hit in world space: fraction along from-to, normal pointing from the shape towards the
// sphere, and point on the shape's own surface. For two spheres of radius 0.5, from x = 0 to 10
// against one at x = 5: fraction 0.4, normal -x, point x = 4.5. A sweep that starts touching
// reports no hit.
bool OvSweepLeaf(btScalar r, const btVector3& from, const btVector3& to, const btCollisionShape* shape,
                 const btTransform& t, btScalar maxF, SweepHit& hit) {
    const btVector3 d = to - from;
    btScalar f;
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar rs = static_cast<const btSphereShape*>(shape)->getRadius();
            if (!OvRaySphere(from, d, t.getOrigin(), r + rs, maxF, f)) return false;
            hit.fraction = f;
            hit.normal = (from + d * f - t.getOrigin()).normalized();
            hit.point = t.getOrigin() + hit.normal * rs;
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            btVector3 p, q, on(0, 0, 0);
            OvCapsuleEnds(cap, t, p, q);
            const btScalar R = r + cap->getRadius();
            if (OvPointSegment2(from, p, q) <= R * R) return false;  // touching at the start
            if (!OvRayCapsule(from, d, p, q, R, maxF, f, on)) return false;
            hit.fraction = f;
            hit.normal = (from + d * f - on).normalized();
            hit.point = on + hit.normal * cap->getRadius();
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            auto* box = static_cast<const btBoxShape*>(shape);
            // The path is a direction, so it is rotated but not shifted. Rotation keeps lengths,
            // so f means the same in the box's frame and in the world.
            const btVector3 a = t.invXform(from), dl = t.getBasis().transpose() * d;
            const btVector3& core = box->getHalfExtentsWithoutMargin();
            const btScalar R = r + box->getMargin();
            if (OvPointBox2(a, core) <= R * R) return false;  // touching at the start
            btVector3 n;
            if (!OvRayRoundedBox(a, dl, core, R, maxF, f, n)) return false;
            hit.fraction = f;
            hit.normal = t.getBasis() * n;
            // At the hit the sphere's centre is r away from the surface along the normal, so
            // stepping back by r lands on the box.
            hit.point = from + d * f - hit.normal * r;
            return true;
        }
        default:
            return false;
    }
}

// At the top level a hit names its child by index (-1 for a plain shape); deeper hits are
// named by their top-level parent.
bool OvSweep(btScalar r, const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
             const btCollisionShape* shape, const btTransform& t, btScalar maxF, SweepHit& hit, bool top = false) {
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
        if (top) hit.child = -1;
        return OvSweepLeaf(r, from, to, shape, t, maxF, hit);
    }
    auto* comp = static_cast<const btCompoundShape*>(shape);
    bool found = false;
    for (int i = 0; i < comp->getNumChildShapes(); ++i) {
        const btCollisionShape* child = comp->getChildShape(i);
        // Child transforms are relative to the parent, so they build up on the way down.
        const btTransform ct = t * comp->getChildTransform(i);
        btVector3 cmin, cmax;
        child->getAabb(ct, cmin, cmax);
        if (!TestAabbAgainstAabb2(lo, hi, cmin, cmax)) continue;
        SweepHit h;
        if (OvSweep(r, from, to, lo, hi, child, ct, maxF, h)) {
            // Lowering the limit makes later children beat this hit, so the nearest one remains;
            // on an exact tie the earlier child stays.
            maxF = h.fraction;
            hit = h;
            // Has to follow the copy above, which overwrites hit.child.
            if (top) hit.child = i;
            found = true;
        }
    }
    return found;
}

}  // namespace

// True if each leaf is convex or empty, at any depth; a compound without children passes too. A
// single concave leaf, such as a triangle mesh, makes the whole shape unanswerable.
bool OverlapAnswered(const btCollisionShape* s) {
    if (s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* comp = static_cast<const btCompoundShape*>(s);
        for (int i = 0; i < comp->getNumChildShapes(); ++i)
            if (!OverlapAnswered(comp->getChildShape(i))) return false;
        return true;
    }
    return s->isConvex() || s->getShapeType() == EMPTY_SHAPE_PROXYTYPE;
}

bool ShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb, bool touchCounts) {
    // Puts the compound first so that one loop serves both orders. With two compounds, a is
    // unpacked first, and then each of its leaves swaps places with b.
    if (a->getShapeType() != COMPOUND_SHAPE_PROXYTYPE && b->getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
        return ShapesOverlap(b, tb, a, ta, touchCounts);
    if (a->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return OvLeaves(a, ta, b, tb, touchCounts);
    auto* comp = static_cast<const btCompoundShape*>(a);
    btVector3 bmin, bmax;
    b->getAabb(tb, bmin, bmax);
    for (int i = 0; i < comp->getNumChildShapes(); ++i) {
        const btCollisionShape* child = comp->getChildShape(i);
        const btTransform ct = ta * comp->getChildTransform(i);
        btVector3 cmin, cmax;
        child->getAabb(ct, cmin, cmax);
        // The box test lets touching boxes through, so it does not drop a pair that touchCounts
        // would accept.
        if (TestAabbAgainstAabb2(bmin, bmax, cmin, cmax) && ShapesOverlap(child, ct, b, tb, touchCounts))
            return true;
    }
    return false;
}

// Writes index pairs (child of a, child of b) to out, which must hold 2 * cap ints, and returns
// their number, or -1 if a shape cannot be answered. A compound whose children 0 and 2 overlap a
// plain sphere gives 0, -1, 2, -1 and returns 2. A result equal to cap may be cut short. Nested
// compounds are reported under their top-level child.
int ChildOverlaps(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                  const btTransform& tb, bool touchCounts, int* out, int cap) {
    if (!OverlapAnswered(a) || !OverlapAnswered(b)) return -1;
    auto* ca = a->getShapeType() == COMPOUND_SHAPE_PROXYTYPE ? static_cast<const btCompoundShape*>(a) : nullptr;
    auto* cb = b->getShapeType() == COMPOUND_SHAPE_PROXYTYPE ? static_cast<const btCompoundShape*>(b) : nullptr;
    const int na = ca ? ca->getNumChildShapes() : 1, nb = cb ? cb->getNumChildShapes() : 1;
    btVector3 amin, amax, bmin, bmax;
    a->getAabb(ta, amin, amax);
    b->getAabb(tb, bmin, bmax);
    int n = 0;
    for (int i = 0; i < na && n < cap; ++i) {
        const btCollisionShape* sa = ca ? ca->getChildShape(i) : a;
        const btTransform tai = ca ? ta * ca->getChildTransform(i) : ta;
        btVector3 imin = amin, imax = amax;
        if (ca) {
            sa->getAabb(tai, imin, imax);
            if (!TestAabbAgainstAabb2(imin, imax, bmin, bmax)) continue;
        }
        for (int j = 0; j < nb && n < cap; ++j) {
            const btCollisionShape* sb = cb ? cb->getChildShape(j) : b;
            const btTransform tbj = cb ? tb * cb->getChildTransform(j) : tb;
            if (cb) {
                btVector3 jmin, jmax;
                sb->getAabb(tbj, jmin, jmax);
                if (!TestAabbAgainstAabb2(imin, imax, jmin, jmax)) continue;
            }
            if (ShapesOverlap(sa, tai, sb, tbj, touchCounts)) {
                out[2 * n] = ca ? i : -1;
                out[2 * n + 1] = cb ? j : -1;
                ++n;
            }
        }
    }
    return n;
}

// Stricter than OverlapAnswered: a convex hull passes there but not here, because OvSweepLeaf has
// no formula for it and its false would read as a miss.
bool SweepAnswered(const btCollisionShape* s) {
    switch (s->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
        case CAPSULE_SHAPE_PROXYTYPE:
        case BOX_SHAPE_PROXYTYPE:
        case EMPTY_SHAPE_PROXYTYPE:
            return true;
        case COMPOUND_SHAPE_PROXYTYPE: {
            auto* comp = static_cast<const btCompoundShape*>(s);
            for (int i = 0; i < comp->getNumChildShapes(); ++i)
                if (!SweepAnswered(comp->getChildShape(i))) return false;
            return true;
        }
        default:
            return false;
    }
}

// Finds the first hit before maxFraction; one at exactly that fraction does not count. Read hit
// only when this returns true.
bool SweepSphere(btScalar radius, const btVector3& from, const btVector3& to, const btCollisionShape* shape,
                 const btTransform& t, btScalar maxFraction, SweepHit& hit) {
    // A box around the whole path, widened by the radius, lets OvSweep skip children the sphere
    // cannot reach.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const btVector3 r(radius, radius, radius);
    lo -= r;
    hi += r;
    return OvSweep(radius, from, to, lo, hi, shape, t, maxFraction, hit, true);
}

}  // namespace vorn::physics_detail
