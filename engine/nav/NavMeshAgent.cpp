/*
 * Moves an agent over the navigation mesh along a Detour corridor, the list of polygons from its
 * position to its target. OnEnable, Warp and Rebind place it through Bind; SetDestination then
 * slides the end of the kept corridor when it can and plans anew otherwise. Simulate turns the
 * next corners into a velocity, a move held to the mesh and a transform write. Off-mesh links are
 * crossed by interpolation, outside the corridor, until FinishOffMeshLink puts the agent back. The
 * methods share NavAgentState, whose path and corridor count only while `bound` is set.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeOf.h"
#include "engine/nav/NavWorldImpl.h"

namespace vorn {
namespace {

// Stands for a distance that is not known or that leads over an off-mesh link.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A destination set again and again (a chase, a route point) slides the end of the kept path
// while it stays this close to the target of the last full plan, which is made again at least
// this often: the corridor then follows the mesh as a new search would, without the search.
constexpr float kRetargetDistance = 0.25f;
constexpr float kReplanInterval = 0.25f;

// Leaves height out, so two points on one spot whose heights differ a little count as the same.
// Callers that must tell floors apart compare y themselves.
float Dist2D(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<NavAgentState>()) {}
// Defined here, where NavAgentState is complete, as the unique_ptr needs to delete it.
NavMeshAgent::~NavMeshAgent() = default;

// Just the settings are reflected. Position, corridor and path live in state_ and come from
// binding and planning.
void NavMeshAgent::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("speed", &NavMeshAgent::speed_)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed_)
        .Field("acceleration", &NavMeshAgent::acceleration_)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
        .Field("radius", &NavMeshAgent::radius_)
        .Field("height", &NavMeshAgent::height_)
        .Field("baseOffset", &NavMeshAgent::baseOffset_)
        .Field("autoBraking", &NavMeshAgent::autoBraking_)
        .Field("autoRepath", &NavMeshAgent::autoRepath_)
        .Field("autoTraverseOffMeshLink", &NavMeshAgent::autoTraverseOffMeshLink_)
        .Field("updatePosition", &NavMeshAgent::updatePosition_)
        .Field("updateRotation", &NavMeshAgent::updateRotation_)
        .Field("isStopped", &NavMeshAgent::isStopped_)
        .Field("areaMask", &NavMeshAgent::areaMask_)
        .Field("obstacleAvoidanceType", &NavMeshAgent::avoidance_)
        .Field("avoidancePriority", &NavMeshAgent::avoidancePriority_);
    r.Method("ResetPath", &NavMeshAgent::ResetPath)
        .Method("CompleteOffMeshLink", &NavMeshAgent::CompleteOffMeshLink);
}

// ---- binding ----------------------------------------------------------------------------

// Two radii across: the built mesh stops a little more than one radius from an edge (voxel
// rounding), and objects placed by hand on an edge (a link's end) must still bind.
Vector3 NavMeshAgent::BindExtents() const {
    // These are half sizes: radius 0.5 and height 2 search 1 m to each side and 2 m up and down.
    return Vector3(radius_ * 2, height_, radius_ * 2);
}

void NavMeshAgent::OnEnable() {
    NavWorld& w = NavWorld::Current();
    w.AddAgent(this);
    NavAgentState& s = *state_;
    // Clears pendingBind as well, so it has to run before the branch below that may set it.
    Unbind();
    s.destination = Vector3::zero;
    s.hasWritten = false;
    w.RefreshLinks();
    // The mesh must belong to the active scene, as the last scene's may still be loaded. The
    // transform stands baseOffset above the mesh point: with an offset of 1 and the object at y 3,
    // the search is around y 2.
    if (w.hasMeshForActiveScene())
        Bind(transform()->position() - Vector3(0, baseOffset_, 0), true);
    else
        s.pendingBind = true;  // the scene's mesh comes once the scene has loaded
}

void NavMeshAgent::OnDisable() {
    // TryCurrent, because at shutdown the world may be gone before its agents are disabled.
    if (NavWorld* w = NavWorld::TryCurrent()) w->RemoveAgent(this);
    Unbind();
}

// Puts the agent on the nearest polygon and shrinks the corridor to that one polygon. It does not
// clear path or link state, so callers run Unbind first. On failure the agent is left unbound and
// the transform is not touched.
bool NavMeshAgent::Bind(const Vector3& position, bool logFailure) {
    NavAgentState& s = *state_;
    NavWorldImpl& w = NavWorld::Current().impl();
    const dtQueryFilter f = w.Filter(areaMask_);
    Vector3 pt;
    const dtPolyRef ref = w.Nearest(position, BindExtents(), f, &pt);
    s.pendingBind = false;
    if (!ref) {
        s.bound = false;
        if (logFailure) Log::Error("Failed to create agent because it is not close enough to the NavMesh");
        return false;
    }
    float p[3];
    ToDt(pt, p);
    s.corridor.reset(ref, p);
    s.pos = pt;
    s.vel = s.dvel = Vector3::zero;
    s.bound = true;
    s.meshVersion = w.version;
    s.ncorners = 0;
    // With updatePosition off, WriteTransform returns early and this stays false, so Simulate does
    // not compare the transform with a position written before the bind.
    s.hasWritten = false;
    WriteTransform();
    return true;
}

// Leaves destination, pos and the corridor as they are; the next Bind replaces the last two.
// PathComplete is the resting status of an agent without a path.
void NavMeshAgent::Unbind() {
    NavAgentState& s = *state_;
    s.bound = false;
    s.pendingBind = false;
    s.hasPath = false;
    s.retargetable = false;
    s.status = NavMeshPathStatus::PathComplete;
    s.remaining = 0;
    s.remainingDue = false;
    s.linkAhead = false;
    s.onLink = false;
    s.link = OffMeshLinkData{};
    s.vel = s.dvel = Vector3::zero;
    s.ncorners = 0;
}

void NavMeshAgent::Rebind(bool logFailure) {
    if (!isLive()) return;
    NavAgentState& s = *state_;
    NavWorld& world = NavWorld::Current();
    // Read before Unbind, which clears hasPath and bound. A bound agent starts from its own
    // position, as the transform can be elsewhere when updatePosition is off.
    const bool hadPath = s.hasPath;
    const Vector3 dest = s.destination;
    const Vector3 from = s.bound ? s.pos : transform()->position() - Vector3(0, baseOffset_, 0);
    Unbind();
    // Links of a scene being activated refresh the last scene's mesh: its agents wait for their own.
    if (!world.hasMeshForActiveScene()) {
        // The saved path is dropped here: an agent that has to wait binds later without a
        // destination.
        s.pendingBind = true;
        return;
    }
    if (Bind(from, logFailure) && hadPath) PlanTo(dest);
}

// ---- path -------------------------------------------------------------------------------

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!isLive()) return false;
    NavWorld::Current().RefreshLinks();
    if (!state_->bound) {
        Log::Error(
            "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.");
        return false;
    }
    // False from Retarget means that a search is needed, not that the target is out of reach.
    return Retarget(target) || PlanTo(target);
}

// Slides the end of the corridor to a target close to the planned one. Distance is measured from
// plannedFor, not from the last request, so small shifts cannot add up: moving 0.1 m per call, the
// third call is 0.3 m away and gets a search.
bool NavMeshAgent::Retarget(const Vector3& target) {
    NavAgentState& s = *state_;
    if (!s.retargetable || !s.hasPath || s.onLink || s.status != NavMeshPathStatus::PathComplete ||
        s.sincePlan >= kReplanInterval ||
        (target - s.plannedFor).sqrMagnitude() > kRetargetDistance * kRetargetDistance)
        return false;
    // Reached just while the plan is young, so even an unchanged target is planned again once 0.25
    // s have passed.
    if (target == s.requested) return true;  // the path already leads there
    NavWorldImpl& w = NavWorld::Current().impl();
    const dtQueryFilter f = NavWorldImpl::PassFilter(areaMask_);
    float t[3];
    ToDt(target, t);
    // A target that cannot be reached over the mesh from the old one (a wall, another floor)
    // needs the search.
    if (!s.corridor.moveTargetPosition(t, w.query, &f)) return false;
    float end[3] = {s.corridor.getTarget()[0], s.corridor.getTarget()[1], s.corridor.getTarget()[2]};
    // The move stops at walls, so ending more than 1 mm from the target in plan view means it was
    // blocked. The corridor's end may have moved by now; PlanTo starts from its first polygon and
    // replaces the rest.
    if (Dist2D(FromDt(end), target) > 1e-3f) return false;
    const int n = s.corridor.getPathCount();
    float h = 0;
    // The test above ignores height. A target 3 m above this point, on another floor, would pass
    // it but exceeds the 2.5 m allowed here and gets a search.
    if (dtStatusFailed(w.query->getPolyHeight(s.corridor.getPath()[n - 1], end, &h)) ||
        std::fabs(h - target.y) > NavMesh::kEndPointExtents.y)
        return false;
    end[1] = h;  // the height agents walk at, as a plan's end has it
    dtPolyRef polys[kMaxPathPolys];  // setCorridor copies into its own list
    std::copy(s.corridor.getPath(), s.corridor.getPath() + n, polys);
    s.corridor.setCorridor(end, polys, n);
    // `requested` keeps the point as asked for, to recognise a repeat; `destination` is the point
    // on the mesh. plannedFor and sincePlan stay as they are, so sliding cannot put off the next
    // full plan.
    s.requested = target;
    s.destination = FromDt(end);
    // The stored corners lead to the old end. FollowPath finds new ones in the next step, and
    // until then steeringTarget gives the agent's position.
    s.ncorners = 0;
    UpdateRemaining();
    return true;
}

// Searches a path from the corridor's start to the mesh point nearest the target. On failure the
// agent stays bound with status PathInvalid, and destination still gives the target as asked for.
bool NavMeshAgent::PlanTo(const Vector3& target) {
    NavAgentState& s = *state_;
    NavWorldImpl& w = NavWorld::Current().impl();
    const dtQueryFilter f = w.Filter(areaMask_);
    s.destination = target;
    s.retargetable = false;
    s.ncorners = 0;
    Vector3 end;
    const dtPolyRef endRef = w.Nearest(target, NavMesh::kEndPointExtents, f, &end);
    // The world's shared scratch path, overwritten by later plans, so what is needed from it goes
    // into the corridor and state below.
    NavMeshPath& p = w.planScratch;
    // On a link the corridor already starts at the landing, so a new plan leads on from there
    // while the agent is still crossing.
    const dtPolyRef startRef = s.corridor.getFirstPoly();
    // The polygon may come from a mesh that has since been replaced, and its reference must be
    // checked before the search uses it.
    if (!endRef || !w.mesh->isValidPolyRef(startRef) ||
        !w.PathBetween(startRef, FromDt(s.corridor.getPos()), endRef, end, f, p, false)) {
        s.hasPath = false;
        s.status = NavMeshPathStatus::PathInvalid;
        s.remaining = 0;
        s.remainingDue = false;
        float pos[3];
        // Midway over a link pos need not lie on the mesh, so the corridor keeps the landing point
        // there. Off a link it shrinks to where the agent stands.
        ToDt(s.onLink ? FromDt(s.corridor.getPos()) : s.pos, pos);
        if (w.mesh->isValidPolyRef(startRef)) s.corridor.reset(startRef, pos);
        return false;
    }
    float t[3];
    ToDt(p.target_, t);
    // The corridor ends at the path's own target, while destination reports the snapped point. For
    // a partial path the two can differ.
    s.corridor.setCorridor(t, p.polys_.data(), static_cast<int>(p.polys_.size()));
    s.destination = end;
    s.hasPath = true;
    s.status = p.status_;
    s.retargetable = true;
    s.plannedFor = s.requested = target;
    s.sincePlan = 0;
    UpdateRemaining();
    return true;
}

Vector3 NavMeshAgent::destination() const {
    return state_->bound ? state_->destination : transform()->position();
}

// Velocity is kept, so the agent brakes through Decelerate in the following steps instead of
// stopping dead. A link being crossed goes on, and its corridor is left alone because it starts at
// the landing.
void NavMeshAgent::ResetPath() {
    NavAgentState& s = *state_;
    if (!isLive() || !s.bound) return;
    s.hasPath = false;
    s.retargetable = false;
    s.status = NavMeshPathStatus::PathComplete;
    s.remaining = 0;
    s.remainingDue = false;
    s.linkAhead = false;
    s.ncorners = 0;
    if (!s.onLink) {
        float p[3];
        ToDt(s.pos, p);
        s.corridor.reset(s.corridor.getFirstPoly(), p);
    }
}

bool NavMeshAgent::hasPath() const {
    return isLive() && state_->bound && state_->hasPath;
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    if (!isLive() || !state_->bound) return NavMeshPathStatus::PathComplete;
    return state_->status;
}

float NavMeshAgent::remainingDistance() const {
    if (!isLive() || !state_->bound || !state_->hasPath) return 0;
    if (state_->remainingDue) ComputeRemaining();
    return state_->remaining;
}

// Worked out when asked for: most agents' games never ask, and every step would walk the path.
// The state it reads changes only where this is called again or the distance is set outright.
void NavMeshAgent::UpdateRemaining() { state_->remainingDue = true; }

// Adds up the straight path from the agent to the corridor's end. It is const yet stores the
// result, as state_ is a pointer and remaining serves as a cache.
void NavMeshAgent::ComputeRemaining() const {
    NavAgentState& s = *state_;
    s.remainingDue = false;
    if (!s.hasPath) {
        s.remaining = 0;
        s.linkAhead = false;
        return;
    }
    if (s.onLink) {
        s.remaining = kInfinity;
        return;
    }
    NavWorldImpl& w = NavWorld::Current().impl();
    constexpr int kMax = 64;
    float straight[kMax * 3];
    unsigned char flags[kMax];
    int n = 0;
    float pos[3];
    ToDt(s.pos, pos);
    w.query->findStraightPath(pos, s.corridor.getTarget(), s.corridor.getPath(), s.corridor.getPathCount(),
                              straight, flags, nullptr, &n, kMax);
    s.linkAhead = false;
    float d = 0;
    Vector3 prev = s.pos;
    for (int i = 0; i < n; ++i) {
        if (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) s.linkAhead = true;
        const Vector3 c = FromDt(&straight[i * 3]);
        d += Vector3::Distance(prev, c);
        prev = c;
    }
    // A full buffer may have cut the path short, so the direct distance from the last corner to
    // the end is added as an estimate. If that corner is the end, this adds 0.
    if (n == kMax) d += Vector3::Distance(prev, FromDt(s.corridor.getTarget()));
    // Corners 3 m and then 4 m apart give 7; with a link among them the answer is infinity.
    s.remaining = s.linkAhead ? kInfinity : d;
}

// Corners are worked out from where the agent stands now, up to 256 of them. The polygons and mesh
// version go along so that SetPath can take the result back.
NavMeshPath NavMeshAgent::path() const {
    NavMeshPath out;
    const NavAgentState& s = *state_;
    if (!isLive() || !s.bound || !s.hasPath) return out;
    NavWorldImpl& w = NavWorld::Current().impl();
    constexpr int kMax = 256;
    float straight[kMax * 3];
    int n = 0;
    float pos[3];
    ToDt(s.pos, pos);
    w.query->findStraightPath(pos, s.corridor.getTarget(), s.corridor.getPath(), s.corridor.getPathCount(),
                              straight, nullptr, nullptr, &n, kMax);
    for (int i = 0; i < n; ++i) out.corners_.push_back(FromDt(&straight[i * 3]));
    out.polys_.assign(s.corridor.getPath(), s.corridor.getPath() + s.corridor.getPathCount());
    out.target_ = FromDt(s.corridor.getTarget());
    out.status_ = s.status;
    out.meshVersion_ = w.version;
    return out;
}

bool NavMeshAgent::SetPath(const NavMeshPath& p) {
    NavAgentState& s = *state_;
    if (!isLive() || !s.bound || s.onLink) return false;
    NavWorldImpl& w = NavWorld::Current().impl();
    // Polygon references hold for one mesh version, so a path made on an earlier mesh is refused.
    if (p.status_ == NavMeshPathStatus::PathInvalid || p.polys_.empty() || p.meshVersion_ != w.version)
        return false;
    // The corridor must begin at the polygon the agent stands on. A path from elsewhere gives just
    // its target, and the way there is planned anew.
    if (p.polys_.front() != s.corridor.getFirstPoly()) return PlanTo(p.target_);
    float t[3];
    ToDt(p.target_, t);
    s.corridor.setCorridor(t, p.polys_.data(), static_cast<int>(p.polys_.size()));
    s.destination = p.target_;
    // plannedFor and requested do not belong to this path, so the next SetDestination must search
    // instead of sliding its end.
    s.retargetable = false;
    s.hasPath = true;
    s.status = p.status_;
    s.ncorners = 0;
    UpdateRemaining();
    return true;
}

// Searches as PlanTo does but writes to `p` and leaves the agent's own path alone. Corners are
// cleared first, so an early false does not leave old ones behind.
bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& p) const {
    p.ClearCorners();
    const NavAgentState& s = *state_;
    if (!isLive() || !s.bound) return false;
    NavWorldImpl& w = NavWorld::Current().impl();
    const dtQueryFilter f = w.Filter(areaMask_);
    Vector3 end;
    const dtPolyRef endRef = w.Nearest(target, NavMesh::kEndPointExtents, f, &end);
    const dtPolyRef startRef = s.corridor.getFirstPoly();
    if (!endRef || !w.mesh->isValidPolyRef(startRef)) return false;
    return w.PathBetween(startRef, FromDt(s.corridor.getPos()), endRef, end, f, p);
}

Vector3 NavMeshAgent::steeringTarget() const {
    const NavAgentState& s = *state_;
    if (s.onLink) return s.link.endPos;
    return s.ncorners > 0 ? FromDt(s.corners) : s.pos;
}

// ---- motion -----------------------------------------------------------------------------

Vector3 NavMeshAgent::velocity() const {
    return state_->bound ? state_->vel : Vector3::zero;
}
void NavMeshAgent::SetVelocity(const Vector3& v) {
    if (state_->bound) state_->vel = v;
}
Vector3 NavMeshAgent::desiredVelocity() const {
    return state_->bound ? state_->dvel : Vector3::zero;
}
// The point on the mesh, without baseOffset. It goes its own way from the transform while
// updatePosition is off.
Vector3 NavMeshAgent::nextPosition() const {
    return state_->bound ? state_->pos : transform()->position() - Vector3(0, baseOffset_, 0);
}
bool NavMeshAgent::isOnNavMesh() const {
    return isLive() && state_->bound;
}

void NavMeshAgent::SetUpdatePosition(bool v) {
    updatePosition_ = v;
    // Turning it on moves the object to the simulated position at once.
    if (v && state_->bound) WriteTransform();
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!isLive()) return false;
    NavWorld& world = NavWorld::Current();
    world.RefreshLinks();
    if (!world.hasMesh()) return false;
    NavWorldImpl& w = world.impl();
    const dtQueryFilter f = w.Filter(areaMask_);
    // Tried before Unbind, so a warp to a place off the mesh leaves the agent where it was with
    // its path. A warp that works drops the path.
    if (!w.Nearest(position, BindExtents(), f, nullptr)) return false;
    Unbind();
    return Bind(position, false);
}

void NavMeshAgent::Move(const Vector3& offset) {
    NavAgentState& s = *state_;
    if (!isLive() || !s.bound || s.onLink) return;
    // A dt of 0 keeps the current velocity, so a push by code does not count as the agent's own
    // speed.
    ApplyMove(s.pos + offset, 0);
    WriteTransform();
    UpdateRemaining();
}

void NavMeshAgent::SetNextPosition(const Vector3& p) {
    Move(p - state_->pos);
}

// `to` may lie off the mesh: the corridor slides along the surface towards it, and pos takes the
// point it reached.
void NavMeshAgent::ApplyMove(const Vector3& to, float dt) {
    NavAgentState& s = *state_;
    NavWorldImpl& w = NavWorld::Current().impl();
    const dtQueryFilter f = NavWorldImpl::PassFilter(areaMask_);
    float p[3];
    ToDt(to, p);
    const Vector3 before = s.pos;
    s.corridor.movePosition(p, w.query, &f);
    s.pos = FromDt(s.corridor.getPos());
    // Report what the mesh allowed, so sliding along an edge slows the agent as it should.
    if (dt > 0) s.vel = (s.pos - before) / dt;
}

void NavMeshAgent::WriteTransform() {
    NavAgentState& s = *state_;
    if (!updatePosition_ || !s.bound) return;
    Transform* t = transform();
    t->SetPosition(s.pos + Vector3(0, baseOffset_, 0));
    // Read back rather than copied from the value set, as a parent's transform can round it.
    // Simulate would take such a difference for a move by code.
    s.written = t->position();
    s.hasWritten = true;
}

void NavMeshAgent::Decelerate(float dt) {
    NavAgentState& s = *state_;
    s.dvel = Vector3::zero;
    if (s.vel.sqrMagnitude() == 0) return;
    const Vector3 v = Vector3::MoveTowards(s.vel, Vector3::zero, acceleration_ * dt);
    if (v.sqrMagnitude() == 0) {
        s.vel = v;
        return;
    }
    ApplyMove(s.pos + v * dt, dt);
    // ApplyMove measured the velocity from the real move, which includes height changes on slopes
    // and can exceed v. The cap keeps braking from speeding the agent up.
    if (s.vel.sqrMagnitude() > v.sqrMagnitude()) s.vel = v;
}

void NavMeshAgent::FollowPath(float dt) {
    NavAgentState& s = *state_;
    NavWorldImpl& w = NavWorld::Current().impl();
    const dtQueryFilter f = NavWorldImpl::PassFilter(areaMask_);
    // Detour drops corners right at the agent and cuts the list after an off-mesh connection, so
    // the first corner is the point to steer at.
    s.ncorners = s.corridor.findCorners(s.corners, s.cornerFlags, s.cornerPolys, kMaxCorners, w.query, &f);
    if (s.ncorners == 0) {
        // Corners this close to the end are dropped: settle on the end itself.
        const Vector3 end = FromDt(s.corridor.getTarget());
        if (Dist2D(s.pos, end) < 0.02f && s.pos != end) {
            ApplyMove(end, dt);
            s.vel = s.dvel = Vector3::zero;
            return;
        }
        Decelerate(dt);
        return;
    }
    const Vector3 first = FromDt(s.corners);
    const bool linkFirst = (s.cornerFlags[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) != 0;
    // The reach is a quarter radius but at least 5 cm: 0.125 m for radius 0.5, 0.05 m for radius
    // 0.1. The height test keeps an agent from entering a link on the floor above or below.
    if (linkFirst && Dist2D(s.pos, first) <= std::max(0.05f, 0.25f * radius_) &&
        std::fabs(s.pos.y - first.y) <= height_) {
        EnterOffMeshLink(s.cornerPolys[0]);
        // If the corridor refused the link, the agent is still on the mesh and goes on steering
        // towards the first corner.
        if (s.onLink) return;
    }

    // Distance to the path's end when it lies among the known corners.
    const int last = s.ncorners - 1;
    // An end beyond the known corners leaves toEnd infinite, so the agent neither brakes nor stops
    // for it yet.
    const bool endKnown = (s.cornerFlags[last] & DT_STRAIGHTPATH_END) != 0;
    float toEnd = kInfinity;
    if (endKnown) {
        toEnd = 0;
        Vector3 prev = s.pos;
        for (int i = 0; i < s.ncorners; ++i) {
            const Vector3 c = FromDt(&s.corners[i * 3]);
            toEnd += Vector3::Distance(prev, c);
            prev = c;
        }
    }

    float desiredSpeed = speed_;
    if (endKnown && toEnd <= stoppingDistance_) {
        desiredSpeed = 0;
    } else if (endKnown && autoBraking_) {
        // The speed from which braking at `acceleration_` ends at the stopping distance: with 8
        // m/s², 1.5 m to go and a stopping distance of 0.5, sqrt(2 * 8 * 1) is 4 m/s. The branch
        // above keeps the root's argument positive for a positive acceleration.
        desiredSpeed = std::min(speed_, std::sqrt(2.0f * acceleration_ * (toEnd - stoppingDistance_)));
    }
    const Vector3 toFirst = first - s.pos;
    const float firstDist = toFirst.magnitude();
    s.dvel = firstDist > 1e-5f ? toFirst / firstDist * desiredSpeed : Vector3::zero;
    if (desiredSpeed == 0) {
        Decelerate(dt);
        return;
    }
    if (avoidance_ != ObstacleAvoidanceType::NoObstacleAvoidance) s.dvel = Separate(s.dvel, desiredSpeed);
    s.vel = Vector3::MoveTowards(s.vel, s.dvel, acceleration_ * dt);
    Vector3 step = s.vel * dt;
    // Never run past the end or past a link's start.
    const bool stopAtFirst = linkFirst || (s.cornerFlags[0] & DT_STRAIGHTPATH_END) != 0;
    const float stepLen = step.magnitude();
    // A step that would reach the corner ends on it. At the path's end the agent stops there; at a
    // link it keeps its velocity, and the next step finds it close enough to enter.
    if (stopAtFirst && stepLen >= firstDist) {
        ApplyMove(first, dt);
        if (!linkFirst) s.vel = Vector3::zero;
        return;
    }
    // Here the end lies behind further corners. A step of 0.3 with 0.2 m left is scaled by two
    // thirds.
    if (endKnown && stepLen > toEnd && toEnd > 0) step = step * (toEnd / stepLen);
    ApplyMove(s.pos + step, dt);
}

// Keeps clear of nearby agents that matter as much or more: a push away from each, stronger
// the closer it is, added to the desired velocity (a simple stand-in for velocity obstacles).
Vector3 NavMeshAgent::Separate(const Vector3& desired, float desiredSpeed) const {
    const NavAgentState& s = *state_;
    const Vector3 flatDir = Vector3(desired.x, 0, desired.z).normalized();
    // A quarter turn to the right in the ground plane: facing (0, 0, 1) gives (1, 0, 0).
    const Vector3 right(flatDir.z, 0, -flatDir.x);
    Vector3 push;
    for (const NavMeshAgent* other : NavWorld::Current().agents()) {
        // A lower number matters more: an agent of priority 50 gives way to 50 and 10 but ignores
        // 99.
        if (other == this || !other->state_->bound || other->avoidancePriority_ > avoidancePriority_)
            continue;
        // Twice the sum of the radii: two agents of radius 0.5 react from 2 m between centres.
        const float range = (radius_ + other->radius_) * 2.0f;
        // Where the two will be shortly counts too, so agents closing fast turn early.
        constexpr float kLookAhead = 0.5f;
        Vector3 d = s.pos - other->state_->pos;
        const Vector3 later = d + (s.vel - other->state_->vel) * kLookAhead;
        d.y = 0;
        // The nearer of the two offsets counts. Agents 3 m apart closing at 4 m/s will be 1 m
        // apart in half a second, which is already in range.
        if (Vector3(later.x, 0, later.z).sqrMagnitude() < d.sqrMagnitude()) d = Vector3(later.x, 0, later.z);
        if (std::fabs(s.pos.y - other->state_->pos.y) > std::max(height_, other->height_)) continue;
        const float dist = d.magnitude();
        if (dist >= range) continue;
        // Two agents on one spot part sideways, in a fixed order.
        const Vector3 away =
            dist > 1e-4f ? d / dist
                         : (GetInstanceID() < other->GetInstanceID() ? Vector3::right : Vector3::left);
        // Falls from 1 on the same spot to 0 at the edge of the range: 0.5 m within a range of 2
        // gives 0.75.
        const float w = 1.0f - dist / range;
        push += away * w;
        // Someone ahead: also veer right, so two agents meeting head on pass instead of stalling.
        if (Vector3::Dot(away, flatDir) < 0) push += right * w;
    }
    if (push.sqrMagnitude() == 0) return desired;
    // The clamp lets avoidance turn the agent but not speed it up. At 3 m/s a sideways push of 0.5
    // adds 3 m/s, and the sum of about 4.2 is cut back to 3.
    return Vector3::ClampMagnitude(desired + push * (2.0f * desiredSpeed), desiredSpeed);
}

// ---- off-mesh links ---------------------------------------------------------------------

void NavMeshAgent::EnterOffMeshLink(uint32_t linkRef) {
    NavAgentState& s = *state_;
    NavWorldImpl& w = NavWorld::Current().impl();
    dtPolyRef refs[2] = {0, 0};
    float a[3], b[3];
    // Takes the polygons up to and including the link off the corridor and sets its position to
    // the landing. When it fails, the agent stays in normal movement.
    if (!s.corridor.moveOverOffmeshConnection(linkRef, refs, a, b, w.query)) return;
    s.onLink = true;
    s.link.startPos = FromDt(a);
    s.link.endPos = FromDt(b);
    s.link.valid = true;
    s.link.activated = true;
    // refs[1] is the link's own polygon; refs[0] is the one before it.
    s.link.owner = w.LinkOf(refs[1]);
    s.linkFrom = s.pos;
    s.linkElapsed = 0;
    // Fixed on entry: 4 m at 2 m/s takes 2 s, even if the speed setting changes on the way. A
    // speed of 0 gives a duration of 0, and StepOffMeshLink then lands in one step.
    s.linkDuration = speed_ > 0 ? Vector3::Distance(s.pos, s.link.endPos) / speed_ : 0;
    s.vel = s.dvel = Vector3::zero;
    s.ncorners = 0;
    s.remaining = kInfinity;
    s.remainingDue = false;
}

void NavMeshAgent::StepOffMeshLink(float dt) {
    NavAgentState& s = *state_;
    // Without automatic crossing the agent waits here until CompleteOffMeshLink is called.
    if (!autoTraverseOffMeshLink_) {
        s.vel = s.dvel = Vector3::zero;
        return;
    }
    s.linkElapsed += dt;
    const float t = s.linkDuration > 0 ? std::min(1.0f, s.linkElapsed / s.linkDuration) : 1.0f;
    const Vector3 dir = (s.link.endPos - s.linkFrom).normalized();
    // Set directly and not through ApplyMove, as the corridor would hold the position to the mesh
    // and a link may span a gap.
    s.pos = Vector3::LerpUnclamped(s.linkFrom, s.link.endPos, t);
    s.vel = s.dvel = dir * speed_;
    if (t >= 1.0f) FinishOffMeshLink();
}

void NavMeshAgent::FinishOffMeshLink() {
    NavAgentState& s = *state_;
    s.pos = s.link.endPos;
    float p[3];
    ToDt(s.pos, p);
    // The corridor already starts beyond the link; align its position with the landing.
    NavWorldImpl& w = NavWorld::Current().impl();
    const dtQueryFilter f = w.Filter(areaMask_);
    s.corridor.movePosition(p, w.query, &f);
    s.pos = FromDt(s.corridor.getPos());
    s.onLink = false;
    s.link = OffMeshLinkData{};
    s.vel = s.dvel = Vector3::zero;
    // The next SetDestination makes a full plan from the landing instead of sliding the old path's
    // end.
    s.retargetable = false;
    UpdateRemaining();
}

bool NavMeshAgent::isOnOffMeshLink() const {
    return isLive() && state_->bound && state_->onLink;
}

OffMeshLinkData NavMeshAgent::currentOffMeshLinkData() const {
    return isOnOffMeshLink() ? state_->link : OffMeshLinkData{};
}

void NavMeshAgent::CompleteOffMeshLink() {
    if (!isOnOffMeshLink()) return;
    FinishOffMeshLink();
    // Moves the object to the landing now, since Simulate does not write the transform while it
    // waits on a link.
    WriteTransform();
}

Object* NavMeshAgent::navMeshOwner() const {
    if (!isLive() || !state_->bound) return nullptr;
    // On a link its owner comes first; a link without one falls back to the owner of the mesh.
    if (state_->onLink && state_->link.owner) return state_->link.owner.get();
    NavWorld* w = NavWorld::TryCurrent();
    return w ? w->owner() : nullptr;
}

// ---- step -------------------------------------------------------------------------------

void NavMeshAgent::Simulate(float dt) {
    NavAgentState& s = *state_;
    if (!isLive()) return;
    if (!s.bound) return;
    // Read before the step, which may finish the link. While the agent waits, code may be moving
    // the object across, and writing the transform would undo that.
    const bool waitingOnLink = s.onLink && !autoTraverseOffMeshLink_;
    // A transform moved by code puts the agent where it now stands.
    if (updatePosition_ && s.hasWritten && !s.onLink) {
        const Vector3 now = transform()->position();
        // The limit is a squared length, so moves up to 0.1 mm are taken for rounding.
        if ((now - s.written).sqrMagnitude() > 1e-8f) {
            NavWorldImpl& w = NavWorld::Current().impl();
            const dtQueryFilter f = w.Filter(areaMask_);
            Vector3 pt;
            const Vector3 at = now - Vector3(0, baseOffset_, 0);
            // With no mesh in reach the agent's position stands, and the transform write at the
            // end of the step pulls the object back to it.
            if (const dtPolyRef ref = w.Nearest(at, BindExtents(), f, &pt)) {
                float p[3];
                ToDt(pt, p);
                const bool hadPath = s.hasPath;
                s.corridor.reset(ref, p);
                s.pos = pt;
                s.vel = Vector3::zero;
                // The reset left a corridor of one polygon, so the way to the same destination has
                // to be searched again from here.
                if (hadPath) PlanTo(s.destination);
            }
        }
    }
    // Comes after the check for moved transforms, so a step of no length still takes those up.
    if (dt <= 0) return;
    s.sincePlan += dt;
    if (s.onLink) {
        StepOffMeshLink(dt);
        if (!waitingOnLink) WriteTransform();
        return;
    }
    // Stopping just brakes: the path is kept and followed again once isStopped_ is cleared.
    if (!s.hasPath || isStopped_)
        Decelerate(dt);
    else
        FollowPath(dt);

    if (updateRotation_ && !s.onLink) {
        const Vector3 flat(s.vel.x, 0, s.vel.z);
        // Below 1 mm/s the direction means little, so a standing agent keeps its heading. The
        // height part is left out so that slopes do not tilt the object.
        if (flat.sqrMagnitude() > 1e-6f) {
            Transform* t = transform();
            t->SetRotation(
                Quaternion::RotateTowards(t->rotation(), Quaternion::LookRotation(flat), angularSpeed_ * dt));
        }
    }
    WriteTransform();
    UpdateRemaining();
}

VORN_COMPONENT(NavMeshAgent)

}  // namespace vorn
