// CharacterController: an upright capsule moved only by Move, with collide-and-slide against
// non-trigger colliders. Move takes a displacement (no gravity) and returns CollisionFlags.
//   int flags = cc->Move(velocity * Time::deltaTime());
//   if (flags & CollisionFlags::Below) ...;   cc->isGrounded()
// Triggers do not block it; their messages come from the next physics step. A controller
// parented to a moving object moves with it (its transform is read before every Move).
#pragma once

#include "engine/physics/Collider.h"

namespace vorn {

struct CollisionFlags {
    enum : int { None = 0, Sides = 1, Above = 2, Below = 4 };
};

class CharacterController : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }  // whole height, caps included
    void SetHeight(float h);
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float s) { skinWidth_ = s < 0.0001f ? 0.0001f : s; }
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float s) { stepOffset_ = s < 0 ? 0 : s; }
    float slopeLimit() const { return slopeLimit_; }  // degrees
    void SetSlopeLimit(float deg) { slopeLimit_ = deg < 0 ? 0 : (deg > 180 ? 180 : deg); }
    float minMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float d) { minMoveDistance_ = d < 0 ? 0 : d; }

    // Moves by `motion` (world units), sliding along what it hits. Returns CollisionFlags bits.
    int Move(const Vector3& motion);
    // `speed` in units/s on x and z; applies gravity and deltaTime. Returns isGrounded.
    bool SimpleMove(const Vector3& speed);

    bool isGrounded() const { return (flags_ & CollisionFlags::Below) != 0; }
    int collisionFlags() const { return flags_; }
    // Velocity of the last Move (distance actually moved / deltaTime).
    Vector3 velocity() const { return velocity_; }

    ShapeDesc Shape() const override;
    static void Reflect(Reflector& r);

    // Implementation interface.
    void SetMoveResult(int flags, const Vector3& velocity) {
        flags_ = flags;
        velocity_ = velocity;
    }
    float fallSpeed = 0;  // SimpleMove's accumulated downward speed

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float skinWidth_ = 0.08f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float minMoveDistance_ = 0.001f;
    int flags_ = 0;
    Vector3 velocity_;
};

}  // namespace vorn
