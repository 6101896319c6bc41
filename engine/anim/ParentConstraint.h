// ParentConstraint: moves and turns its object as if it were a child of one or more weighted
// sources, without reparenting it. Applied in FramePhase::LateUpdate (before the camera brain),
// after the behaviours' LateUpdate.
//   pc->SetConstraintActive(false);
//   pc->SetSources({});
//   pc->AddSource(ConstraintSource{hand, 1});
//   pc->SetConstraintActive(true);
// Each source i gives the pose source.TransformPoint(translationOffset[i]) and
// source.rotation * Euler(rotationOffset[i]); the poses are blended by weight (sources that are
// destroyed or weigh 0 drop out), then blended with the rest pose by the overall weight.
// An inactive constraint, or one without usable sources, leaves the object where it is.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace vorn {

struct ConstraintSource {
    Ref<Transform> sourceTransform;
    float weight = 1;
    static void Reflect(StructReflector<ConstraintSource>& r);
};

class ParentConstraint : public Behaviour {
public:
    bool constraintActive() const { return active_; }
    void SetConstraintActive(bool active) { active_ = active; }
    float weight() const { return weight_; }
    void SetWeight(float w) { weight_ = w; }
    bool locked() const { return locked_; }
    void SetLocked(bool l) { locked_ = l; }
    Vector3 translationAtRest() const { return translationAtRest_; }
    void SetTranslationAtRest(const Vector3& v) { translationAtRest_ = v; }
    Vector3 rotationAtRest() const { return rotationAtRest_; }
    void SetRotationAtRest(const Vector3& euler) { rotationAtRest_ = euler; }

    int sourceCount() const { return static_cast<int>(sources_.size()); }
    // Returns the new source's index; its offsets start at zero.
    int AddSource(const ConstraintSource& source);
    void RemoveSource(int index);
    ConstraintSource GetSource(int index) const;
    void SetSource(int index, const ConstraintSource& source);
    const std::vector<ConstraintSource>& GetSources() const { return sources_; }
    // Offsets are kept for indices that still exist.
    void SetSources(const std::vector<ConstraintSource>& sources);

    Vector3 GetTranslationOffset(int index) const;
    void SetTranslationOffset(int index, const Vector3& offset);
    Vector3 GetRotationOffset(int index) const;
    void SetRotationOffset(int index, const Vector3& euler);

    // Places the object now (the frame loop calls it once per frame).
    void Apply();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    void FitOffsets();
    bool Valid(int index, const char* what) const;

    bool active_ = false;
    float weight_ = 1;
    bool locked_ = false;
    Vector3 translationAtRest_;
    Vector3 rotationAtRest_;
    std::vector<ConstraintSource> sources_;
    std::vector<Vector3> translationOffsets_;
    std::vector<Vector3> rotationOffsets_;
    bool registered_ = false;
};

}  // namespace vorn
