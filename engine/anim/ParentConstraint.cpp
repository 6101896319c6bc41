/*
 * Keeps the enabled parent constraints of a runtime in one list and, late in the frame, moves each
 * constrained object to the weighted blend of its sources' poses. OnEnable enters a constraint in
 * the list, OnDisable takes it out, and the late pass calls Apply on the entries in between.
 * Sources, translation offsets and rotation offsets are parallel lists joined by index. FitOffsets
 * brings them back to equal length before code indexes them together, since loading or SetSources
 * can leave them uneven.
 */
#include "engine/anim/ParentConstraint.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeOf.h"

namespace vorn {

namespace {

// Live constraints of one runtime, applied late in the frame.
class ConstraintWorld {
public:
    // Constructing the world is what hooks up the late pass. The lambda holds this, so the world
    // must keep its address for as long as the runtime calls the system.
    ConstraintWorld() {
        Runtime::Current().AddSystem(FramePhase::LateUpdate, -100, [this] { Update(); });
    }
    void Add(ParentConstraint* c) { list_.push_back(c); }
    void Remove(ParentConstraint* c) {
        // The slot is nulled first because Update may be walking the list: erasing then would
        // shift later entries down and skip one. Outside Update the gap is closed at once,
        // otherwise at the end of the pass.
        for (auto& e : list_)
            if (e == c) e = nullptr;
        if (!updating_) std::erase(list_, nullptr);
    }
    void Update() {
        updating_ = true;
        // Walks by index and rereads size(), because an Add during the pass may reallocate the
        // list. Such a late entry still gets applied in the same pass.
        for (size_t i = 0; i < list_.size(); ++i)
            if (ParentConstraint* c = list_[i]) c->Apply();
        updating_ = false;
        std::erase(list_, nullptr);
    }

private:
    std::vector<ParentConstraint*> list_;
    bool updating_ = false;
};

}  // namespace

void ConstraintSource::Reflect(StructReflector<ConstraintSource>& r) {
    r.Field("sourceTransform", &ConstraintSource::sourceTransform).Field("weight", &ConstraintSource::weight);
}

void ParentConstraint::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("constraintActive", &ParentConstraint::active_)
        .Field("weight", &ParentConstraint::weight_)
        .Field("locked", &ParentConstraint::locked_)
        .Field("translationAtRest", &ParentConstraint::translationAtRest_)
        .Field("rotationAtRest", &ParentConstraint::rotationAtRest_)
        .Field("sources", &ParentConstraint::sources_)
        .Field("translationOffsets", &ParentConstraint::translationOffsets_)
        .Field("rotationOffsets", &ParentConstraint::rotationOffsets_);
}
VORN_COMPONENT(ParentConstraint)

void ParentConstraint::OnEnable() {
    FitOffsets();
    // The flag keeps a constraint from being listed twice, which would apply it twice per frame.
    if (!registered_) {
        Runtime::Current().Module<ConstraintWorld>().Add(this);
        registered_ = true;
    }
}

void ParentConstraint::OnDisable() {
    if (!registered_) return;
    if (auto* w = Runtime::Current().FindModule<ConstraintWorld>()) w->Remove(this);
    registered_ = false;
}

// Growing appends zero offsets and shrinking drops the tail, so offsets at surviving indices keep
// their values.
void ParentConstraint::FitOffsets() {
    translationOffsets_.resize(sources_.size());
    rotationOffsets_.resize(sources_.size());
}

bool ParentConstraint::Valid(int index, const char* what) const {
    if (index >= 0 && index < sourceCount()) return true;
    Log::Error(std::string("ParentConstraint.") + what + ": index " + std::to_string(index) +
               " is out of range (" + std::to_string(sourceCount()) + " sources)");
    return false;
}

int ParentConstraint::AddSource(const ConstraintSource& source) {
    // Levels the lists before appending, so the new offsets land at the new source's index. With 2
    // sources and no stored offsets, both lists go to 2, then 3, and the result is 2.
    FitOffsets();
    sources_.push_back(source);
    translationOffsets_.emplace_back();
    rotationOffsets_.emplace_back();
    return sourceCount() - 1;
}

