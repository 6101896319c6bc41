// Rigidbody: moves its object (and the colliders on it and its children) by simulation.
// A kinematic body follows its transform and pushes dynamic bodies; a dynamic body owns its
// transform, except that a transform write by code teleports it before the next step.
//   auto* rb = go->AddComponent<Rigidbody>();
//   rb->SetIsKinematic(false);
//   rb->AddForce({0, 0, 50}, ForceMode::Impulse);   // 50 N·s on 10 kg: 5 m/s
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace vorn {

namespace physics_detail {
struct BodyRec;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float m);
    float drag() const { return drag_; }
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    // Switching while running keeps the body where it is; a new dynamic body starts at rest.
    void SetIsKinematic(bool k);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool f);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vector3& w);

    Vector3 position() const;
    Quaternion rotation() const;
    // Kinematic: moves there during the next step (pushing what is in the way). Dynamic: teleports.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

    physics_detail::BodyRec* rec() const { return rec_; }
    void SetRec(physics_detail::BodyRec* r) { rec_ = r; }

private:
    void Changed();
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    Vector3 velocity_;  // kept while the body is out of the world
    Vector3 angularVelocity_;
    physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace vorn
