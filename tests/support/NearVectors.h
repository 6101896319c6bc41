// Vector comparison with a tolerance; a failure prints both vectors.
#pragma once

#include <gtest/gtest.h>

#include "engine/math/Vector.h"

namespace vorn::test {

inline void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tol) << a << " vs " << b;
}

}  // namespace vorn::test
