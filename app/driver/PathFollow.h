// Following a navmesh path's corners on the flat (x, z): which corner to head for, and what
// of a kept plan is already behind. Pure geometry, so the steering's choices can be tested.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math/Vector.h"

namespace vorn::pathfollow {

// Near the start a of the stretch a to b (1.5 m), or out along it, beside it by less than 1.5 m.
bool OnStretch(const Vector3& p, const Vector3& a, const Vector3& b);
// p is past corner c on the way on to next and close beside that way: the corner was cut.
bool Passed(const Vector3& p, const Vector3& c, const Vector3& next);
// The first corner after the start that p has neither reached (within `reach`) nor passed;
// corners.size() when all are behind.
size_t FirstUnreached(const std::vector<Vector3>& corners, const Vector3& p, float reach = 0.35f);
// Drops the corners of a kept plan that lie behind p: the plan then starts with the stretch
// p is out on. Unchanged when p is on none of its stretches.
void DropPassed(std::vector<Vector3>& corners, const Vector3& p);

}  // namespace vorn::pathfollow
