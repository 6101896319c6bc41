// NavMeshAgent: moves its object along paths on the navigation mesh. Agents are simulated
// in the Navigation phase (before Update); the transform follows the agent.
//   auto* agent = go->AddComponent<NavMeshAgent>();
//   agent->SetSpeed(5);
//   agent->SetDestination(target);       // path, status and remaining distance are current now
//   if (agent->pathStatus() != NavMeshPathStatus::PathComplete) ...
//   if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance()) ...
// Enabling binds the agent to the nearest mesh point within (2 radius, height, 2 radius); disabling
// takes it off the mesh and drops its path. Calls on a disabled agent are harmless.
// Off-mesh links: with autoTraverseOffMeshLink off, an agent that reaches a link waits at its
// start (isOnOffMeshLink) until CompleteOffMeshLink(); on, it crosses in a straight line at speed.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"

namespace vorn {

class NavMeshLink;
struct NavAgentState;

// How hard an agent steers clear of other agents. Every kind but None keeps a walking agent
// apart from agents of equal or higher priority (a lower avoidancePriority number).
enum class ObstacleAvoidanceType {
    NoObstacleAvoidance = 0,
    LowQualityObstacleAvoidance = 1,
    MedQualityObstacleAvoidance = 2,
    GoodQualityObstacleAvoidance = 3,
    HighQualityObstacleAvoidance = 4
};

struct OffMeshLinkData {
    Vector3 startPos;  // in traversal order
    Vector3 endPos;
    bool valid = false;
    bool activated = false;
    Ref<NavMeshLink> owner;
};

class NavMeshAgent : public Behaviour {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    // ---- settings
    float speed() const { return speed_; }
    void SetSpeed(float v) { speed_ = v < 0 ? 0 : v; }
    float angularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float v) { angularSpeed_ = v; }
    float acceleration() const { return acceleration_; }
    void SetAcceleration(float v) { acceleration_ = v < 0 ? 0 : v; }
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float v) { stoppingDistance_ = v < 0 ? 0 : v; }
    float radius() const { return radius_; }
    void SetRadius(float v) { radius_ = v; }
    float height() const { return height_; }
    void SetHeight(float v) { height_ = v; }
    float baseOffset() const { return baseOffset_; }
    void SetBaseOffset(float v) { baseOffset_ = v; }
    bool autoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool v) { autoBraking_ = v; }
    bool autoTraverseOffMeshLink() const { return autoTraverseOffMeshLink_; }
    void SetAutoTraverseOffMeshLink(bool v) { autoTraverseOffMeshLink_ = v; }
    bool updatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool v);
    bool updateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool v) { updateRotation_ = v; }
    ObstacleAvoidanceType obstacleAvoidanceType() const { return avoidance_; }
    void SetObstacleAvoidanceType(ObstacleAvoidanceType t) { avoidance_ = t; }
    int avoidancePriority() const { return avoidancePriority_; }
    void SetAvoidancePriority(int p) { avoidancePriority_ = p < 0 ? 0 : (p > 99 ? 99 : p); }
    int areaMask() const { return areaMask_; }
    void SetAreaMask(int m) { areaMask_ = m; }

    // ---- path
    // False (with an error line) when the agent is not on a mesh; false when the destination
    // does not map to the mesh (the path is then Invalid).
    bool SetDestination(const Vector3& target);
    Vector3 destination() const;
    void SetDestinationProperty(const Vector3& target) { SetDestination(target); }
    void ResetPath();
    bool hasPath() const;
    bool pathPending() const { return false; }  // paths are computed inside SetDestination
    NavMeshPathStatus pathStatus() const;
    // Along the path from the agent; infinity while an off-mesh link lies ahead; 0 without a path.
    float remainingDistance() const;
    bool isStopped() const { return isStopped_; }
    void SetIsStopped(bool v) { isStopped_ = v; }
    // The current path from the agent's position.
    NavMeshPath path() const;
    bool SetPath(const NavMeshPath& path);
    // A path from the polygon the agent stands on; true when complete or partial.
    bool CalculatePath(const Vector3& target, NavMeshPath& path) const;
    Vector3 steeringTarget() const;

    // ---- motion
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 desiredVelocity() const;
    // The simulated position on the mesh (the transform's, less baseOffset, when it follows).
    Vector3 nextPosition() const;
    void SetNextPosition(const Vector3& p);
    bool isOnNavMesh() const;
    // Moves the agent to the nearest mesh point of `position`; drops the path.
    bool Warp(const Vector3& position);
    // Moves along the mesh surface by `offset`, keeping the path.
    void Move(const Vector3& offset);

    // ---- off-mesh links
    bool isOnOffMeshLink() const;
    OffMeshLinkData currentOffMeshLinkData() const;
    // Puts the agent on the far end of the link it waits on; nothing when not on a link.
    void CompleteOffMeshLink();
    // The link component while on a link, else the scene's NavMeshData; null when disabled or
    // off the mesh.
    Object* navMeshOwner() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector& r);

    // Navigation step (NavWorld calls it once per frame).
    void Simulate(float dt);
    // The mesh changed: bind again where the agent stands, keeping its destination.
    void Rebind(bool logFailure);
    NavAgentState& state() { return *state_; }

private:
    Vector3 BindExtents() const;
    bool Bind(const Vector3& position, bool logFailure);
    void Unbind();
    bool PlanTo(const Vector3& target);
    // Slides the end of the kept path to a target near the last plan's; false when a new plan
    // is due.
    bool Retarget(const Vector3& target);
    void UpdateRemaining();
    void ComputeRemaining() const;
    void WriteTransform();
    void FollowPath(float dt);
    void StepOffMeshLink(float dt);
    void Decelerate(float dt);
    Vector3 Separate(const Vector3& desired, float desiredSpeed) const;
    void ApplyMove(const Vector3& to, float dt);
    void EnterOffMeshLink(uint32_t linkRef);
    void FinishOffMeshLink();

    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float baseOffset_ = 0.0f;
    bool autoBraking_ = true;
    bool autoRepath_ = true;
    bool autoTraverseOffMeshLink_ = true;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool isStopped_ = false;
    int areaMask_ = NavMesh::AllAreas;
    ObstacleAvoidanceType avoidance_ = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    int avoidancePriority_ = 50;
    std::unique_ptr<NavAgentState> state_;
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::ObstacleAvoidanceType,
                {"NoObstacleAvoidance", vorn::ObstacleAvoidanceType::NoObstacleAvoidance},
                {"LowQualityObstacleAvoidance", vorn::ObstacleAvoidanceType::LowQualityObstacleAvoidance},
                {"MedQualityObstacleAvoidance", vorn::ObstacleAvoidanceType::MedQualityObstacleAvoidance},
                {"GoodQualityObstacleAvoidance", vorn::ObstacleAvoidanceType::GoodQualityObstacleAvoidance},
                {"HighQualityObstacleAvoidance", vorn::ObstacleAvoidanceType::HighQualityObstacleAvoidance})
