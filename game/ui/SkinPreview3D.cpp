/*
 * Awake builds the render texture and points the stage camera and the panel's picture at it,
 * OnEnable puts the stage at its place in the world, and OnUpdate turns the stand. SetCharacter
 * swaps the model under parentSkin and refreshes model_ and anim to match. The layer name kLayer
 * ties camera and model together: the camera's mask and the model's parts both look it up.
 */
#include "game/ui/SkinPreview3D.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/ProfileRules.h"

namespace vorn {

void SkinPreview3D::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("parentSkin", &SkinPreview3D::parentSkin)
        .Field("anim", &SkinPreview3D::anim)
        .Field("previewCamera", &SkinPreview3D::previewCamera)
        .Field("display", &SkinPreview3D::display)
        .Field("textureSize", &SkinPreview3D::textureSize)
        .Field("stagePosition", &SkinPreview3D::stagePosition)
        .Field("turnSpeed", &SkinPreview3D::turnSpeed);
}

void SkinPreview3D::Awake() {
    TickBehaviour::Awake();
    // Each side is at least 16 pixels, so a textureSize of (0, 600) gives a 16 x 600 texture.
    const int w = std::max(16, static_cast<int>(textureSize.x)), h = std::max(16, static_cast<int>(textureSize.y));
    texture_ = std::make_unique<RenderTexture>(w, h);
    texture_->SetName(gameObject()->name() + " Preview");
    texture_->Create();
    if (previewCamera) {
        previewCamera->SetTargetTexture(texture_.get());
        const int layer = Layers::NameToLayer(kLayer);
        if (layer < 0)
            Log::Error("[VORN] |SkinPreview3D| no layer named \"SkinPreview3D\" in Settings/Layers; the preview stays empty");
        // The mask holds one bit per layer, so layer 9 gives 1 << 9 = 512. A missing layer gives
        // mask 0, since shifting by -1 would be undefined.
        previewCamera->cullingMask = layer < 0 ? 0 : (1 << layer);
    }
    if (display) display->texture = texture_.get();
}

void SkinPreview3D::OnEnable() {
    TickBehaviour::OnEnable();
    // Under a screen canvas the stage would otherwise stand at pixel coordinates.
    transform()->SetPosition(stagePosition);
}

void SkinPreview3D::OnUpdate() {
    if (parentSkin && turnSpeed != 0) parentSkin->Rotate(Vector3(0, turnSpeed * Time::unscaledDeltaTime(), 0));
}

void SkinPreview3D::SetCharacter(int idSkin) {
    if (!parentSkin || !ManagerGame::isInitialized()) return;
    const auto& skins = ManagerGame::Instance()->ListSkinCharacterData;
    // An unknown id returns before anything is destroyed, so the model already on the stand stays.
    if (!profile::InRange(skins, idSkin) || !skins[idSkin]) return;
    parentSkin->DestroyChildren();
    // Undoes the turn OnUpdate has added, so each new model starts from the same facing.
    parentSkin->SetLocalRotation(Quaternion::identity);
    // Cleared before the model check, so a skin without a model leaves both null.
    model_ = nullptr;
    anim = nullptr;
    const SkinCharacterData& data = *skins[idSkin];
    if (!data.SkinTakeMe) {
        Log::Warning("[VORN] |SkinPreview3D| skin " + std::to_string(idSkin) + " has no SkinTakeMe model to show");
        return;
    }
    GameObject* copy = Instantiate(data.SkinTakeMe.get(), parentSkin.get(), false);
    if (!copy) return;
    model_ = copy;
    // Only the copy's direct children go on the preview layer; its root and deeper parts keep theirs.
    const int layer = Layers::NameToLayer(kLayer);
    if (layer >= 0)
        for (Transform* child : copy->transform()->children()) child->gameObject()->SetLayer(layer);
    anim = copy->GetComponentInChildren<Animator>(true);
    if (anim) anim->SetFloat("Foot", static_cast<float>(Random::Range(0, 4)));
}

VORN_COMPONENT(SkinPreview3D)

}  // namespace vorn