void ParentConstraint::RemoveSource(int index) {
    if (!Valid(index, "RemoveSource")) return;
    // Without this an offset list shorter than the sources could be erased past its end.
    FitOffsets();
    sources_.erase(sources_.begin() + index);
    translationOffsets_.erase(translationOffsets_.begin() + index);
    rotationOffsets_.erase(rotationOffsets_.begin() + index);
}

ConstraintSource ParentConstraint::GetSource(int index) const {
    return Valid(index, "GetSource") ? sources_[index] : ConstraintSource{};
}

void ParentConstraint::SetSource(int index, const ConstraintSource& source) {
    if (Valid(index, "SetSource")) sources_[index] = source;
}

void ParentConstraint::SetSources(const std::vector<ConstraintSource>& sources) {
    sources_ = sources;
    FitOffsets();
}

Vector3 ParentConstraint::GetTranslationOffset(int index) const {
    if (!Valid(index, "GetTranslationOffset")) return {};
    // A const getter cannot resize the lists, so an offset not stored yet reads as zero.
    return index < static_cast<int>(translationOffsets_.size()) ? translationOffsets_[index] : Vector3();
}
void ParentConstraint::SetTranslationOffset(int index, const Vector3& offset) {
    if (!Valid(index, "SetTranslationOffset")) return;
    FitOffsets();
    translationOffsets_[index] = offset;
}
Vector3 ParentConstraint::GetRotationOffset(int index) const {
    if (!Valid(index, "GetRotationOffset")) return {};
    return index < static_cast<int>(rotationOffsets_.size()) ? rotationOffsets_[index] : Vector3();
}
void ParentConstraint::SetRotationOffset(int index, const Vector3& euler) {
    if (!Valid(index, "SetRotationOffset")) return;
    FitOffsets();
    rotationOffsets_[index] = euler;
}

void ParentConstraint::Apply() {
    if (!active_ || !isLive()) return;
    FitOffsets();
    Vector3 position;
    Quaternion rotation;
    float total = 0;
    for (size_t i = 0; i < sources_.size(); ++i) {
        Transform* src = sources_[i].sourceTransform.get();
        const float w = sources_[i].weight;
        // Written as !(w > 0) so that a NaN weight is dropped too; w <= 0 would let it through and
        // spoil the total.
        if (!src || !(w > 0)) continue;
        const Vector3 p = src->TransformPoint(translationOffsets_[i]);
        const Quaternion q = src->rotation() * Quaternion::Euler(rotationOffsets_[i]);
        total += w;
        // Positions 0 and 10 with weights 1 and 3 give 0, then 0 + 10 * 3/4 = 7.5, the same as
        // (0*1 + 10*3) / 4.
        position += (p - position) * (w / total);  // running weighted mean
        // The first usable source has total == w and sets the rotation outright. With three or
        // more sources the order can affect the result, as chained slerps do not commute.
        rotation = total == w ? q : Quaternion::Slerp(rotation, q, w / total);
    }
    // Leaves before the rest blend, so without a usable source the object stays put even when the
    // overall weight is below 1.
    if (total <= 0) return;
    const float k = std::clamp(weight_, 0.0f, 1.0f);
    Transform* t = transform();
    if (k < 1) {
        // Blend with the rest pose, given in the parent's space like a local pose.
        Transform* parent = t->parent();
        const Vector3 restP = parent ? parent->TransformPoint(translationAtRest_) : translationAtRest_;
        const Quaternion restQ =
            (parent ? parent->rotation() : Quaternion::identity) * Quaternion::Euler(rotationAtRest_);
        position = restP + (position - restP) * k;
        rotation = Quaternion::Slerp(restQ, rotation, k);
    }
    t->SetPositionAndRotation(position, rotation);
}

}  // namespace vorn
