/*
 * Turns keyed curves into arrays that sample quickly, and reads, checks and writes those curves as
 * JSON. Keys enter a curve through SetKeys, and ClipCurve::Prepare then derives parallel arrays of
 * times, values, tangents and segment kinds, one entry per key; sampling works from these arrays
 * and not from the authored keys. Loading goes from the reflected fields down through ReadCurve
 * and ReadKey and ends in AnimationClip::Prepare, because smooth tangents depend on the clip's
 * length and loop flag. Since the fields can arrive in either order, two flags on the clip settle
 * which reader checks the keys against the length.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/TypeOf.h"
#include "engine/text/Format.h"

namespace vorn {

namespace {

// Rotations are stored as vec4 so the dot, length and Hermite sums can treat them like other
// values. The order x, y, z, w must agree with VecQuat and with the identity (0, 0, 0, 1) that
// Sample returns.
glm::vec4 QuatVec(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion VecQuat(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }

// The same rotation on the side of `ref`, so component-wise interpolation takes the short way.
glm::vec4 Aligned(const glm::vec4& q, const glm::vec4& ref) { return glm::dot(q, ref) < 0 ? -q : q; }

// Quaternion rate of an Euler rate (degrees per second) at `euler`, by a central difference.
glm::vec4 QuatRate(const Vector3& euler, const Vector3& rate, const glm::vec4& at) {
    // The poses are taken 0.001 s either side of the key: at 90 degrees per second they lie 0.18
    // degrees apart, and dividing by 2h = 0.002 turns the difference back into a rate per second.
    constexpr float h = 1e-3f;
    // Both poses go on the side of the key's stored quaternion. Were one negated, the difference
    // would have a length near 2, and the division by 0.002 would make a rate near 1000 out of a
    // small motion.
    const glm::vec4 a = Aligned(QuatVec(Quaternion::Euler(euler - rate * h)), at);
    const glm::vec4 b = Aligned(QuatVec(Quaternion::Euler(euler + rate * h)), at);
    return (b - a) / (2 * h);
}

std::string Seconds(float t) { return FormatFloat(t) + " s"; }

}  // namespace

// ---- curves ------------------------------------------------------------------------------------

ClipCurve::ClipCurve(std::string p, ClipProperty prop, std::vector<ClipKey> keys)
    : path(std::move(p)), property(prop) {
    // Needs `property` already set by the initialiser list, since Prepare chooses the value
    // conversion from it.
    SetKeys(std::move(keys));
}

// Keys with equal times keep the order they were given in, thanks to the stable sort. The clip's
// length and loop flag are unknown here, so a looping clip has to prepare the curve again to get
// tangents across the seam.
void ClipCurve::SetKeys(std::vector<ClipKey> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
    keys_ = std::move(keys);
    Prepare(keys_.empty() ? 0 : keys_.back().time, false);
}

// Rebuilds every array from keys_, so it can be repeated after a change of length, loop or
// property. in_[i] is the slope arriving at key i and out_[i] the slope leaving it; segments_[i]
// covers the stretch from key i to i + 1, so its last entry is not read.
void ClipCurve::Prepare(float length, bool loop) {
    const size_t n = keys_.size();
    times_.resize(n);
    values_.resize(n);
    in_.assign(n, glm::vec4(0));
    out_.assign(n, glm::vec4(0));
    segments_.assign(n, Segment::Hermite);
    const bool rotation = property == ClipProperty::LocalRotation;
    for (size_t i = 0; i < n; ++i) {
        const ClipKey& k = keys_[i];
        times_[i] = k.time;
        if (rotation) {
            values_[i] = QuatVec(Quaternion::Euler(k.value));
            // The predecessor may itself have been flipped, so the choice of sign carries down the
            // whole curve. The last key can end up negated relative to an equal first one, which
            // is why the seam test goes through `near`.
            if (i > 0) values_[i] = Aligned(values_[i], values_[i - 1]);
        } else if (property == ClipProperty::Active) {
            // The cut at 0.5 is the one WriteCurve uses, so a value set from code is saved the way
            // it plays.
            values_[i] = glm::vec4(k.value.x >= 0.5f ? 1.0f : 0.0f, 0, 0, 0);
        } else {
            values_[i] = glm::vec4(k.value.x, k.value.y, k.value.z, 0);
        }
    }
    // With one key or none there is no stretch to describe, and both Sample overloads return
    // before they need one.
    if (n < 2) return;

    // Quaternions of other keys are brought to this key's side before they are compared.
    auto near = [&](const glm::vec4& v, const glm::vec4& ref) { return rotation ? Aligned(v, ref) : v; };
    // The seam is closed when the end keys sit at 0 and at the length and hold the same value
    // within 1e-4. Three keys are needed because the neighbours across the seam are values_[n - 2]
    // and values_[1], which with two keys would be the end keys themselves.
    const bool wrap = loop && n >= 3 && keys_.front().time == 0 && std::abs(keys_.back().time - length) < 1e-5f &&
                      glm::length(values_.front() - near(values_.back(), values_.front())) < 1e-4f;
    auto chord = [&](size_t i) { return (values_[i + 1] - values_[i]) / (times_[i + 1] - times_[i]); };
    // Catmull-Rom slope, flattened where a component peaks so the curve never overshoots a key.
    auto autoTangent = [&](size_t i) {
        glm::vec4 prev, next;
        float tp, tn;
        if (i > 0) {
            prev = values_[i - 1];
            tp = times_[i - 1];
        } else if (wrap) {
            // The neighbour across the seam is moved by one length. In a 1 s loop with keys at 0,
            // 0.5 and 1, the first key sees the middle one at -0.5 and the last sees it at 1.5, so
            // both ends get the same slope and the loop restarts without a kink.
            prev = near(values_[n - 2], values_[i]);
            tp = times_[n - 2] - length;
        } else {
            // An end key of an open curve has one neighbour, so its tangent is flat: the curve
            // eases out of its first key and into its last.
            return glm::vec4(0);
        }
        if (i + 1 < n) {
            next = values_[i + 1];
            tn = times_[i + 1];
        } else if (wrap) {
            next = near(values_[1], values_[i]);
            tn = times_[1] + length;
        } else {
            return glm::vec4(0);
        }
        glm::vec4 t(0);
        for (int c = 0; c < 4; ++c) {
            const float a = values_[i][c] - prev[c], b = next[c] - values_[i][c];
            // Values 0, 1, 3 at 0, 1, 2 s give differences 1 and 2, hence a slope of (3 - 0) / 2 =
            // 1.5. Values 0, 1, 0 give a product of -1, hence 0. Each component is judged by
            // itself.
            t[c] = a * b <= 0 ? 0.0f : (next[c] - prev[c]) / (tn - tp);
        }
        return t;
    };
    auto explicitTangent = [&](size_t i, const Vector3& tangent) {
        // The rate is taken at the key's authored Euler angles, which keys_ still holds; values_
        // has just the quaternion.
        if (rotation) return QuatRate(keys_[i].value, tangent, values_[i]);
        return glm::vec4(tangent.x, tangent.y, tangent.z, 0);
    };

    for (size_t i = 0; i + 1 < n; ++i) {
        const ClipKey& k0 = keys_[i];
        const ClipKey& k1 = keys_[i + 1];
        // The key that opens a stretch decides its kind. A constant key that has tangents is not
        // caught here and becomes a Hermite stretch.
        if (property == ClipProperty::Active ||
            (k0.interpolation == KeyInterpolation::Constant && !k0.hasTangents)) {
            segments_[i] = Segment::Constant;
            continue;
        }
        const bool linear = k0.interpolation == KeyInterpolation::Linear;
        // A linear key gives a straight stretch when neither end has tangents. If one end has
        // them, the stretch turns Hermite and the other end takes the slope of the chord.
        if (linear && !k0.hasTangents && !k1.hasTangents) {
            segments_[i] = Segment::Linear;
            continue;
        }
        out_[i] = k0.hasTangents ? explicitTangent(i, k0.outTangent) : linear ? chord(i) : autoTangent(i);
        in_[i + 1] = k1.hasTangents ? explicitTangent(i + 1, k1.inTangent) : linear ? chord(i) : autoTangent(i + 1);
    }
}

glm::vec4 ClipCurve::Sample(float time) const {
    const size_t n = times_.size();
    if (n == 0) return property == ClipProperty::LocalRotation ? glm::vec4(0, 0, 0, 1) : glm::vec4(0);
    // Written as a negation so that a NaN time stops here too. With `time <= times_[0]` it would
    // reach the search, which would return the last key, and SampleAt would read one past the end.
    if (!(time > times_[0])) return values_[0];
    if (time >= times_[n - 1]) return values_[n - 1];
    // upper_bound finds the first key later than `time`: with keys at 0, 0.5 and 1, time 0.7 gives
    // index 2 and so segment 1. The returns above keep the segment between 0 and n - 2.
    return SampleAt(time, static_cast<size_t>(std::upper_bound(times_.begin(), times_.end(), time) - times_.begin()) - 1);
}

glm::vec4 ClipCurve::Sample(float time, uint32_t& hint) const {
    const size_t n = times_.size();
    if (n == 0) return property == ClipProperty::LocalRotation ? glm::vec4(0, 0, 0, 1) : glm::vec4(0);
    if (!(time > times_[0])) return values_[0];
    if (time >= times_[n - 1]) return values_[n - 1];
    // The segment k with times_[k] <= time < times_[k + 1] is the one the search finds (keys
    // at equal times included), so the value is the same bit for bit.
    size_t k = hint;
    // Tries the hinted segment, then the next one, then the search. With keys at 0, 0.5 and 1 and
    // hint 0, time 0.7 steps to segment 1 without searching. A hint later than `time`, as after a
    // loop restarts, fails this test and goes to the search.
    if (k + 1 < n && times_[k] <= time) {
        if (!(time < times_[k + 1])) {
            ++k;
            if (!(k + 1 < n && time < times_[k + 1]))
                k = static_cast<size_t>(std::upper_bound(times_.begin(), times_.end(), time) - times_.begin()) - 1;
        }
    } else {
        k = static_cast<size_t>(std::upper_bound(times_.begin(), times_.end(), time) - times_.begin()) - 1;
    }
    // The position lives with the caller and not in the curve, so several players can sample one
    // clip. The early returns above leave it unchanged.
    hint = static_cast<uint32_t>(k);
    return SampleAt(time, k);
}

// Requires times_[k] <= time < times_[k + 1], which makes dt positive and puts s in [0, 1).
glm::vec4 ClipCurve::SampleAt(float time, size_t k) const {
    const glm::vec4& v0 = values_[k];
    const glm::vec4& v1 = values_[k + 1];
    const float dt = times_[k + 1] - times_[k];
    const float s = (time - times_[k]) / dt;
    const bool rotation = property == ClipProperty::LocalRotation;
    switch (segments_[k]) {
        case Segment::Constant:
            return v0;
        case Segment::Linear:
            if (rotation) return QuatVec(Quaternion::SlerpUnclamped(VecQuat(v0), VecQuat(v1), s));
            return v0 + (v1 - v0) * s;
        case Segment::Hermite:
        default: {
            // The weights h00, h10, h01, h11 are 1, 0, 0, 0 at s = 0 and 0, 0, 1, 0 at s = 1, so
            // the curve meets both keys; at s = 0.5 they are 0.5, 0.125, 0.5, -0.125. Tangents are
            // per second while s runs over the stretch, hence the factor dt.
            const float s2 = s * s, s3 = s2 * s;
            const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
            const glm::vec4 v = h00 * v0 + (h10 * dt) * out_[k] + h01 * v1 + (h11 * dt) * in_[k + 1];
            if (!rotation) return v;
            // A weighted sum of unit quaternions is in general not of unit length, so it is scaled
            // back. If the terms nearly cancel, no direction is left to normalise and the opening
            // key's value stands in.
            const float m = glm::length(v);
            return m > 1e-6f ? v / m : v0;
        }
    }
}

// ---- content -------------------------------------------------------------------------------------

namespace {

Vector3 ReadKeyValue(const Json& j, ClipProperty property, LoadContext& ctx) {
    if (property == ClipProperty::Active) {
        if (j.is_boolean()) return Vector3(j.get<bool>() ? 1.0f : 0.0f, 0, 0);
        // Stricter than Prepare: a number other than 0 or 1 is refused in content, though keys set
        // from code are cut at 0.5.
        if (j.is_number() && (j.get<double>() == 0 || j.get<double>() == 1))
            return Vector3(j.get<float>(), 0, 0);
        ctx.Fail("expected true or false");
    }
    Vector3 v;
    Codec<Vector3>::Read(j, v, ctx);
    return v;
}

Vector3 ReadTangent(const Json& j, LoadContext& ctx) {
    // A single number is spread over the three axes, so 2 reads as (2, 2, 2).
    if (j.is_number()) {
        const float f = j.get<float>();
        return Vector3(f, f, f);
    }
    Vector3 v;
    ReadNumberArray(j, &v.x, 3, ctx, "expected a tangent [x, y, z] or a number");
    return v;
}

ClipKey ReadKey(const Json& j, ClipProperty property, LoadContext& ctx) {
    ClipKey k;
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 3) ctx.Fail("expected a key [time, value] or [time, value, interpolation]");
        {
            // The inner braces close this scope before the next opens, so the index of one element
            // is not nested under that of another in the error path.
            LoadContext::Scope s(ctx, size_t{0});
            Codec<float>::Read(j[0], k.time, ctx);
        }
        {
            LoadContext::Scope s(ctx, size_t{1});
            k.value = ReadKeyValue(j[1], property, ctx);
        }
        if (j.size() == 3) {
            LoadContext::Scope s(ctx, size_t{2});
            Codec<KeyInterpolation>::Read(j[2], k.interpolation, ctx);
        }
        return k;
    }
    if (!j.is_object()) ctx.Fail("expected a key {\"time\", \"value\", ...} or [time, value]");
    bool haveTime = false, haveValue = false, haveInterpolation = false, haveIn = false, haveOut = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        const std::string& f = it.key();
        if (f == "time") {
            Codec<float>::Read(it.value(), k.time, ctx);
            haveTime = true;
        } else if (f == "value") {
            k.value = ReadKeyValue(it.value(), property, ctx);
            haveValue = true;
        } else if (f == "interpolation") {
            Codec<KeyInterpolation>::Read(it.value(), k.interpolation, ctx);
            haveInterpolation = true;
        } else if (f == "inTangent" || f == "outTangent") {
            // Prepare makes every stretch of an `active` curve constant, so tangents would have no
            // effect there.
            if (property == ClipProperty::Active) ctx.Fail("keys of 'active' take no tangents");
            (f == "inTangent" ? k.inTangent : k.outTangent) = ReadTangent(it.value(), ctx);
            (f == "inTangent" ? haveIn : haveOut) = true;
        } else {
            ctx.Fail("unknown field '" + f + "'");
        }
    }
    if (!haveTime) ctx.Fail("the key has no \"time\"");
    if (!haveValue) ctx.Fail("the key has no \"value\"");
    if ((haveIn || haveOut) && haveInterpolation) ctx.Fail("a key gives tangents or an interpolation, not both");
    // A lone tangent serves both sides, so the curve runs through the key without a corner. The
    // flags stay as read, so at most one of these two copies happens.
    if (haveIn && !haveOut) k.outTangent = k.inTangent;
    if (haveOut && !haveIn) k.inTangent = k.outTangent;
    k.hasTangents = haveIn || haveOut;
    return k;
}

ClipCurve ReadCurve(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a curve {\"path\", \"property\", \"keys\"}");
    ClipCurve c;
    // Kept for CheckKeysWithinLength, which can run after this curve is read, when the context
    // stands at the "length" field.
    c.file = ctx.file();
    c.jsonPath = ctx.Path();
    // The property decides how values read, so it goes first whatever the order in the file.
    if (!j.contains("property")) ctx.Fail("the curve names no \"property\"");
    {
        LoadContext::Scope s(ctx, "property");
        Codec<ClipProperty>::Read(j["property"], c.property, ctx);
    }
    std::vector<ClipKey> keys;
    bool haveKeys = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        if (it.key() == "property") continue;
        if (it.key() == "path") {
            Codec<std::string>::Read(it.value(), c.path, ctx);
        } else if (it.key() == "keys") {
            if (!it->is_array() || it->empty()) ctx.Fail("expected a list of at least one key");
            haveKeys = true;
            for (size_t i = 0; i < it->size(); ++i) {
                LoadContext::Scope k(ctx, i);
                keys.push_back(ReadKey((*it)[i], c.property, ctx));
                // Narrows the error path to the time itself: element 0 in the short form, the
                // "time" field in the long one.
                LoadContext::Scope t(ctx, (*it)[i].is_array() ? "0" : "time");
                const float time = keys.back().time;
                if (!std::isfinite(time) || time < 0) ctx.Fail("a key's time cannot be negative");
                // Equal times are refused as well, so a curve from content has no stretch of zero
                // length to divide by.
                if (i > 0 && time <= keys[i - 1].time)
                    ctx.Fail("key times must rise: " + Seconds(time) + " follows " + Seconds(keys[i - 1].time));
            }
        } else {
            ctx.Fail("unknown field '" + it.key() + "'");
        }
    }
    if (!haveKeys) ctx.Fail("the curve has no \"keys\"");
    c.SetKeys(std::move(keys));
    return c;
}

Json WriteCurve(const ClipCurve& c) {
    Json keys = Json::array();
    for (const ClipKey& k : c.keys()) {
        Json o = {{"time", k.time}};
        if (c.property == ClipProperty::Active)
            o["value"] = k.value.x >= 0.5f;
        else
            o["value"] = Codec<Vector3>::Write(k.value);
        // Writes tangents or an interpolation but not both, since ReadKey refuses a key that gives
        // the two together.
        if (k.hasTangents) {
            o["inTangent"] = Codec<Vector3>::Write(k.inTangent);
            o["outTangent"] = Codec<Vector3>::Write(k.outTangent);
        } else {
            o["interpolation"] = Codec<KeyInterpolation>::Write(k.interpolation);
        }
        keys.push_back(std::move(o));
    }
    return {{"path", c.path}, {"property", Codec<ClipProperty>::Write(c.property)}, {"keys", std::move(keys)}};
}

}  // namespace

// The slack of 1e-5 s equals the one in ClipCurve::Prepare's seam test, so a last key that
// rounding puts just past the end is accepted and can still close a loop.
void AnimationClip::CheckKeysWithinLength(const std::string& file) const {
    for (const ClipCurve& c : curves) {
        const auto& keys = c.keys();
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i].time > length + 1e-5f)
                throw ContentError(file, c.jsonPath + "/keys/" + std::to_string(i),
                                   "the key at " + Seconds(keys[i].time) + " lies past the clip's length (" +
                                       Seconds(length) + ")");
    }
}

void AnimationClip::Prepare() {
    for (ClipCurve& c : curves) c.Prepare(length, loop);
}

// Returns the first match. Loading refuses a second curve for the same path and property, so there
// the match is unique.
int AnimationClip::FindCurve(std::string_view path, ClipProperty property) const {
    for (size_t i = 0; i < curves.size(); ++i)
        if (curves[i].path == path && curves[i].property == property) return static_cast<int>(i);
    return -1;
}

void AnimationClip::Reflect(Reflector& r) {
    // Hand-made fields: length and curves check each other whichever comes first in the file.
    auto& fields = r.info().fields;
    auto self = [](Object* o) { return static_cast<AnimationClip*>(o); };
    auto cself = [](const Object* o) { return static_cast<const AnimationClip*>(o); };
    fields.push_back(FieldInfo{
        "length",
        [self](const Json& j, Object* o, LoadContext& ctx) {
            AnimationClip* c = self(o);
            Codec<float>::Read(j, c->length, ctx);
            if (!std::isfinite(c->length) || c->length < 0) ctx.Fail("a clip's length cannot be negative");
            // If "length" comes first, curvesRead_ is still false and the curves reader does the
            // check later. If it comes second, the check runs here, and the authored length
            // replaces the one derived from the keys.
            c->lengthRead_ = true;
            if (c->curvesRead_) c->CheckKeysWithinLength(ctx.file());
            c->Prepare();
        },
        [cself](const Object* o) { return Json(cself(o)->length); },
        [self, cself](const Object* s, Object* d, const Remap&) { self(d)->length = cself(s)->length; }});
    fields.push_back(FieldInfo{
        "loop",
        [self](const Json& j, Object* o, LoadContext& ctx) {
            Codec<bool>::Read(j, self(o)->loop, ctx);
            // The loop flag decides whether tangents wrap, so curves that were read before it must
            // be rebuilt.
            self(o)->Prepare();
        },
        [cself](const Object* o) { return Json(cself(o)->loop); },
        [self, cself](const Object* s, Object* d, const Remap&) { self(d)->loop = cself(s)->loop; }});
    // Copying needs no Prepare: a ClipCurve takes its sampled arrays along, and the length and
    // loop flag they depend on are copied by the other two fields.
    fields.push_back(FieldInfo{
        "curves",
        [self](const Json& j, Object* o, LoadContext& ctx) {
            AnimationClip* c = self(o);
            if (!j.is_array()) ctx.Fail("expected a list of curves");
            // Reading again replaces the list, and the duplicate check below then compares each
            // curve just with those before it in this list.
            c->curves.clear();
            for (size_t i = 0; i < j.size(); ++i) {
                LoadContext::Scope s(ctx, i);
                ClipCurve curve = ReadCurve(j[i], ctx);
                if (c->FindCurve(curve.path, curve.property) >= 0)
                    ctx.Fail("a second curve for '" + curve.path + "' " + Codec<ClipProperty>::Write(curve.property).get<std::string>());
                c->curves.push_back(std::move(curve));
            }
            c->curvesRead_ = true;
            if (c->lengthRead_) {
                c->CheckKeysWithinLength(ctx.file());
            } else {
                // Curves ending at 0.5 and 1.2 give a length of 1.2, and an empty list gives 0.
                // back() is valid because ReadCurve refuses an empty key list.
                c->length = 0;
                for (const ClipCurve& cv : c->curves) c->length = std::max(c->length, cv.keys().back().time);
            }
            c->Prepare();
        },
        [cself](const Object* o) {
            Json a = Json::array();
            for (const ClipCurve& c : cself(o)->curves) a.push_back(WriteCurve(c));
            return a;
        },
        [self, cself](const Object* s, Object* d, const Remap&) { self(d)->curves = cself(s)->curves; }});
}
VORN_ASSET(AnimationClip)

}  // namespace vorn
