/*
 * Describes a view into the scene and converts points between world space, viewport space (0 to 1
 * across the view) and screen pixels. Enabled cameras add themselves to the RenderWorld list,
 * which the static lookups search. The conversions share pixelRect for size and aspect, and pass
 * through viewport space on the way between world and screen. The frustum helpers take planes from
 * the combined projection and view matrix and test boxes against them.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"

namespace vorn {

VORN_COMPONENT(Camera)


void Camera::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("targetTexture", &Camera::targetTexture_);
}

void Camera::OnEnable() { RenderWorld::Get().cameras.push_back(this); }
// FindModule may return null, and then there is no list to leave.
void Camera::OnDisable() {
    if (auto* w = Runtime::Current().FindModule<RenderWorld>()) RenderWorld::Remove(w->cameras, this);
}

Camera* Camera::main() {
    Runtime* rt = Runtime::TryCurrent();
    auto* w = rt ? rt->FindModule<RenderWorld>() : nullptr;
    if (!w) return nullptr;
    for (Camera* c : w->cameras)
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    Runtime* rt = Runtime::TryCurrent();
    auto* w = rt ? rt->FindModule<RenderWorld>() : nullptr;
    if (!w) return {};
    std::vector<Camera*> out = w->cameras;
    // Sorts a copy in ascending depth; the stable sort keeps cameras of equal depth in list order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

// Clamps the edges rather than the size: x = -0.25 and xMax = 0.75 on an 800 pixel wide target
// give x 0 and width 600. The one-pixel minimum keeps aspect and ScreenToViewportPoint from
// dividing by zero.
Rect Camera::pixelRect() const {
    const float w = targetTexture_ ? (float)targetTexture_->width() : (float)Screen::width();
    const float h = targetTexture_ ? (float)targetTexture_->height() : (float)Screen::height();
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
    return Rect(x0 * w, y0 * h, std::max(1.0f, (x1 - x0) * w), std::max(1.0f, (y1 - y0) * h));
}

int Camera::pixelWidth() const { return (int)pixelRect().width; }
int Camera::pixelHeight() const { return (int)pixelRect().height; }
float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.width / r.height;
}

namespace {
// The clamp keeps the tangent positive and finite; at 180 degrees it would blow up.
float TanHalf(float fov) { return std::tan(std::clamp(fov, 0.01f, 179.0f) * 0.5f * Mathf::Deg2Rad); }
}  // namespace

// q is the point in camera space with +z forward, and its z is returned as the depth. With a 90
// degree field of view and aspect 1, q = (1, 0, 2) gives x = 0.5 + 0.5 * 1 / 2 = 0.75.
Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
    const Transform* t = transform();
    const Vector3 q = Quaternion::Inverse(t->rotation()) * (p - t->position());
    const float a = aspect();
    if (orthographic) {
        const float s = std::max(orthographicSize, 1e-6f);
        return {0.5f + 0.5f * q.x / (s * a), 0.5f + 0.5f * q.y / s, q.z};
    }
    const float th = TanHalf(fieldOfView);
    // Keeps the division finite for points level with the camera while preserving their side; the
    // returned depth is the unmodified q.z.
    const float z = std::fabs(q.z) < 1e-7f ? (q.z < 0 ? -1e-7f : 1e-7f) : q.z;
    return {0.5f + 0.5f * q.x / (z * th * a), 0.5f + 0.5f * q.y / (z * th), q.z};
}

// Inverse of the above, with v.z as the distance along the view direction: (0.75, 0.5, 2) gives
// q.x = 0.5 * 2 = 1 again.
Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    const Transform* t = transform();
    const float a = aspect();
    Vector3 q;
    if (orthographic)
        q = {(2 * v.x - 1) * orthographicSize * a, (2 * v.y - 1) * orthographicSize, v.z};
    else {
        const float th = TanHalf(fieldOfView);
        q = {(2 * v.x - 1) * th * a * v.z, (2 * v.y - 1) * th * v.z, v.z};
    }
    return t->position() + t->rotation() * q;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
    const Rect r = pixelRect();
    return {(p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }
Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

// Rays start on the near plane. Orthographic rays are parallel and differ only in origin;
// perspective ones fan out from the camera position.
Ray Camera::ViewportPointToRay(const Vector3& v) const {
    const Transform* t = transform();
    const float a = aspect();
    if (orthographic) {
        const Vector3 q((2 * v.x - 1) * orthographicSize * a, (2 * v.y - 1) * orthographicSize, nearClipPlane);
        return Ray(t->position() + t->rotation() * q, t->forward());
    }
    const float th = TanHalf(fieldOfView);
    // With z equal to 1, scaling by nearClipPlane lands exactly on the near plane.
    const Vector3 d((2 * v.x - 1) * th * a, (2 * v.y - 1) * th, 1);
    return Ray(t->position() + t->rotation() * (d * nearClipPlane), t->rotation() * d);
}

Ray Camera::ScreenPointToRay(const Vector3& p) const { return ViewportPointToRay(ScreenToViewportPoint(p)); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // The camera looks along +z, but the glm projections expect -z, hence the flip. Unit scale
    // keeps the object's own scale out of the view.
    return Matrix4x4::Scale(Vector3(1, 1, -1)) * Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    const float n = std::max(nearClipPlane, 1e-4f);
    // Keeps far beyond near, since equal planes would divide by zero in the projection.
    const float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) return Matrix4x4(glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n, f));
    return Matrix4x4(glm::perspective(std::clamp(fieldOfView, 0.01f, 179.0f) * Mathf::Deg2Rad, a, n, f));
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera* camera) {
    if (!camera) return {};
    return CalculateFrustumPlanes(camera->projectionMatrix() * camera->worldToCameraMatrix());
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    // A point is inside when -w <= x <= w, and likewise for y and z. Each bound becomes a plane,
    // for example w + x >= 0 from r3 + r0, with its normal pointing inward.
    const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> out;
    for (int i = 0; i < 6; ++i) {
        const Vector3 n(rows[i].x, rows[i].y, rows[i].z);
        const float len = n.magnitude();
        if (len <= 0) continue;
        // Dividing w by the same length makes plane distances come out in world units.
        out[i] = Plane(n / len, rows[i].w / len);
    }
    return out;
}

// r is the box's reach along the plane normal. For normal (1, 0, 0) and extents (2, 1, 1) it is 2,
// so a center at distance -3 is outside (-3 + 2 < 0). True means only that no single plane
// excludes the box; one near a frustum corner can pass while outside.
bool GeometryUtility::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        const float r = std::fabs(p.normal.x) * b.extents.x + std::fabs(p.normal.y) * b.extents.y +
                        std::fabs(p.normal.z) * b.extents.z;
        if (p.GetDistanceToPoint(b.center) + r < 0) return false;
    }
    return true;
}

}  // namespace vorn
