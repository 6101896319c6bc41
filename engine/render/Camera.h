// Camera: perspective or orthographic view with the reference engine's conventions.
// Screen space is in pixels from the bottom-left corner; viewport space is 0..1; z of a
// screen or viewport point is the distance in world units in front of the camera.
//   Camera* cam = Camera::main();                       // live camera tagged "MainCamera"
//   Vector3 s = cam->WorldToScreenPoint(p);
//   Ray ray = cam->ScreenPointToRay(Input::mousePosition());
#pragma once

#include "engine/core/TypeOf.h"

#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Texture.h"

namespace vorn {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera final : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;        // lower draws first
    LayerMask cullingMask = -1;  // bit per layer; content: a number, a layer name or a list of names
    bool orthographic = false;
    float orthographicSize = 5;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color(0.19f, 0.30f, 0.47f, 1);
    Rect rect = Rect(0, 0, 1, 1);  // normalised viewport

    RenderTexture* targetTexture() const { return targetTexture_.get(); }
    void SetTargetTexture(RenderTexture* t) { targetTexture_ = t; }

    // The live camera tagged "MainCamera" (the first such in creation order), or null.
    static Camera* main();
    static std::vector<Camera*> allCameras();  // live cameras by depth
    static int allCamerasCount() { return (int)allCameras().size(); }

    int pixelWidth() const;
    int pixelHeight() const;
    Rect pixelRect() const;
    float aspect() const;

    Vector3 WorldToScreenPoint(const Vector3& p) const;
    Vector3 WorldToViewportPoint(const Vector3& p) const;
    Vector3 ScreenToWorldPoint(const Vector3& p) const;
    Vector3 ViewportToWorldPoint(const Vector3& p) const;
    Vector3 ScreenToViewportPoint(const Vector3& p) const;
    Vector3 ViewportToScreenPoint(const Vector3& p) const;
    // From the near plane through the point.
    Ray ScreenPointToRay(const Vector3& p) const;
    Ray ViewportPointToRay(const Vector3& p) const;

    // Right-handed view space looking down -z (OpenGL convention), as the reference engine.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    Matrix4x4 projectionMatrix() const;  // clip z in -w..w

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    Ref<RenderTexture> targetTexture_;
};

class GeometryUtility {
public:
    // Left, right, bottom, top, near, far; normals point into the frustum.
    static std::array<Plane, 6> CalculateFrustumPlanes(const Camera* camera);
    static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);
    // False only when the box lies wholly outside one plane (conservative near corners).
    static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::CameraClearFlags, {"Skybox", vorn::CameraClearFlags::Skybox}, {"SolidColor", vorn::CameraClearFlags::SolidColor},
                {"Depth", vorn::CameraClearFlags::Depth}, {"Nothing", vorn::CameraClearFlags::Nothing})
