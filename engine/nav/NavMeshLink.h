// NavMeshLink: an off-mesh connection between two points of the navigation mesh (a gap to
// jump, a ladder to climb). Points are in the link object's local space. Content:
//   {"type": "NavMeshLink", "startPoint": [0, 0, -1], "endPoint": [0, 0, 4],
//    "width": 1, "bidirectional": true, "costModifier": -1, "area": 2, "autoUpdate": false}
// Links take part in the mesh while enabled. Enabling, disabling or changing one after the
// mesh was built refreshes the mesh before the next navigation step or query; so does moving
// its object when autoUpdate is on (else call UpdateLink()).
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace vorn {

class NavMeshLink : public Behaviour {
public:
    Vector3 startPoint() const { return startPoint_; }
    void SetStartPoint(const Vector3& p);
    Vector3 endPoint() const { return endPoint_; }
    void SetEndPoint(const Vector3& p);
    float width() const { return width_; }
    void SetWidth(float w);
    bool bidirectional() const { return bidirectional_; }
    void SetBidirectional(bool b);
    // Below 0: the area's own cost (1).
    float costModifier() const { return costModifier_; }
    void SetCostModifier(float c);
    int area() const { return area_; }  // 2 "Jump" by default
    void SetArea(int a);
    bool autoUpdate() const { return autoUpdate_; }
    void SetAutoUpdate(bool a) { autoUpdate_ = a; }
    void UpdateLink();

    Vector3 worldStart() const;
    Vector3 worldEnd() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector& r);

    uint32_t bakedVersion = 0;  // transform version the mesh was made with

private:
    Vector3 startPoint_{0, 0, -2.5f};
    Vector3 endPoint_{0, 0, 2.5f};
    float width_ = 0;
    bool bidirectional_ = true;
    float costModifier_ = -1;
    int area_ = 2;
    bool autoUpdate_ = false;
};

}  // namespace vorn
