// Screen points of UI elements, for tests that click them.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/RectTransform.h"

namespace vorn::test {

// The middle of a component's rect on screen.
inline Vector2 CentreOf(Component* c) {
    Vector3 k[4];
    c->gameObject()->GetComponent<RectTransform>()->GetWorldCorners(k);
    return Vector2((k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2);
}

}  // namespace vorn::test
