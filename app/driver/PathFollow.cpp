/*
 * Places a point against the stretches between path corners by projecting it onto a stretch with
 * height left out. Along does the projection, OnStretch and Passed put limits on its result, and
 * FirstUnreached and DropPassed scan a corner list with those two tests.
 */
#include "app/driver/PathFollow.h"

namespace vorn::pathfollow {
namespace {

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

// Where p lies along the stretch a to b (metres from a) and how far beside it.
bool Along(const Vector3& p, const Vector3& a, const Vector3& b, float& along, float& beside, float& len) {
    const Vector3 ab = Flat(b - a);
    len = ab.magnitude();
    // A stretch under a millimetre gives no usable direction. along and beside stay unset then, so
    // callers test the result before reading them.
    if (len < 1e-3f) return false;
    const Vector3 n = ab / len;
    const Vector3 rel = Flat(p - a);
    along = Vector3::Dot(rel, n);
    beside = (rel - n * along).magnitude();
    return true;
}

}  // namespace

bool OnStretch(const Vector3& p, const Vector3& a, const Vector3& b) {
    if (Flat(p - a).magnitude() < 1.5f) return true;
    float along, beside, len;
    return Along(p, a, b, along, beside, len) && along > 0 && along < len && beside < 1.5f;
}

// With c at (0, 0, 0), next at (10, 0, 0) and p at (0.6, 0, 0.3), along is 0.6 and beside 0.3: c
// is passed, though p is 0.67 m away and outside the default reach.
bool Passed(const Vector3& p, const Vector3& c, const Vector3& next) {
    if (Flat(p - c).magnitude() > 1.0f) return false;
    float along, beside, len;
    return Along(p, c, next, along, beside, len) && along > 0 && beside < 0.5f;
}

size_t FirstUnreached(const std::vector<Vector3>& corners, const Vector3& p, float reach) {
    for (size_t i = 1; i < corners.size(); ++i) {
        if (Flat(corners[i] - p).magnitude() <= reach) continue;
        if (i + 1 < corners.size() && Passed(p, corners[i], corners[i + 1])) continue;
        return i;
    }
    return corners.size();
}

void DropPassed(std::vector<Vector3>& corners, const Vector3& p) {
    // Runs from the last stretch back, so the furthest match wins. along must be above zero
    // because OnStretch also accepts points just short of the start. A match at k = 2 erases one
    // corner and corner 1 becomes the start.
    for (size_t k = corners.size(); k-- > 1;) {
        float along, beside, len;
        if (!Along(p, corners[k - 1], corners[k], along, beside, len) || along <= 0 ||
            !OnStretch(p, corners[k - 1], corners[k]))
            continue;
        corners.erase(corners.begin(), corners.begin() + static_cast<long>(k - 1));
        return;
    }
}

}  // namespace vorn::pathfollow
