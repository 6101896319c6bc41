// NavWorld: the navigation state of one Runtime (mesh, links, agents), reached through
// Runtime::Current().Module<NavWorld>(). It builds the mesh when a scene loads and steps the
// agents in FramePhase::Navigation, in the order they were enabled.
#pragma once

#include <memory>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace vorn {

class NavMeshAgent;
class NavMeshLink;
struct NavWorldImpl;
struct NavPolyData;

class NavWorld {
public:
    NavWorld();
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    static NavWorld& Current();
    static NavWorld* TryCurrent();  // null when no runtime or no navigation state yet

    bool BuildFromScene();
    bool BuildFromGeometry(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                           const NavMeshBuildSettings& settings, const std::vector<bool>* walkable);
    // Takes a polygon mesh made earlier (a build or a baked file) for the current scene.
    bool UsePolyMesh(std::shared_ptr<const NavPolyData> poly, const NavMeshBuildSettings& settings, uint64_t hash);
    void Clear();
    bool hasMesh() const;
    // A mesh made for the active scene: while a load activates the next scene, the last one's
    // mesh is still there but is not for the agents waking in it.
    bool hasMeshForActiveScene() const;
    const NavMeshBuildSettings& settings() const;
    // Bumped by every build; paths remember it.
    uint32_t meshVersion() const;
    NavMeshData* owner() const;

    void AddAgent(NavMeshAgent* agent);
    void RemoveAgent(NavMeshAgent* agent);
    const std::vector<NavMeshAgent*>& agents() const { return agents_; }
    void AddLink(NavMeshLink* link);
    void RemoveLink(NavMeshLink* link);
    void LinkChanged();
    int linkCount() const;  // links baked into the current mesh

    // Queries (see NavMesh).
    bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path);
    bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask);
    bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask);

    void Step(float dt);
    // Applies link changes to the mesh now (before steps and queries).
    void RefreshLinks();

    NavWorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<NavWorldImpl> impl_;
    std::vector<NavMeshAgent*> agents_;
    int systemId_ = 0;
};

}  // namespace vorn
