// NavMeshLink: an off-mesh connection between two points of the navigation mesh (a gap to
// jump, a ladder to climb). Points are in the link object's local space. Content:
//   {"type": "NavMeshLink", "startPoint": [0, 0, -1], "endPoint": [0, 0, 4],
//    "width": 1, "bidirectional": true, "costModifier": -1, "area": 2, "autoUpdate": false}
// Links take part in the mesh while enabled; enabling or disabling one after the mesh was
// built refreshes the mesh before the next navigation step or query.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace vorn {

class NavMeshLink : public Behaviour {
public:
    Vector3 startPoint{0, 0, -2.5f};
    Vector3 endPoint{0, 0, 2.5f};
    float width = 0;
    bool bidirectional = true;
    float costModifier = -1;  // below 0: the area's own cost (1)
    int area = 2;             // "Jump"
    bool autoUpdate = false;  // follow the object when it moves (the mesh is refreshed)

    Vector3 worldStart() const;
    Vector3 worldEnd() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector& r);

    uint32_t bakedVersion = 0;  // transform version the mesh was made with
};

}  // namespace vorn
