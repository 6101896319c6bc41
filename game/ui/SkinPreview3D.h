// SkinPreview3D: a skin model on its own small stage, drawn by a camera that sees only the
// "SkinPreview3D" layer into a render texture that a raw image of the panel shows (the main
// camera leaves that layer out). The stage stands far from the courses so that nothing of a
// level shades it, and the model turns slowly on unscaled time so the 3D shows while the game
// is paused.
//   preview->SetCharacter(3);   // the catalogue's skin 3 on the stand, a random "Foot" pose
#pragma once

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class SkinPreview3D : public TickBehaviour {
public:
    static constexpr const char* kLayer = "SkinPreview3D";

    Ref<Transform> parentSkin;
    Ref<Animator> anim;
    // The stage: its camera, the picture of the panel that shows what it draws, the texture's
    // pixel size, where the stage stands in the world, and how fast the model turns.
    Ref<Camera> previewCamera;
    Ref<RawImage> display;
    Vector2 textureSize{800, 600};
    Vector3 stagePosition{0, -2000, 0};
    float turnSpeed = 24;  // degrees per second

    void Awake() override;
    void OnEnable() override;
    void OnUpdate() override;
    void SetCharacter(int idSkin);
    // The model now on the stand (null before the first SetCharacter).
    GameObject* model() const { return model_.get(); }
    RenderTexture* texture() const { return texture_.get(); }

    static void Reflect(Reflector& r);

private:
    std::unique_ptr<RenderTexture> texture_;
    Ref<GameObject> model_;
};

}  // namespace vorn
