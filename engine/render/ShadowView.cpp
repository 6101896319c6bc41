#include "engine/render/ShadowView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"

namespace vorn {
namespace {

// How far the box reaches back towards the light for casters above the view (tall towers,
// the player's jump) and how coarsely its sides grow, so moving alone keeps them fixed.
constexpr float kPullBack = 60.0f;
constexpr float kSideStep = 2.0f;

int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// The eight corners of the camera's view between two view depths.
void SliceCorners(const Camera& camera, float nearD, float farD, Vector3 out[8]) {
    const Transform* ct = camera.transform();
    const Vector3 pos = ct->position(), fwd = ct->forward(), right = ct->right(), cup = ct->up();
    for (int i = 0; i < 8; ++i) {
        const float d = (i & 4) ? farD : nearD;
        float hh = camera.orthographic ? camera.orthographicSize : d * std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
        float hw = hh * camera.aspect();
        out[i] = pos + fwd * d + right * ((i & 1) ? hw : -hw) + cup * ((i & 2) ? hh : -hh);
    }
}

float SliceNear(const Camera& camera, float from) { return std::max({camera.nearClipPlane, 0.01f, from}); }
float SliceFar(const Camera& camera, float nearD, float to) {
    return std::clamp(to, nearD + 0.1f, std::max(camera.farClipPlane, nearD + 0.1f));
}

}  // namespace

int ShadowMapSize(int width, int height, int setting) {
    if (setting > 0) return std::clamp(PowerOfTwoAtLeast(setting), 256, 4096);
    // The view's shadows spread over the whole map: about one texel per pixel of the shorter side.
    const int side = std::max(std::min(width, height), 1);
    return std::clamp(PowerOfTwoAtLeast(side * 9 / 10), 512, 2048);
}

ShadowView FitShadowView(const Camera& camera, const Vector3& lightDir, float from, float to, int mapSize) {
    ShadowView out;
    const Transform* ct = camera.transform();
    const float nearD = SliceNear(camera, from);
    const float farD = SliceFar(camera, nearD, to);
    out.distance = farD;

    // The light looks along lightDir with its up along the camera's heading.
    const glm::vec3 f = glm::normalize(glm::vec3(lightDir.x, lightDir.y, lightDir.z));
    const Vector3 heading = ct->forward();
    glm::vec3 up = glm::vec3(heading.x, heading.y, heading.z);
    up -= f * glm::dot(up, f);
    if (glm::length(up) < 1e-3f) {
        const Vector3 cu = ct->up();
        up = glm::vec3(cu.x, cu.y, cu.z) - f * glm::dot(glm::vec3(cu.x, cu.y, cu.z), f);
    }
    if (glm::length(up) < 1e-3f) up = std::fabs(f.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    const glm::mat4 view = glm::lookAt(glm::vec3(0), f, glm::normalize(up));

    // The eight corners of the camera's view between its near plane and `farD`.
    Vector3 corners[8];
    SliceCorners(camera, nearD, farD, corners);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const Vector3& w : corners) {
        const glm::vec3 v = glm::vec3(view * glm::vec4(w.x, w.y, w.z, 1.0f));
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Whole-texel steps: the sides grow in coarse steps, the centre moves by whole texels.
    const int size = std::max(mapSize, 1);
    const float sx = std::ceil((hi.x - lo.x) / kSideStep + 1e-4f) * kSideStep;
    const float sy = std::ceil((hi.y - lo.y) / kSideStep + 1e-4f) * kSideStep;
    const float tx = sx / size, ty = sy / size;
    const float cx = std::round((lo.x + hi.x) * 0.5f / tx) * tx;
    const float cy = std::round((lo.y + hi.y) * 0.5f / ty) * ty;
    out.texel = std::max(tx, ty);
    // View space looks down -z: depth along the light is -z.
    const float nearZ = -hi.z - kPullBack, farZ = -lo.z + 1.0f;
    const glm::mat4 proj = glm::ortho(cx - sx * 0.5f, cx + sx * 0.5f, cy - sy * 0.5f, cy + sy * 0.5f, nearZ, farZ);
    out.viewProj = Matrix4x4(proj * view);
    out.depthRange = farZ - nearZ;
    return out;
}

bool ShadowViewHolds(const ShadowView& box, const Camera& camera, float from, float to) {
    const float nearD = SliceNear(camera, from);
    Vector3 corners[8];
    SliceCorners(camera, nearD, SliceFar(camera, nearD, to), corners);
    for (const Vector3& w : corners) {
        const Vector3 c = box.viewProj.MultiplyPoint(w);
        if (!(std::fabs(c.x) <= 1.0f && std::fabs(c.y) <= 1.0f && std::fabs(c.z) <= 1.0f)) return false;
    }
    return true;
}

bool FarSliceCadence::Keep(const Camera& camera, const Vector3& lightDir, float from, float to, int mapSize,
                           int casters) const {
    return valid_ && kept_ < kMaxKept && camera_ == &camera && mapSize_ == mapSize && casters_ == casters &&
           light_ == lightDir && std::fabs(box_.distance - SliceFar(camera, SliceNear(camera, from), to)) < 1e-4f &&
           ShadowViewHolds(box_, camera, from, to);
}

void FarSliceCadence::Drawn(const ShadowView& box, const Camera& camera, const Vector3& lightDir, int mapSize,
                            int casters) {
    box_ = box;
    camera_ = &camera;
    light_ = lightDir;
    mapSize_ = mapSize;
    casters_ = casters;
    kept_ = 0;
    valid_ = true;
}

}  // namespace vorn
