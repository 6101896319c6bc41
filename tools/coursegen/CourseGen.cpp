/*
 * Turns a course description in JSON into the JSON of a playable scene. Builder walks the segments
 * in order with a cursor, the world position and heading where the next segment begins; each
 * segment adds its objects in local coordinates and then moves the cursor on. Checkpoints, bot
 * route, coin paths, gaps and island bounds collect on the side, and Scene joins them once the
 * last segment is done. Objects refer to each other by scene path, so names and the paths built
 * from them have to change together. Bad values that the checks find stop the run with an
 * exception that names the place.
 */
#include "tools/coursegen/CourseGen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace vorn::coursegen {

namespace {

using OJ = nlohmann::ordered_json;
using J = nlohmann::json;

constexpr float kPi = 3.14159265358979f;
// The layer of what can be walked on. Side walls and crates go on "Default" instead.
constexpr const char* kGround = "Ground";

// Numbers in the scene are kept to millimetres so the checked-in text stays stable and short.
float R(float v) {
    // Rounds to the nearest thousandth: 1.23456 becomes 1.235.
    float r = std::round(v * 1000.0f) / 1000.0f;
    // Negative zero compares equal to 0.0f, so a value such as -0.0004, which rounds to -0, comes
    // out as plain 0.
    return r == 0.0f ? 0.0f : r;  // no "-0.0"
}
OJ V(float x, float y, float z) { return OJ::array({R(x), R(y), R(z)}); }
OJ V(const Point& p) { return V(p[0], p[1], p[2]); }

// Defaults for a course without a palette; ReadPalette replaces just the members that the course
// names.
struct Palette {
    std::string ground = "#79B85B", wall = "#F2E6C9", accentA = "#E8483B", accentB = "#3A7BD5",
                trim = "#F2E6C9", sky = "#9DC4EB", deco = "#C8894A";
    float fogStart = 40, fogEnd = 160;
    Point ambient{0.5f, 0.55f, 0.65f};
    Point sun{1.0f, 0.95f, 0.86f};
    float sunIntensity = 1.05f;
};

// A heading on the course: world position of the segment's start and its yaw (degrees).
struct Frame {
    Point origin{0, 0, 0};
    float yaw = 0;

    // Turns a local offset by the yaw and adds the origin. Local z is ahead and local x is to the
    // right. At yaw 90 the point (0, 0, 10) ends up 10 along world x, so a positive turn goes
    // right. Height is not affected by the yaw.
    Point World(float x, float y, float z) const {
        const float a = yaw * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
        return {origin[0] + x * c + z * s, origin[1] + y, origin[2] - x * s + z * c};
    }
};

// Errors name the file, the segment and the member.
struct Where {
    std::string file;
    std::string at;
    // Gives messages of the form "file: segments/3/gap: expected ...". An empty member leaves its
    // slash out. It does not return, so callers can go on to use the value without an else.
    [[noreturn]] void Fail(const std::string& member, const std::string& what) const {
        throw std::runtime_error(file + ": " + at + (member.empty() ? "" : "/" + member) + ": " + what);
    }
};

// A missing key gives `def` as it is, without the range check. A value that is present must be a
// number within [min, max], both ends included: a gap segment takes a "gap" of 5 and refuses 5.1.
float Num(const J& seg, const char* key, float def, const Where& w, float min = -1e9f, float max = 1e9f) {
    auto it = seg.find(key);
    if (it == seg.end()) return def;
    if (!it->is_number()) w.Fail(key, "expected a number");
    const float v = it->get<float>();
    if (v < min || v > max)
        w.Fail(key, "expected a number in [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    return v;
}
int Int(const J& seg, const char* key, int def, const Where& w, int min = 0, int max = 1000) {
    auto it = seg.find(key);
    if (it == seg.end()) return def;
    // A value written as 2.0 is refused as well, since the parser stores it as a floating-point
    // number.
    if (!it->is_number_integer()) w.Fail(key, "expected a whole number");
    const int v = it->get<int>();
    if (v < min || v > max) w.Fail(key, "expected a whole number in [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    return v;
}
// An empty text that is present is returned as it is and does not fall back to the default.
std::string Str(const J& seg, const char* key, const std::string& def, const Where& w) {
    auto it = seg.find(key);
    if (it == seg.end()) return def;
    if (!it->is_string()) w.Fail(key, "expected a text");
    return it->get<std::string>();
}
bool Bool(const J& seg, const char* key, bool def, const Where& w) {
    auto it = seg.find(key);
    if (it == seg.end()) return def;
    // 0 and 1 do not count as booleans here.
    if (!it->is_boolean()) w.Fail(key, "expected true or false");
    return it->get<bool>();
}

OJ Renderer(const std::string& color) { return OJ{{"type", "MeshRenderer"}, {"color", color}}; }
// Takes its look from a material resource instead of a plain colour.
OJ Glow(const std::string& material) {
    return OJ{{"type", "MeshRenderer"}, {"materials", OJ::array({OJ{{"resource", "Materials/" + material}}})}};
}
OJ Mesh(const char* primitive) { return OJ{{"type", "MeshFilter"}, {"primitive", primitive}}; }

// A visible shape; `layer` empty = no collider.
OJ Shape(const std::string& name, const char* primitive, Point pos, Point scale, const OJ& renderer,
         const std::string& layer = "", Point rot = {0, 0, 0}) {
    // The rotation is written only when it is not zero, which keeps the scene text short. A layer
    // also brings a box collider, whatever the primitive is: the round post of a turn collides as
    // a box.
    OJ o{{"name", name}, {"position", V(pos)}};
    if (rot[0] != 0 || rot[1] != 0 || rot[2] != 0) o["rotation"] = V(rot);
    o["scale"] = V(scale);
    OJ comps = OJ::array({Mesh(primitive), renderer});
    if (!layer.empty()) {
        comps.push_back(OJ{{"type", "BoxCollider"}});
        o["layer"] = layer;
    }
    o["components"] = comps;
    return o;
}
OJ Box(const std::string& name, Point pos, Point scale, const std::string& color, const std::string& layer = "",
       Point rot = {0, 0, 0}) {
    return Shape(name, "Cube", pos, scale, Renderer(color), layer, rot);
}
OJ Empty(const std::string& name, Point pos, float yaw = 0) {
    OJ o{{"name", name}, {"position", V(pos)}};
    if (yaw != 0) o["rotation"] = V(0, yaw, 0);
    return o;
}
// Centre and size are in the space of the object that carries the trigger, not of the segment.
OJ Trigger(Point center, Point size) {
    return OJ{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", V(center)}, {"size", V(size)}};
}

// Pads to two digits, 3 to "03" and 12 to "12", so segment names sort in course order up to 99.
std::string Two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

constexpr float kStartBack = 7;  // floor behind the start line

// Builds one scene from one course. The members gather state over the whole run and are not reset,
// so an instance is good for a single call of Run.
class Builder {
public:
    Builder(const J& course, std::string file) : course_(course), file_(std::move(file)) {}

    // Checks the outline of the course, reads the settings that apply to the whole of it, builds
    // the segments in order and puts the scene together. Any check that fails leaves through an
    // exception, so there is no partial scene.
    OJ Run(CourseFacts* facts) {
        Where top{file_, "course"};
        if (!course_.is_object()) top.Fail("", "expected a JSON object");
        // The order of the tests matters: indexing a const JSON object by a key it lacks is
        // undefined, so contains() has to come first.
        if (!course_.contains("segments") || !course_["segments"].is_array() || course_["segments"].empty())
            top.Fail("segments", "expected a non-empty list of segments");
        // Palette, width and wall height are read before the loop because the segments use them
        // for their floors and walls.
        ReadPalette(top);
        width_ = Num(course_, "width", 8, top, 4, 30);
        wallHeight_ = Num(course_, "wallHeight", 1.2f, top, 0, 10);
        const J& segs = course_["segments"];
        for (size_t i = 0; i < segs.size(); ++i) {
            // The index goes into segment names and the decoration seed, and it is how the first
            // segment is recognised.
            index_ = static_cast<int>(i);
            const J& seg = segs[i];
            Where w{file_, "segments/" + std::to_string(i)};
            if (!seg.is_object() || !seg.contains("type") || !seg["type"].is_string())
                w.Fail("type", "expected a segment object with a type");
            Segment(seg, w);
        }
        if (checkpoints_.empty()) top.Fail("segments", "no segment asks for a checkpoint");
        if (!ended_) top.Fail("segments", "the course has no \"end\" segment");
        // The caller may pass null when it wants only the scene. The facts are filled before Scene
        // runs, so an exception from there leaves them already written.
        if (facts) {
            facts->checkpoints = static_cast<int>(checkpoints_.size());
            facts->coins = static_cast<int>(coinPaths_.size());
            facts->chapters = chapters_;
            facts->gaps = gaps_;
        }
        return Scene();
    }

private:
    // A reference, not a copy: the course must outlive the builder.
    const J& course_;
    std::string file_;
    Palette pal_;
    float width_ = 8, wallHeight_ = 1.2f;
    // Start of the next segment. Objects of a segment are placed relative to it, and Advance moves
    // it on.
    Frame cur_;
    int index_ = 0;
    // Counts from 1; chapters_ - 1 is the index of the current island in islands_.
    int chapters_ = 1;
    bool ended_ = false;
    // One group per segment in course order, so an ambient sound can find its segment by index.
    OJ course_objs_ = OJ::array();
    OJ checkpoints_ = OJ::array();
    OJ route_ = OJ::array();
    // Scene paths of the coins, handed to the map controller at the end.
    std::vector<std::string> coinPaths_;
    std::vector<std::string> skinPaths_;
    std::vector<CourseFacts::Gap> gaps_;
    OJ extra_ = OJ::array();  // objects at the scene's root (ambient sounds)
    // Runs through the whole course. It is raised before use, so the first trap is number 1, and
    // the catches below the islands use 0.
    int trapNumber_ = 0;
    std::string segName_;
    // Objects of the segment being built, in its local space; emptied at the start of each
    // segment.
    OJ segKids_;
    std::set<std::string> names_;
    // Not reset between segments, so a coin's name is unique in the whole course.
    int coinCount_ = 0;
    int skinCount_ = 0;
    bool chapterOpen_ = false;  // the next segment must start the new chapter with a checkpoint

    // Scene hangs the segment groups under an object named "Course", which is where this prefix
    // comes from. Segment 3 of type gap gives "Course/S03_gap". It is valid once Segment has set
    // segName_.
    std::string SegPath() const { return "Course/" + segName_; }

    // Passes each current value as the default, so a key that is missing leaves the palette's own
    // value in place.
    void ReadPalette(const Where& top) {
        if (!course_.contains("palette")) return;
        const J& p = course_["palette"];
        Where w{top.file, "palette"};
        if (!p.is_object()) w.Fail("", "expected an object");
        pal_.ground = Str(p, "ground", pal_.ground, w);
        pal_.wall = Str(p, "wall", pal_.wall, w);
        pal_.accentA = Str(p, "accentA", pal_.accentA, w);
        pal_.accentB = Str(p, "accentB", pal_.accentB, w);
        pal_.trim = Str(p, "trim", pal_.trim, w);
        pal_.sky = Str(p, "sky", pal_.sky, w);
        pal_.deco = Str(p, "deco", pal_.deco, w);
        pal_.fogStart = Num(p, "fogStart", pal_.fogStart, w, 0, 1000);
        pal_.fogEnd = Num(p, "fogEnd", pal_.fogEnd, w, 1, 2000);
        pal_.sunIntensity = Num(p, "sunIntensity", pal_.sunIntensity, w, 0, 4);
        // Replaces all three numbers or none: a list of another length or with a non-number is
        // refused.
        auto triple = [&](const char* key, Point& out) {
            if (!p.contains(key)) return;
            const J& a = p[key];
            if (!a.is_array() || a.size() != 3 || !a[0].is_number() || !a[1].is_number() || !a[2].is_number())
                w.Fail(key, "expected three numbers");
            out = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
        };
        triple("ambient", pal_.ambient);
        triple("sun", pal_.sun);
    }

    // ---- segment plumbing ------------------------------------------------------------

    void Add(OJ o) {
        // Measured before the move, which leaves `o` empty. Footprint also uses the cursor, so a
        // segment has to add its objects before it calls Advance or turns.
        Footprint(o);
        segKids_.push_back(std::move(o));
    }

    // What can be stood on or jumped from, per island (a chapter's stretch of course), in
    // world x/z, and the lowest floor of the course: the catch under each island comes from it.
    struct Island {
        // Starts inside out, with the minimum far above the maximum, so the first object added
        // sets both ends.
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    };
    std::vector<Island> islands_;
    // Shared by all islands: the catches lie at one height, below the lowest piece anywhere.
    float lowest_ = 1e9f;
    // Widens the current island by one added object. Only the outer object is looked at, not its
    // children, so a dead zone does not count although its bed has a layer. Links and plain
    // decoration have neither a layer nor a prefab and are passed over as well.
    void Footprint(const OJ& o) {
        if (!o.contains("position")) return;
        const bool solid = o.contains("layer") || o.contains("prefab");
        if (!solid) return;
        const auto& p = o["position"];
        float half = 2.0f;  // a prefab: its own pieces stay within a couple of metres
        float sy = 0;
        if (o.contains("scale")) {
            const auto& s = o["scale"];
            // Half of the longer horizontal side is used both ways: a floor 8 wide and 12 long
            // widens the island by 6 in x and in z around its centre.
            half = std::max(s[0].get<float>(), s[2].get<float>()) / 2;  // rotations stay inside this
            sy = s[1].get<float>();
        }
        const Point c = cur_.World(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        // The first solid object of a new chapter makes that chapter's island.
        if (static_cast<int>(islands_.size()) < chapters_) islands_.resize(chapters_);
        Island& is = islands_[chapters_ - 1];
        is.x0 = std::min(is.x0, c[0] - half), is.x1 = std::max(is.x1, c[0] + half);
        is.z0 = std::min(is.z0, c[2] - half), is.z1 = std::max(is.z1, c[2] + half);
        // Lower face of the piece. For a floor with its top at 0 and a thickness of 1 this is -1.
        // A prefab without a scale counts with its origin.
        lowest_ = std::min(lowest_, c[1] - sy / 2);
    }

    // Floor slab from local z0 to z1, top at local height y, across [x0, x1].
    void Floor(const std::string& name, float z0, float z1, float y = 0, float x0 = NAN, float x1 = NAN,
               const std::string& color = "") {
        // NaN stands for the full course width, because a default argument cannot use the member
        // width_. When x0 is left out, x1 is replaced too. At width 8 the slab goes from -4 to 4.
        if (std::isnan(x0)) x0 = -width_ / 2, x1 = width_ / 2;
        const float thick = 1.0f;
        // The slab hangs below `y`, so its top is the walking height. From z 0 to 12 at height 0
        // its centre is (0, -0.5, 6) and its scale (8, 1, 12).
        Add(Box(name, {(x0 + x1) / 2, y - thick / 2, (z0 + z1) / 2}, {x1 - x0, thick, z1 - z0},
                color.empty() ? pal_.ground : color, kGround));
    }
    // Low side walls: obstacles on the default layer (their tops are not walked).
    void Walls(const std::string& name, float z0, float z1, float y = 0, float x0 = NAN, float x1 = NAN) {
        // A wall height of 0 in the course means open sides.
        if (wallHeight_ <= 0) return;
        if (std::isnan(x0)) x0 = -width_ / 2, x1 = width_ / 2;
        const float t = 0.5f, h = wallHeight_;
        // Each wall stands outside the floor with its inner face on the edge. It begins 1 below
        // `y`, covering the side of the slab, and ends at y + wallHeight_: at 1.2 it runs from -1
        // to 1.2.
        Add(Box(name + "L", {x0 - t / 2, y + h / 2 - 0.5f, (z0 + z1) / 2}, {t, h + 1, z1 - z0}, pal_.wall, "Default"));
        Add(Box(name + "R", {x1 + t / 2, y + h / 2 - 0.5f, (z0 + z1) / 2}, {t, h + 1, z1 - z0}, pal_.wall, "Default"));
    }
    // White arrows on the ground point the way.
    void Arrows(float z0, float z1, float y = 0, float step = 6) {
        int n = 0;
        // The first arrow lies 2 after z0 and none within the last unit. A 12 long straight gets
        // two, at z 2 and z 8.
        for (float z = z0 + 2; z < z1 - 1; z += step, ++n) {
            Add(Box("ArrowL" + std::to_string(n), {-0.28f, y + 0.01f, z}, {0.22f, 0.02f, 0.9f}, "#FFFFFF", "",
                    {0, -35, 0}));
            Add(Box("ArrowR" + std::to_string(n), {0.28f, y + 0.01f, z}, {0.22f, 0.02f, 0.9f}, "#FFFFFF", "",
                    {0, 35, 0}));
        }
    }
    // Places coins evenly along a stretch. The caller's `x` is only the default lane; "coinX" in
    // the segment overrides it.
    void Coins(const J& seg, const Where& w, float z0, float z1, float y = 0, float x = 0) {
        const int n = Int(seg, "coins", 0, w, 0, 40);
        if (n == 0) return;
        const float xo = Num(seg, "coinX", x, w, -15, 15);
        for (int i = 0; i < n; ++i) {
            // Each coin sits in the middle of an equal slice: four coins from z 2 to 11 stand at
            // 3.125, 5.375, 7.625 and 9.875. A single coin gets the middle of the stretch.
            const float z = n == 1 ? (z0 + z1) / 2 : z0 + (z1 - z0) * (i + 0.5f) / n;
            const std::string name = "Coin_" + std::to_string(coinCount_++);
            Add(OJ{{"prefab", "Level/Coin"}, {"name", name}, {"position", V(xo, y + 1.0f, z)}});
            // The path has to match the name given above and the segment group it is added to.
            coinPaths_.push_back(SegPath() + "/" + name);
        }
    }

    // Builds the gate in world space, because checkpoints hang under "Map/CheckPoints" and not
    // under their segment. It reads the cursor, so it has to be called before Advance. `z` and `y`
    // are still local to the segment.
    void Checkpoint(float z, float y = 0) {
        // Numbered from 0 in course order, taken before the push below.
        const int i = static_cast<int>(checkpoints_.size());
        const std::string name = "p_Checkpoint_" + std::to_string(i);
        const Point p = cur_.World(0, y, z);
        // Wider than the floor by 0.3 on each side, so a player cannot slip past the trigger along
        // a wall.
        const float w = width_ + 0.6f;
        // The trigger starts one unit ahead: a player spawned half a unit behind stands clear of it.
        OJ box{{"name", name},
               {"position", V(p)},
               {"rotation", V(0, cur_.yaw, 0)},
               {"components",
                OJ::array({Trigger({0, 1.5f, 1.6f}, {w, 3, 1.2f}),
                           OJ{{"type", "BoxCheckPoint"}, {"effectCheckPoint", "Map/CheckPoints/" + name + "/Effect"}},
                           // A hop or a turned camera can still take the lens through the bar.
                           OJ{{"type", "HideNearCamera"}, {"radius", 1.0f}}})}};
        // The bar stands well over the follow camera (about 3.4 up behind a walking player), so
        // the camera passes under it and the arch leaves the view at the top.
        const float half = width_ / 2 + 0.05f, bar = 4.7f;
        // The poles' y scale is half their height, taking the cylinder primitive as two units
        // tall, so they reach from the floor to the bar. The child named "Effect" is the one the
        // checkpoint component names by path, so its name has to stay in step with that text.
        box["children"] = OJ::array(
            {Shape("PoleL", "Cylinder", {-half, bar / 2, 1.6f}, {0.2f, bar / 2, 0.2f}, Renderer(pal_.trim)),
             Shape("PoleR", "Cylinder", {half, bar / 2, 1.6f}, {0.2f, bar / 2, 0.2f}, Renderer(pal_.trim)),
             Box("Bar", {0, bar, 1.6f}, {width_ + 0.3f, 0.2f, 0.2f}, pal_.trim),
             Box("Line", {0, 0.015f, 1.6f}, {width_ - 0.2f, 0.03f, 0.35f}, "#3CC46B"),
             Box("Number", {0, bar + 0.5f, 1.6f}, {0.7f, 0.7f, 0.08f}, "#3CC46B"),
             Shape("Effect", "Cube", {0, bar, 1.6f}, {width_ + 0.5f, 0.32f, 0.32f}, Glow("GlowGreen"))});
        checkpoints_.push_back(box);
        // Bots spawned for the previous checkpoint stand inside this box, so they take it at once
        // and run on to the next one.
        if (i > 0) {
            // The trigger covers 1.0 to 2.2 ahead of the checkpoint, so 2.1 lies just inside its
            // far end.
            const Point t = cur_.World(0, y, z + 2.1f);
            // The target of checkpoint i - 1 becomes known when checkpoint i is placed. The route
            // is therefore one shorter than the list of checkpoints until the end segment adds the
            // last point.
            route_.push_back(Empty("T" + std::to_string(i - 1), t, cur_.yaw));
        }
        lastCheckpoint_ = p;
    }
    Point lastCheckpoint_{0, 0, 0};

    // A jump link for bots with its spline (start, apex, end), in segment space.
    void JumpLink(const std::string& name, Point a, Point b, float width, float apex = 2.4f, bool curve = true) {
        // The spline component names its three points by scene path, so the link's name must be
        // unique within the segment.
        const std::string path = SegPath() + "/" + name;
        // The middle point hangs `apex` above the higher of the two ends. A ladder of height 4
        // with apex 0.15 puts it at 4.15.
        const Point mid{(a[0] + b[0]) / 2, std::max(a[1], b[1]) + apex, (a[2] + b[2]) / 2};
        // The object stays at the segment's origin, so `a` and `b` can be written as they are. The
        // link works one way, from `a` to `b`, which keeps bots moving forward.
        OJ link{{"name", name},
                {"position", V(0, 0, 0)},
                {"components", OJ::array({OJ{{"type", "NavMeshLink"},
                                             {"startPoint", V(a)},
                                             {"endPoint", V(b)},
                                             {"width", R(width)},
                                             {"bidirectional", false}}})}};
        OJ spline{{"name", "Spline"},
                  {"components", OJ::array({OJ{{"type", "SplineLink"},
                                               {"isCurve", curve},
                                               {"start", path + "/Spline/Start"},
                                               {"middle", path + "/Spline/Middle"},
                                               {"end", path + "/Spline/End"}}})},
                  {"children", OJ::array({Empty("Start", a), Empty("Middle", mid), Empty("End", b)})}};
        link["children"] = OJ::array({spline});
        Add(link);
    }

    // A kill volume under a floor-less area, drawn as a bed of spikes or a pool of lava.
    void DeadZone(const std::string& name, float x0, float x1, float z0, float z1, float y, const std::string& trap) {
        // The object lies this far below `y`, and its trigger reaches from there up to 0.7 below
        // `y`. Feet on a floor at `y` do not touch it, but a falling body does. The drop tower
        // passes 2.5 - drop to cancel this depth and get a bed level with its lower floor.
        const float depth = 2.5f;
        const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2, sx = x1 - x0, sz = z1 - z0;
        // The trigger is 0.2 wider than the area on each side. The trap's name goes to the
        // component unchanged, while the look below tells only "lava" from everything else.
        OJ dz{{"name", name},
              {"position", V(cx, y - depth, cz)},
              {"components",
               OJ::array({Trigger({0, 0.9f, 0}, {sx + 0.4f, 1.8f, sz + 0.4f}),
                          OJ{{"type", "BoxDeadZone"},
                             {"typeTrap", trap},
                             {"numberTrap", ++trapNumber_},
                             {"canUseShieldBooster", true},
                             {"panelRevive", true}}})}};
        // The children sit relative to the zone's centre at the bottom of the pit, not to the
        // segment. The bed's top is at height 0 there.
        OJ kids = OJ::array();
        kids.push_back(Box("Bed", {0, -0.25f, 0}, {sx + 0.4f, 0.5f, sz + 0.4f}, trap == "lava" ? "#FF7A1A" : "#2B2B2B",
                           kGround));
        if (trap == "lava") {
            kids.push_back(Shape("Glow", "Cube", {0, 0.02f, 0}, {sx, 0.04f, sz}, Glow("GlowOrange")));
        } else {
            // Spikes on a 1.5 m grid, offset every other row: the bed reads as spikes with a
            // third of the objects a 1 m grid takes (each is an object to load).
            int n = 0, row = 0;
            // The rows are 1.125 apart. A 9 x 3 area gets a row of six spikes and a shifted row of
            // five.
            const float step = 1.5f;
            for (float z = -sz / 2 + 0.6f; z <= sz / 2 - 0.4f; z += step * 0.75f, ++row)
                for (float x = -sx / 2 + 0.6f + (row % 2) * step / 2; x <= sx / 2 - 0.4f; x += step, ++n)
                    kids.push_back(Shape("Spike" + std::to_string(n), "Cone", {x, 0.45f, z}, {0.6f, 0.9f, 0.6f},
                                         Glow("GlowRed")));
        }
        dz["children"] = kids;
        Add(dz);
        // Keeps the area's four corners in world space, in order around the rectangle, for the
        // caller's facts. This too needs the cursor before it moves.
        CourseFacts::Gap g;
        g.segment = segName_;
        g.corners = {cur_.World(x0, y, z0), cur_.World(x1, y, z0), cur_.World(x1, y, z1), cur_.World(x0, y, z1)};
        gaps_.push_back(g);
    }

    // Prefabs placed in a segment: {"prefab": "Level/Fan", "at": [x, z], "y": 0, "yaw": 90,
    // "name": "Fan", "components": [...], "children": [...]}.
    void Props(const J& seg, const Where& w, float y = 0) {
        if (!seg.contains("props")) return;
        const J& props = seg["props"];
        if (!props.is_array()) w.Fail("props", "expected a list");
        for (size_t i = 0; i < props.size(); ++i) {
            const J& p = props[i];
            Where pw{w.file, w.at + "/props/" + std::to_string(i)};
            if (!p.is_object()) pw.Fail("", "expected an object");
            const std::string prefab = Str(p, "prefab", "", pw);
            // One of the four kinds must be there. When several are given, the prefab wins, then
            // zone, empty and box in that order.
            if (prefab.empty() && !p.contains("box") && !p.contains("empty") && !p.contains("zone"))
                pw.Fail("prefab", "expected a prefab path, a box or an empty");
            if (!p.contains("at") || !p["at"].is_array() || p["at"].size() != 2) pw.Fail("at", "expected [x, z]");
            const float x = p["at"][0].get<float>(), z = p["at"][1].get<float>();
            // The name defaults to the last part of the prefab path, "Level/Fan" to "Fan". Without
            // a slash rfind gives npos, which wraps to 0 when 1 is added, so the whole text is
            // used.
            std::string name = Str(p, "name", prefab.empty() ? "Box" : prefab.substr(prefab.rfind('/') + 1), pw);
            OJ o;
            if (!prefab.empty()) {
                o = OJ{{"prefab", prefab}, {"name", name}, {"position", V(x, y + Num(p, "y", 0, pw), z)}};
                const float yaw = Num(p, "yaw", 0, pw);
                if (yaw != 0) o["rotation"] = V(0, yaw, 0);
            } else if (p.contains("zone")) {
                // A trigger volume standing on the floor; its behaviour comes in "components".
                const J& b = p["zone"];
                if (!b.is_array() || b.size() != 3) pw.Fail("zone", "expected [sx, sy, sz]");
                const float sy = b[1].get<float>();
                // The volume's centre is half its height above the floor, so its base stands on
                // it. A "y" in the prop is not read for a zone.
                o = Empty(name, {x, y + sy / 2, z}, Num(p, "yaw", 0, pw));
                OJ comps = OJ::array({OJ{{"type", "BoxCollider"},
                                         {"isTrigger", true},
                                         {"size", V(b[0].get<float>(), sy, b[2].get<float>())}}});
                // The prop's components are added after the trigger, so the zone keeps its
                // collider.
                if (p.contains("components"))
                    for (const auto& c : Resolve(p["components"])) comps.push_back(c);
                o["components"] = comps;
                // A zone is finished here. The shared steps after the branches, such as "active",
                // "children" and "lane", do not apply to it.
                Add(o);
                continue;
            } else if (p.contains("empty")) {
                o = Empty(name, {x, y + Num(p, "y", 0, pw), z}, Num(p, "yaw", 0, pw));
            } else {
                const J& b = p["box"];
                if (!b.is_array() || b.size() != 3) pw.Fail("box", "expected [sx, sy, sz]");
                const float sy = b[1].get<float>();
                // "y" lifts the base of the box, not its centre. Without a layer the box is a
                // picture only and has no collider.
                o = Box(name, {x, y + Num(p, "y", 0, pw) + sy / 2, z}, {b[0].get<float>(), sy, b[2].get<float>()},
                        Str(p, "color", pal_.accentB, pw), Str(p, "layer", "", pw),
                        {0, Num(p, "yaw", 0, pw), 0});
            }
            if (p.contains("active")) o["active"] = Bool(p, "active", true, pw);
            // Sets the whole list, so for a box it takes the place of the mesh, renderer and
            // collider made above.
            if (p.contains("components")) o["components"] = Resolve(p["components"]);
            if (p.contains("children")) o["children"] = Resolve(p["children"]);
            // Has to follow the two lines above: it appends to the components and children that
            // the prop brought.
            if (Bool(p, "lane", false, pw)) LaneOffer(o, prefab, pw);
            if (prefab == "Level/ItemTakeSkinCharacter") {
                // The number replaces any name the prop gave, and the path stored below uses the
                // same text.
                const std::string skinName = "p_BaseTakeSkinChacter_" + std::to_string(skinCount_);
                o["name"] = name = skinName;
                // Skins 1, 2, ... in order (skin 0 is owned from the start).
                OJ comps = o.contains("components") ? o["components"] : OJ::array();
                // Runs through 1 to 7 and then starts over, so the eighth pickup offers skin 1
                // again.
                comps.push_back(OJ{{"type", "ItemTakeSkinCharacter"}, {"idSkin", 1 + skinCount_ % 7}});
                o["components"] = comps;
                ++skinCount_;
                // Listed in the order of placement for the map controller, like the coins.
                skinPaths_.push_back(SegPath() + "/" + skinName);
            }
            Add(o);
        }
    }

    // A booster offer across the whole lane, so a player on the route walks into it: its
    // volume is as wide as the course, and cyan lines on the floor mark where it starts and ends.
    void LaneOffer(OJ& o, const std::string& prefab, const Where& w) {
        if (prefab != "Level/BoosterShield" && prefab != "Level/BoosterJetpack")
            w.Fail("lane", "only a booster offer (Level/BoosterShield, Level/BoosterJetpack) spans the lane");
        const float depth = 1.8f;
        OJ comps = o.contains("components") ? o["components"] : OJ::array();
        // Added to whatever components the prop already has. The volume is centred on the prop and
        // covers the full course width up to a height of 2.
        comps.push_back(Trigger({0, 1, 0}, {width_, 2, depth}));
        o["components"] = comps;
        OJ kids = o.contains("children") ? o["children"] : OJ::array();
        // The two lines lie at -0.84 and 0.84. Being 0.12 deep, their outer edges fall on the ends
        // of the volume at -0.9 and 0.9.
        for (int e = 0; e < 2; ++e)
            kids.push_back(Shape(e ? "LaneEnd" : "LaneStart", "Cube", {0, 0.015f, (e ? 1 : -1) * (depth / 2 - 0.06f)},
                                 {width_ - 0.4f, 0.03f, 0.12f}, Glow("GlowCyan")));
        o["children"] = kids;
    }

    // "@/X" in a prop's fields names X inside the current segment.
    OJ Resolve(const J& v) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            // substr(1) drops the @ and keeps the slash: in segment 4, a drop tower,
            // "@/TowerBottom" becomes "Course/S04_droptower/TowerBottom".
            if (s.rfind("@/", 0) == 0) return SegPath() + s.substr(1);
            return s;
        }
        if (v.is_array()) {
            OJ a = OJ::array();
            for (const auto& e : v) a.push_back(Resolve(e));
            return a;
        }
        if (v.is_object()) {
            OJ o = OJ::object();
            // Only the values are resolved, the keys stay as they are. The source type keeps its
            // keys sorted, so they come out in alphabetical order whatever the course file had.
            for (auto it = v.begin(); it != v.end(); ++it) o[it.key()] = Resolve(it.value());
            return o;
        }
        return OJ(v);
    }

    // Moves the cursor along the current heading. Mind the order of the arguments: length, height,
    // then sideways, unlike World's x, y, z.
    void Advance(float length, float dy = 0, float dx = 0) {
        cur_.origin = cur_.World(dx, dy, length);
    }

    // Builds one segment. Checks on its place in the course come first, then the branch for its
    // type adds objects and advances the cursor, and at the end the collected objects become one
    // group. The order within a branch matters: checkpoints, links, dead zones and solid pieces
    // read the cursor, so they come before Advance.
    void Segment(const J& seg, const Where& w) {
        const std::string type = seg["type"].get<std::string>();
        // A new type needs its name here and a branch below. With the name alone it would pass
        // this check and give an empty group.
        static const std::set<std::string> known{"start", "straight", "turn", "gap", "ramp", "stairs", "ladder",
                                                 "bridge", "platform", "bounce", "glrl", "arena", "room", "car",
                                                 "chapter", "droptower", "chainlift", "end"};
        if (!known.count(type)) w.Fail("type", "unknown segment type \"" + type + "\"");
        if (ended_) w.Fail("type", "a segment after the \"end\" segment");
        if (index_ == 0 && type != "start") w.Fail("type", "the first segment must be \"start\"");
        // Raised by the chapter segment before this one. The flag is cleared afterwards, so the
        // rule covers just the first segment of a chapter.
        if (chapterOpen_ && !Bool(seg, "checkpoint", false, w))
            w.Fail("checkpoint", "a new chapter starts with a checkpoint (the popup's teleport goes there)");
        chapterOpen_ = false;
        // Set before anything is added, because the paths of coins, links and components are built
        // from it.
        segName_ = "S" + Two(index_) + "_" + type;
        segKids_ = OJ::array();
        // Copied now, since the branches move cur_. The group at the end is placed at this start.
        const Frame at = cur_;
        const float y = 0;  // segments work in their own frame; heights carry in cur_.origin

        if (type == "start" || type == "straight") {
            const float L = Num(seg, "length", 12, w, 2, 200);
            // The start reaches back past the follow camera, so its back wall stays out of view.
            const float back = type == "start" ? -kStartBack : 0.0f;
            // A start of length 12 gets floor from -7 to 12, any other straight from 0.
            Floor("Floor", back, L);
            Walls("Wall", back, L);
            if (type == "start")
                Add(Box("WallBack", {0, wallHeight_ / 2, back - 0.25f}, {width_ + 1, wallHeight_ + 1, 0.5f}, pal_.wall,
                        "Default"));
            // The start has a checkpoint in any case, so there is one to begin from; a straight
            // has to ask for it.
            if (type == "start" || Bool(seg, "checkpoint", false, w)) Checkpoint(type == "start" ? 2.5f : 1.5f);
            Arrows(type == "start" ? 5 : 0, L);
            // The coins begin behind the start's checkpoint and stop a unit before the end.
            Coins(seg, w, type == "start" ? 6 : 2, L - 1);
            Props(seg, w);
            Decor(seg, w, 0, L);
            Advance(L);
        } else if (type == "turn") {
            const float angle = Num(seg, "angle", 90, w, -90, 90);
            // The range above lets values such as 45 through; this keeps right angles only, which
            // is what the square pad fits.
            if (angle != 90 && angle != -90) w.Fail("angle", "expected 90 or -90");
            const float W = width_;
            Floor("Pad", 0, W);
            // The outer walls close the corner; the inner side stays open where the course goes on.
            const float side = angle > 0 ? -1.0f : 1.0f;  // outer side: left when turning right
            Add(Box("WallOuter", {side * (W / 2 + 0.25f), wallHeight_ / 2 - 0.25f, W / 2},
                    {0.5f, wallHeight_ + 0.5f, W + 1}, pal_.wall, "Default"));
            Add(Box("WallFar", {0, wallHeight_ / 2 - 0.25f, W + 0.25f}, {W + 1, wallHeight_ + 0.5f, 0.5f}, pal_.wall,
                    "Default"));
            Add(Shape("Post", "Cylinder", {-side * (W / 2 + 0.25f), 0.8f, W + 0.25f}, {0.6f, 0.8f, 0.6f},
                      Renderer(pal_.accentA), "Default"));
            if (Bool(seg, "checkpoint", false, w)) w.Fail("checkpoint", "no checkpoint on a turn");
            Coins(seg, w, 1, W - 1);
            // The next segment begins at the middle of the pad's side in the new direction. At
            // width 8 from the origin, a right turn has its centre at (0, 0, 4) and puts the
            // cursor at (4, 0, 4).
            const Point centre = cur_.World(0, 0, W / 2);
            // Comes after the last Add of this branch, because the footprints of the pad and walls
            // need the old heading.
            cur_.yaw += angle;
            const float a = cur_.yaw * kPi / 180.0f;
            cur_.origin = {centre[0] + std::sin(a) * W / 2, centre[1], centre[2] + std::cos(a) * W / 2};
        } else if (type == "gap") {
            const float run = Num(seg, "runup", 6, w, 2, 60), gap = Num(seg, "gap", 3, w, 1, 5),
                        land = Num(seg, "landing", 6, w, 2, 60);
            const std::string trap = Str(seg, "trap", "spikes", w);
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.5f);
            Floor("FloorA", 0, run);
            Floor("FloorB", run + gap, run + gap + land);
            Walls("WallA", 0, run);
            Walls("WallB", run + gap, run + gap + land);
            Add(Box("EdgeA", {0, 0.01f, run - 0.2f}, {width_, 0.02f, 0.4f}, "#F2C230"));
            Add(Box("EdgeB", {0, 0.01f, run + gap + 0.2f}, {width_, 0.02f, 0.4f}, "#F2C230"));
            // Half a unit wider than the floor on each side, so it also lies under the line of the
            // walls.
            DeadZone("DeadZone", -width_ / 2 - 0.5f, width_ / 2 + 0.5f, run, run + gap, y, trap);
            // Bots leave 0.6 before the edge and land 0.6 behind it. With a run-up of 6 and a gap
            // of 3 that is from z 5.4 to 9.6.
            JumpLink("JumpLink", {0, 0, run - 0.6f}, {0, 0, run + gap + 0.6f}, width_ * 0.6f);
            Arrows(0, run - 1);
            Coins(seg, w, run + gap + 1, run + gap + land);
            Props(seg, w);
            Advance(run + gap + land);
        } else if (type == "ramp" || type == "stairs") {
            const float lead = Num(seg, "lead", 4, w, 0, 40);
            const float L = Num(seg, "length", 8, w, 2, 40);
            const float rise = Num(seg, "rise", 2, w, -10, 10);
            const float tail = Num(seg, "tail", 4, w, 0, 60);
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.0f);
            if (lead > 0) Floor("Lead", 0, lead);
            if (type == "ramp") {
                // The slab is as long as the slope itself. A rise of 2 over a length of 8 gives an
                // angle of about 14 degrees and a slab about 8.25 long.
                const float slope = std::atan2(rise, L), hyp = std::sqrt(L * L + rise * rise), t = 0.5f;
                // Shifts the centre half a thickness along the slope's normal, so that the top
                // face, not the middle of the slab, runs from the lead's edge to the tail's. In
                // the same case, with a lead of 4, the centre is about z 8.06 and y 0.76.
                const float cz = lead + L / 2 + t / 2 * std::sin(slope), cy = rise / 2 - t / 2 * std::cos(slope);
                Add(Box("Ramp", {0, cy, cz}, {width_, t, hyp}, pal_.accentB, kGround,
                        {-slope * 180.0f / kPi, 0, 0}));
                Walls("WallRamp", lead, lead + L, std::max(rise, 0.0f));
            } else {
                const int steps = Int(seg, "steps", 8, w, 2, 40);
                // Eight steps over length 8 and rise 2 are 1 deep and 0.25 high each.
                const float tread = L / steps, step = rise / steps;
                for (int s = 0; s < steps; ++s) {
                    // Step s ends at its upper edge, so the first is already one step up and the
                    // last is level with the tail. A negative rise works the same way downwards.
                    const float top = step * (s + 1);
                    // The steps are solid blocks down to one common depth, half a unit below the
                    // lower end. With a rise of 2 the first block is 0.75 high and the last 2.5.
                    const float bottom = std::min(0.0f, rise) - 0.5f;
                    Add(Box("Step" + std::to_string(s), {0, (top + bottom) / 2, lead + tread * (s + 0.5f)},
                            {width_, top - bottom, tread}, s % 2 ? pal_.accentB : pal_.wall, kGround));
                }
                Walls("WallStairs", lead, lead + L, std::max(rise, 0.0f));
            }
            Walls("WallLead", 0, lead);
            // A tail of 0 is allowed and adds no floor and no walls.
            if (tail > 0) {
                Floor("Tail", lead + L, lead + L + tail, rise);
                Walls("WallTail", lead + L, lead + L + tail, rise);
            }
            Coins(seg, w, lead + L + 0.5f, lead + L + tail, rise);
            Props(seg, w);
            // The rise goes into the cursor, so the next segment counts its heights from the upper
            // level again.
            Advance(lead + L + tail, rise);
        } else if (type == "ladder") {
            const float before = Num(seg, "before", 6, w, 2, 40), h = Num(seg, "height", 4, w, 2.8f, 12),
                        top = Num(seg, "top", 8, w, 3, 60);
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.0f);
            Floor("Floor", 0, before);
            Walls("Wall", 0, before);
            // The block the ladder leans on is the floor of the upper level.
            Add(Box("Tower", {0, (h - 0.5f) / 2, before + top / 2}, {width_, h + 0.5f, top}, pal_.wall, kGround));
            Add(Box("TowerTrim", {0, h + 0.015f, before + top / 2}, {width_ + 0.1f, 0.03f, top + 0.1f}, pal_.ground));
            Add(Box("TowerStripe", {0, h - 0.3f, before - 0.01f}, {width_, 0.25f, 0.04f}, pal_.accentA));
            Walls("WallTop", before, before + top, h);
            // The player climbs what is on the "Ladder" layer; bots use the link and the tagged volume.
            Add(OJ{{"name", "Ladder"},
                   {"layer", "Ladder"},
                   {"position", V(0, (h + 0.4f) / 2, before - 0.1f)},
                   {"scale", V(0.8f, h + 0.4f, 0.1f)},
                   {"components", OJ::array({OJ{{"type", "BoxCollider"}}})}});
            // The rails and rungs are for the eye only: they have no colliders, and climbing
            // depends on the plain box added before them.
            OJ rungs = OJ::array();
            rungs.push_back(Box("RailL", {-0.4f, (h + 0.4f) / 2, 0}, {0.08f, h + 0.4f, 0.08f}, "#2B2B2B"));
            rungs.push_back(Box("RailR", {0.4f, (h + 0.4f) / 2, 0}, {0.08f, h + 0.4f, 0.08f}, "#2B2B2B"));
            int n = 0;
            // A rung every 0.35 from 0.3 up. A ladder of height 4 gets twelve, the last at about
            // 4.15.
            for (float ry = 0.3f; ry < h + 0.3f; ry += 0.35f, ++n)
                rungs.push_back(Box("Rung" + std::to_string(n), {0, ry, 0}, {0.8f, 0.06f, 0.06f},
                                    n % 2 ? "#2B2B2B" : "#F2C230"));
            OJ look{{"name", "LadderLook"}, {"position", V(0, 0, before - 0.12f)}, {"children", rungs}};
            Add(look);
            // Covers heights 0 to h + 1 and reaches from 1.1 before the tower to 0.7 over its top,
            // so a bot is still inside when it steps off.
            Add(OJ{{"name", "LadderVolume"},
                   {"tag", "Ladder"},
                   {"position", V(0, h / 2 + 0.5f, before - 0.2f)},
                   {"components", OJ::array({Trigger({0, 0, 0}, {1.4f, h + 1.0f, 1.8f})})}});
            // A low middle point and no curve: the bot goes up along the wall instead of leaping
            // in an arc.
            JumpLink("LadderLink", {0, 0, before - 0.5f}, {0, h, before + 1.0f}, 0.8f, 0.15f, false);
            Coins(seg, w, before + 1.5f, before + top, h);
            // Props of a ladder segment stand on the upper level, unlike those of a bounce
            // segment, which stand on the lower floor.
            Props(seg, w, h);
            Advance(before + top, h);
        } else if (type == "bridge") {
            const float lead = Num(seg, "lead", 3, w, 1, 20), L = Num(seg, "length", 10, w, 3, 40),
                        bw = Num(seg, "bridgeWidth", 2.2f, w, 2, 6), tail = Num(seg, "tail", 4, w, 2, 40);
            const std::string trap = Str(seg, "trap", "lava", w);
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.0f);
            Floor("Lead", 0, lead);
            Walls("WallLead", 0, lead);
            // The top is level with the floors, and 0.1 at each end overlaps them so no slit is
            // left.
            Add(Box("Plank", {0, -0.2f, lead + L / 2}, {bw, 0.4f, L + 0.2f}, pal_.deco, kGround));
            // Rails and posts have no layer and so no collider; they do not keep anyone from
            // falling off.
            for (int s = 0; s <= 1; ++s) {
                const float sx = s ? bw / 2 - 0.06f : -bw / 2 + 0.06f;
                Add(Box(std::string("Rail") + (s ? "R" : "L"), {sx, 0.75f, lead + L / 2}, {0.08f, 0.06f, L}, pal_.trim));
                // A post every 2.5 from the start of the plank: five on each side for a length of
                // 10.
                for (int k = 0; k <= static_cast<int>(L / 2.5f); ++k)
                    Add(Box(std::string("Post") + (s ? "R" : "L") + std::to_string(k),
                            {sx, 0.38f, lead + std::min(k * 2.5f, L)}, {0.1f, 0.75f, 0.1f}, pal_.trim));
            }
            Floor("Tail", lead + L, lead + L + tail);
            Walls("WallTail", lead + L, lead + L + tail);
            // Lies under the whole bridge, plank included. Its trigger ends 0.7 below the floor
            // and the plank's underside is at -0.4, so walking across does not touch it.
            DeadZone("DeadZone", -width_ / 2 - 0.5f, width_ / 2 + 0.5f, lead, lead + L, y, trap);
            Coins(seg, w, lead + 0.5f, lead + L);
            Props(seg, w);
            Advance(lead + L + tail);
        } else if (type == "platform") {
            // A deck swinging along the course carries the player over a gap too wide to jump.
            const float lead = Num(seg, "lead", 4, w, 2, 20), gap = 8.6f, tail = Num(seg, "tail", 5, w, 2, 40);
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.0f);
            Floor("Lead", 0, lead);
            Walls("WallLead", 0, lead);
            Floor("Tail", lead + gap, lead + gap + tail);
            Walls("WallTail", lead + gap, lead + gap + tail);
            // Set in the middle of the gap and turned by 90 degrees, so that its travel runs along
            // the course.
            Add(OJ{{"prefab", "Level/MovingPlatform"},
                   {"name", "MovingPlatform"},
                   {"position", V(0, 0.25f, lead + gap / 2)},
                   {"rotation", V(0, 90, 0)}});
            Add(Box("EdgeA", {0, 0.01f, lead - 0.2f}, {width_, 0.02f, 0.4f}, "#F2C230"));
            Add(Box("EdgeB", {0, 0.01f, lead + gap + 0.2f}, {width_, 0.02f, 0.4f}, "#F2C230"));
            DeadZone("DeadZone", -width_ / 2 - 0.5f, width_ / 2 + 0.5f, lead, lead + gap, y,
                     Str(seg, "trap", "lava", w));
            // The link spans the whole gap, so bots cross without waiting for the deck.
            JumpLink("JumpLink", {0, 0, lead - 0.6f}, {0, 0, lead + gap + 0.6f}, 2.0f, 3.0f);
            Coins(seg, w, lead + gap + 1, lead + gap + tail);
            Props(seg, w);
            Advance(lead + gap + tail);
        } else if (type == "bounce") {
            // A ledge higher than a jump, reached from the bounce table.
            const float lead = Num(seg, "lead", 5, w, 3, 30), h = Num(seg, "height", 2.8f, w, 2.6f, 3.2f),
                        top = Num(seg, "top", 8, w, 3, 40);
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.0f);
            Floor("Floor", 0, lead);
            Walls("Wall", 0, lead);
            Add(Box("Ledge", {0, (h - 0.5f) / 2, lead + top / 2}, {width_, h + 0.5f, top}, pal_.wall, kGround));
            Add(Box("LedgeTrim", {0, h + 0.015f, lead + top / 2}, {width_ + 0.1f, 0.03f, top + 0.1f}, pal_.ground));
            Add(Box("LedgeStripe", {0, h - 0.3f, lead - 0.01f}, {width_, 0.25f, 0.04f}, "#F2C230"));
            Walls("WallTop", lead, lead + top, h);
            // The table stands 1.6 before the ledge, and the bots' link below starts at the same
            // spot. A lead of at least 3 keeps it on the floor.
            Add(OJ{{"prefab", "Level/BounceTable"}, {"name", "BounceTable"}, {"position", V(0, 0, lead - 1.6f)}});
            JumpLink("BounceLink", {0, 0, lead - 1.6f}, {0, h, lead + 1.0f}, 1.6f, 1.2f);
            Coins(seg, w, lead + 1, lead + top, h);
            Props(seg, w);
            Advance(lead + top, h);
        } else if (type == "glrl") {
            // The prefab's zone is 8 wide and 16 long from its origin; its finish line at 16.5.
            const float lead = Num(seg, "lead", 3, w, 1, 20);
            // The floor goes 6.5 past the finish line at 16.5, which leaves room for the coins
            // behind it.
            const float L = lead + 23;
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.0f);
            Floor("Floor", 0, L);
            Walls("Wall", 0, L);
            Add(OJ{{"prefab", "Level/GreenLightRedLight"}, {"name", "GreenLightRedLight"}, {"position", V(0, 0, lead)}});
            // Starts one unit past the finish line, so coins do not draw the player about inside
            // the zone.
            Coins(seg, w, lead + 17.5f, L - 0.5f);
            Props(seg, w);
            Advance(L);
        } else if (type == "arena") {
            // A wide yard with a patrolling monster that chases whoever enters its area.
            const float L = Num(seg, "length", 24, w, 12, 60), aw = Num(seg, "arenaWidth", 20, w, 10, 40);
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.0f);
            Floor("Entry", 0, 3);
            Walls("WallEntry", 0, 3);
            // The yard has its own width and passes its edges in, where the entry and exit floors
            // use the course's.
            Floor("Yard", 3, 3 + L, 0, -aw / 2, aw / 2);
            Walls("WallYard", 3, 3 + L, 0, -aw / 2, aw / 2);
            for (int s = -1; s <= 1; s += 2) {
                // Closes the front and back of the yard beside the way in and out. With a yard of
                // 20 and a course of 8, each piece is 6 wide and centred 7 off the middle,
                // covering 4 to 10.
                const float xw = (aw / 2 + width_ / 2) / 2 * s, sw = aw / 2 - width_ / 2;
                Add(Box(std::string("WallIn") + (s < 0 ? "L" : "R"), {xw, wallHeight_ / 2 - 0.25f, 3 + 0.25f},
                        {sw, wallHeight_ + 0.5f, 0.5f}, pal_.wall, "Default"));
                Add(Box(std::string("WallOut") + (s < 0 ? "L" : "R"), {xw, wallHeight_ / 2 - 0.25f, 3 + L - 0.25f},
                        {sw, wallHeight_ + 0.5f, 0.5f}, pal_.wall, "Default"));
            }
            Floor("Exit", 3 + L, 6 + L);
            Walls("WallExit", 3 + L, 6 + L);
            const std::string enemy = Str(seg, "enemy", "Monster", w);
            if (enemy == "Monster") {
                OJ patrol = OJ::array();
                const Point pts[] = {{-aw / 2 + 2.5f, 0, 3 + L * 0.3f}, {aw / 2 - 2.5f, 0, 3 + L * 0.5f},
                                     {-aw / 2 + 3.0f, 0, 3 + L * 0.75f}, {aw / 2 - 3.0f, 0, 3 + L * 0.2f}};
                OJ list = OJ::array();
                for (int i = 0; i < 4; ++i) {
                    patrol.push_back(Empty("P" + std::to_string(i), pts[i], 90.0f * i));
                    // These paths must match the "Patrol" object and the point names made in the
                    // same loop.
                    list.push_back(SegPath() + "/Patrol/P" + std::to_string(i));
                }
                // Has no position of its own, so the points keep the segment's coordinates and
                // Footprint passes it over.
                Add(OJ{{"name", "Patrol"}, {"children", patrol}});
                Add(OJ{{"prefab", "Enemies/Monster"},
                       {"name", "Monster"},
                       {"position", V(aw / 2 - 3, 0, 3 + L * 0.6f)},
                       {"rotation", V(0, 180, 0)},
                       {"components", OJ::array({OJ{{"type", "AIEnemy"},
                                                    {"ListTargetMoveRandom", list},
                                                    {"enemyStateStart", "MoveToTarget"},
                                                    {"speedEnemy", R(Num(seg, "speed", 2.2f, w, 0.5f, 6))},
                                                    {"numberEnemy", 1}}})}});
                // A quarter unit short of the yard on each side, and 4 high. It refers by path to
                // the monster added just before.
                Add(OJ{{"name", "ChaseArea"},
                       {"position", V(0, 2, 3 + L / 2)},
                       {"components", OJ::array({OJ{{"type", "BoxCollider"},
                                                    {"isTrigger", true},
                                                    {"size", V(aw - 0.5f, 4, L - 0.5f)}},
                                                 OJ{{"type", "BoxEnemyChase"},
                                                    {"TypeBoss", "EnemyChase"},
                                                    {"enemyAI", SegPath() + "/Monster"}}})}});
            } else if (enemy != "none") {
                w.Fail("enemy", "expected \"Monster\" or \"none\" (bosses are props)");
            }
            // Crates to hide behind.
            const Point crates[] = {{-3.5f, 0, 3 + L * 0.35f}, {4, 0, 3 + L * 0.55f}, {-1, 0, 3 + L * 0.8f}};
            for (int i = 0; i < 3; ++i)
                Add(Box("Crate" + std::to_string(i), {crates[i][0], 0.6f, crates[i][2]}, {1.2f, 1.2f, 1.2f},
                        i % 2 ? pal_.accentA : pal_.deco, "Default", {0, 20.0f * (i + 1), 0}));
            // The default lane is a quarter of the yard's width to the left, x -5 in a yard of 20,
            // which takes the coins off the straight way through.
            Coins(seg, w, 4, 2 + L, 0, Num(seg, "coinX", -aw / 4, w, -20, 20));
            Props(seg, w);
            Advance(6 + L);
        } else if (type == "room") {
            // A walled room whose way out is closed until its mechanism is used (props).
            const float L = Num(seg, "length", 14, w, 6, 60), rw = Num(seg, "roomWidth", width_ + 4, w, 6, 40),
                        h = Num(seg, "roomHeight", 4, w, 2.5f, 12);
            const float door = Num(seg, "doorWidth", 3, w, 2, 10);
            const bool exitWall = Bool(seg, "exitWall", true, w);
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.0f);
            Floor("Entry", 0, 2);
            Walls("WallEntry", 0, 2);
            // An empty colour falls back to the palette's ground.
            Floor("Room", 2, 2 + L, 0, -rw / 2, rw / 2, Str(seg, "floorColor", "", w));
            const float t = 0.5f;
            Add(Box("WallL", {-rw / 2 - t / 2, h / 2 - 0.25f, 2 + L / 2}, {t, h + 0.5f, L}, pal_.wall, "Default"));
            Add(Box("WallR", {rw / 2 + t / 2, h / 2 - 0.25f, 2 + L / 2}, {t, h + 0.5f, L}, pal_.wall, "Default"));
            for (int e = 0; e < 2; ++e) {
                // Without an exit wall the far side stays open, and the bots' link below is not
                // needed either.
                if (e == 1 && !exitWall) continue;
                const float z = e == 0 ? 2 + t / 2 : 2 + L - t / 2;
                // What remains beside the doorway, split in two. A room of 12 with a door of 3 has
                // pieces 4.5 wide, centred 3.75 off the middle.
                const float side = (rw - door) / 2;
                const std::string n = e == 0 ? "In" : "Out";
                Add(Box("Wall" + n + "L", {-(door / 2 + side / 2), h / 2 - 0.25f, z}, {side, h + 0.5f, t}, pal_.wall,
                        "Default"));
                Add(Box("Wall" + n + "R", {door / 2 + side / 2, h / 2 - 0.25f, z}, {side, h + 0.5f, t}, pal_.wall,
                        "Default"));
                // The lintel and the floor stripe are markings without colliders; closing the
                // doorway is left to a prop.
                Add(Box("Lintel" + n, {0, h - 0.25f, z}, {door, 0.5f, t}, pal_.accentB));
                Add(Box("Stripe" + n, {0, 0.01f, z + (e == 0 ? 0.6f : -0.6f)}, {door, 0.02f, 0.3f}, "#F2C230"));
            }
            Floor("Exit", 2 + L, 5 + L);
            Walls("WallExit", 2 + L, 5 + L);
            // The navmesh is made with the way out closed; bots cross it on a link.
            if (exitWall) JumpLink("DoorLink", {0, 0, 2 + L - 2.2f}, {0, 0, 2 + L + 1.4f}, door * 0.6f, 0.3f);
            Coins(seg, w, 3, 1 + L);
            Props(seg, w);
            Advance(5 + L);
        } else if (type == "car") {
            // The car's road: the prefab drives 12 ahead, then to (6, 20) and lets the player out
            // at (8, 20). A river too wide to jump lies across the road.
            const float lead = Num(seg, "lead", 4, w, 3, 20);
            const std::string ends = Str(seg, "ends", "Teleport", w);
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(0.5f);
            Floor("Lead", 0, lead + 4);
            Walls("WallLead", 0, lead + 4);
            // The far bank is wider to the right than the course, since the car drops the player
            // at x 8.
            Floor("Far", lead + 16, lead + 25, 0, -width_ / 2, 12);
            Add(Box("FarWallL", {-width_ / 2 - 0.25f, wallHeight_ / 2 - 0.25f, lead + 20.5f}, {0.5f, wallHeight_ + 0.5f, 9},
                    pal_.wall, "Default"));
            Add(Box("FarWallR", {12.25f, wallHeight_ / 2 - 0.25f, lead + 20.5f}, {0.5f, wallHeight_ + 0.5f, 9}, pal_.wall,
                    "Default"));
            DeadZone("River", -width_ / 2 - 1, 13, lead + 4, lead + 16, y, Str(seg, "trap", "lava", w));
            OJ car{{"prefab", "Level/ItemCar"}, {"name", "ItemCar"}, {"position", V(0, 0, lead)}};
            // "Teleport" adds nothing and leaves the prefab's own setting; another value is
            // written as an override, unchecked.
            if (ends != "Teleport")
                car["components"] = OJ::array({OJ{{"type", "ItemCar"}, {"typeTeleport", ends}}});
            Add(car);
            JumpLink("RiverLink", {0, 0, lead + 3.4f}, {0, 0, lead + 16.6f}, 2.0f, 3.5f);
            // Laid in the lane at x 8, where the player gets out.
            Coins(seg, w, lead + 17, lead + 24, 0, 8);
            Props(seg, w);
            // The course goes on 8 to the right, in line with the spot where the car lets the
            // player out.
            Advance(lead + 25, 0, 8);
        } else if (type == "droptower") {
            // The deck ends over a lava pit; the drop tower at its edge lowers the player to the
            // floor below (its ride turns the pit's lava off). The checkpoint is on that floor.
            const float lead = Num(seg, "lead", 6, w, 3, 40), drop = Num(seg, "drop", 6, w, 3, 11),
                        pit = Num(seg, "pit", 8, w, 4, 20), tail = Num(seg, "tail", 8, w, 3, 60);
            Floor("Deck", 0, lead);
            Walls("WallDeck", 0, lead);
            Add(Box("EdgeDeck", {0, 0.01f, lead - 0.2f}, {width_, 0.02f, 0.4f}, "#F2C230"));
            // The pit's side walls reach from half a unit below the lower floor to half a unit
            // above the deck.
            Add(Box("WallPitL", {-width_ / 2 - 0.75f, -drop / 2, lead + pit / 2}, {0.5f, drop + 1, pit}, pal_.wall,
                    "Default"));
            Add(Box("WallPitR", {width_ / 2 + 0.75f, -drop / 2, lead + pit / 2}, {0.5f, drop + 1, pit}, pal_.wall,
                    "Default"));
            Floor("Floor", lead + pit, lead + pit + tail, -drop);
            Walls("Wall", lead + pit, lead + pit + tail, -drop);
            // The lava bed lies level with the floor below: where the carriage stops, the player
            // stands up and walks on.
            DeadZone("DeadZone", -width_ / 2 - 0.5f, width_ / 2 + 0.5f, lead, lead + pit, 2.5f - drop,
                     Str(seg, "trap", "lava", w));
            // The ride hides the dead zone with its bed: the pit keeps a floor of its own.
            Floor("PitFloor", lead, lead + pit, -drop - 0.03f, -width_ / 2 - 0.5f, width_ / 2 + 0.5f, pal_.deco);
            const float tz = lead + 1.4f;
            // The tower refers by path to the dead zone it turns off and to the point it rides
            // down to, so both names have to stay.
            Add(OJ{{"prefab", "Level/DropTower"},
                   {"name", "DropTower"},
                   {"position", V(0, 0, tz)},
                   {"components", OJ::array({OJ{{"type", "ItemDropTower"},
                                                {"boxDeadZone", SegPath() + "/DeadZone"},
                                                {"targetMoveDropTower", SegPath() + "/TowerBottom"}}})}});
            // Straight below the tower and level with the lower floor, so the ride is vertical.
            Add(Empty("TowerBottom", {0, -drop, tz}));
            Add(Box("MastLow", {0, -drop / 2, tz + 0.6f}, {0.8f, drop, 0.8f}, pal_.trim));
            JumpLink("DropLink", {0, 0, lead - 0.6f}, {0, -drop, lead + pit + 1.0f}, 2.0f, 0.5f);
            // Placed on the lower floor, and before Advance, since it is measured from this
            // segment's start.
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(lead + pit + 1.5f, -drop);
            Coins(seg, w, lead + pit + 3, lead + pit + tail, -drop);
            Props(seg, w);
            Advance(lead + pit + tail, -drop);
        } else if (type == "chainlift") {
            // A lava gap too wide to jump; the chain lever at its near edge raises a deck out of
            // the lava to bridge it for a few seconds (up in 5.5 s, 2 s there, down in 2.5 s).
            const float lead = Num(seg, "lead", 5, w, 4, 30), gap = Num(seg, "gap", 6, w, 5.5f, 8),
                        tail = Num(seg, "tail", 6, w, 2, 40);
            // One number for two things: how deep the deck rests and how far the lever moves it.
            // They must be equal for the raised deck to end level with the floors.
            const float rise = 3, deckW = 3;
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(1.0f);
            Floor("Lead", 0, lead);
            Walls("WallLead", 0, lead);
            Floor("Tail", lead + gap, lead + gap + tail);
            Walls("WallTail", lead + gap, lead + gap + tail);
            Add(Box("EdgeA", {0, 0.01f, lead - 0.2f}, {width_, 0.02f, 0.4f}, "#F2C230"));
            Add(Box("EdgeB", {0, 0.01f, lead + gap + 0.2f}, {width_, 0.02f, 0.4f}, "#F2C230"));
            DeadZone("DeadZone", -width_ / 2 - 0.5f, width_ / 2 + 0.5f, lead, lead + gap, y, Str(seg, "trap", "lava", w));
            // The deck's top rests 3 below the floor. It is 0.1 shorter than the gap, which leaves
            // 0.05 free at each end as it moves.
            Add(Box("LiftDeck", {0, -rise - 0.25f, lead + gap / 2}, {deckW, 0.5f, gap - 0.1f}, "#F2C230", kGround));
            const std::string lever = SegPath() + "/ChainLever";
            // One unit in from the left edge and two before the gap, at x -3 for a course of width
            // 8.
            const float lx = -width_ / 2 + 1.0f, lz = lead - 2.0f;
            OJ pivot{{"name", "Pivot"},
                     {"position", V(0, 0.6f, 0)},
                     {"children", OJ::array({Shape("Bar", "Cylinder", {0, 0.55f, 0}, {0.12f, 0.55f, 0.12f},
                                                   Renderer("#8C8A86")),
                                             Shape("Grip", "Sphere", {0, 1.15f, 0}, {0.28f, 0.28f, 0.28f},
                                                   Renderer("#E8483B"))})}};
            // The component names the pivot it turns and the deck it moves by path. The key
            // "swtich" has to be written exactly like this, to match the field's name.
            Add(OJ{{"name", "ChainLever"},
                   {"position", V(lx, 0, lz)},
                   {"components", OJ::array({Trigger({0, 1, 0}, {1.6f, 2, 1.6f}),
                                             OJ{{"type", "ItemSwitchChain"},
                                                {"swtich", lever + "/Pivot"},
                                                {"rotate", 70},
                                                {"transMove", SegPath() + "/LiftDeck"},
                                                {"distanceMove", rise}}})},
                   {"children", OJ::array({Shape("Base", "RoundedBox", {0, 0.3f, 0}, {0.9f, 0.6f, 0.9f},
                                                 OJ{{"type", "MeshRenderer"},
                                                    {"materials", OJ::array({OJ{{"resource", "Level/Materials/Stripes"}}})}},
                                                 "Default"),
                                           pivot})}});
            // Chains from the lever's post to the deck's corners tell what it lifts.
            Add(Shape("Chain", "Cylinder", {lx + 0.4f, 1.4f, lead - 0.6f}, {0.06f, 1.5f, 0.06f}, Renderer("#8C8A86"),
                      "", {-60, 0, 0}));
            // Goes over the gap whether the deck is up or down, so bots do not depend on the
            // lever.
            JumpLink("LiftLink", {0, 0, lead - 0.6f}, {0, 0, lead + gap + 0.6f}, 2.0f, 3.0f);
            Coins(seg, w, lead + gap + 1, lead + gap + tail);
            Props(seg, w);
            Advance(lead + gap + tail);
        } else if (type == "chapter") {
            // The chapter ends on a teleport pad; the next chapter starts on its own island.
            const float L = Num(seg, "length", 8, w, 4, 40);
            Floor("Floor", 0, L);
            Walls("Wall", 0, L);
            Add(Box("WallEnd", {0, wallHeight_ / 2 - 0.25f, L + 0.25f}, {width_ + 1, wallHeight_ + 0.5f, 0.5f}, pal_.wall,
                    "Default"));
            Teleport("Tele_NewChapter", L - 3, "NewChapter");
            Props(seg, w);
            const float jump = Num(seg, "jump", 30, w, 15, 200), rise = Num(seg, "rise", 0, w, -40, 40);
            const float side = Num(seg, "side", 0, w, -200, 200);
            // Leaves empty space to the next island. With the defaults the cursor goes 38 ahead,
            // and "rise" and "side" can shift it further.
            Advance(L + jump, rise, side);
            // Raised after this segment's pieces were added, so they still count for the old
            // island and the next segment begins a new one.
            ++chapters_;
            chapterOpen_ = true;
        } else if (type == "end") {
            const float L = Num(seg, "length", 10, w, 6, 40);
            Floor("Floor", 0, L);
            Walls("Wall", 0, L);
            Add(Box("WallEnd", {0, wallHeight_ / 2 - 0.25f, L + 0.25f}, {width_ + 1, wallHeight_ + 0.5f, 0.5f}, pal_.wall,
                    "Default"));
            if (Bool(seg, "checkpoint", false, w)) Checkpoint(0.5f);
            // The pad to the end of the game can be left out when a prop does that job.
            if (Bool(seg, "teleport", true, w)) Teleport("Tele_EndGame", L - 4, "EndGame");
            Coins(seg, w, 1, L - 5);
            Props(seg, w);
            Advance(L);
            ended_ = true;
        }
        // True once, in the end segment, where the route is one point short. The cursor has
        // already moved, so -3 is three units back from the end of the course.
        if (route_.size() < checkpoints_.size() && ended_) {
            // The last checkpoint's bots run to the end.
            route_.push_back(Empty("T" + std::to_string(checkpoints_.size() - 1), cur_.World(0, 0, -3), cur_.yaw));
        }
        // The children keep their local coordinates, and the group alone carries the segment's
        // place and heading.
        OJ group{{"name", segName_}, {"position", V(at.origin)}};
        // The yaw adds up over the turns and can be negative; this writes -90 as 270.
        if (at.yaw != 0) group["rotation"] = V(0, std::fmod(at.yaw + 360.0f, 360.0f), 0);
        group["children"] = segKids_;
        course_objs_.push_back(group);
    }

    // A fall off an island (over a wall, past a ledge, after a flight) must end: a kill volume
    // below the lowest floor of the course, reaching far past the island on every side (a
    // jetpack flight goes a long way). Nothing to stand on below, so no revive on the spot and
    // no shield: the run is lost there.
    OJ FallCatch(int i) const {
        const Island& is = islands_[i];
        // With the lowest floor's underside at -1, the volume reaches from -7 down to -15. The
        // thickness gives a fast falling body several frames inside.
        const float margin = 100, top = lowest_ - 6, depth = 8;
        // The margin counts on both sides, so an island 8 wide gets a volume 208 wide.
        const float sx = is.x1 - is.x0 + 2 * margin, sz = is.z1 - is.z0 + 2 * margin;
        // Rays that aim or look (default masks) pass through it; only bodies falling in meet it.
        return OJ{{"name", "FallCatch_" + std::to_string(i)},
                  {"layer", "Ignore Raycast"},
                  {"position", V((is.x0 + is.x1) / 2, top - depth / 2, (is.z0 + is.z1) / 2)},
                  {"components", OJ::array({Trigger({0, 0, 0}, {sx, depth, sz}),
                                            OJ{{"type", "BoxDeadZone"},
                                               {"typeTrap", "none"},
                                               {"numberTrap", 0},
                                               {"canUseShieldBooster", false},
                                               {"panelRevive", false}}})}};
    }

    // The trigger is 4 wide, 3 high and 2 deep, standing on the floor around `z`. `type` goes to
    // the component and tells what the teleport leads to.
    void Teleport(const std::string& name, float z, const std::string& type) {
        Add(OJ{{"name", name},
               {"position", V(0, 0, z)},
               {"components", OJ::array({Trigger({0, 1.5f, 0}, {4, 3, 2}),
                                         OJ{{"type", "BoxTeleport"}, {"typeTeleport", type}}})},
               {"children", OJ::array({Shape("Pad", "Cylinder", {0, 0.05f, 0}, {3, 0.05f, 3}, Glow("GlowPurple")),
                                       Shape("Ring", "Torus", {0, 1.4f, 0}, {2.2f, 2.2f, 2.2f}, Glow("GlowPurple"), "",
                                             {90, 0, 0}),
                                       Shape("Glow", "Cylinder", {0, 1.5f, 0}, {0.3f, 1.5f, 0.3f}, Glow("GlowPurple"))})}});
    }

    // Trees, flowers and lamps outside the walls, from a seeded sequence so runs agree.
    void Decor(const J& seg, const Where& w, float z0, float z1) {
        // The segment's own "decor" comes before the course's, and trees are used when neither
        // says anything.
        const std::string kind = Str(seg, "decor", course_.value("decor", std::string("trees")), w);
        if (kind == "none") return;
        // The seed depends on the segment's index alone, so editing one segment does not disturb
        // the others. Inserting one changes the decoration of those behind it.
        uint32_t s = 2166136261u ^ static_cast<uint32_t>(index_ * 7919);
        // Unsigned arithmetic wraps by design. The upper 24 bits divided by 2^24 give a value from
        // 0 up to, but not including, 1.
        auto rnd = [&s] {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) / 16777216.0f;
        };
        int n = 0;
        // The rows are 5 to 8 apart. Each call of rnd moves the sequence on, so an added or
        // removed call changes everything placed after it.
        for (float z = z0 + 2; z < z1 - 1; z += 5 + rnd() * 3) {
            for (int side = -1; side <= 1; side += 2) {
                // Leaves out about a third of the places, so the two sides do not look like mirror
                // images.
                if (rnd() < 0.35f) continue;
                // Between 2 and 5.5 outside the floor's edge: at width 8 that is 6 to 9.5 from the
                // middle.
                const float x = side * (width_ / 2 + 2.0f + rnd() * 3.5f);
                const std::string id = std::to_string(n++);
                if (kind == "trees") {
                    const float h = 1.2f + rnd() * 1.2f;
                    Add(Shape("Trunk" + id, "Cylinder", {x, h / 2 - 0.6f, z}, {0.35f, h / 2 + 0.6f, 0.35f},
                              Renderer("#8C6A4A")));
                    Add(Shape("Crown" + id, "Sphere", {x, h + 0.4f, z}, {1.8f, 1.6f, 1.8f},
                              Renderer(rnd() < 0.5f ? "#4F9A45" : "#66B24F")));
                } else if (kind == "pipes") {
                    Add(Shape("Pipe" + id, "Cylinder", {x, 1.5f, z}, {0.5f, 2.0f, 0.5f}, Renderer(pal_.accentB)));
                    Add(Box("Cap" + id, {x, 3.5f, z}, {0.8f, 0.2f, 0.8f}, pal_.accentA));
                } else if (kind == "pillars") {
                    Add(Box("Pillar" + id, {x, 1.0f, z}, {0.9f, 4.0f, 0.9f}, pal_.wall));
                    Add(Shape("Flame" + id, "Sphere", {x, 3.3f, z}, {0.45f, 0.6f, 0.45f}, Glow("GlowOrange")));
                } else {
                    w.Fail("decor", "expected trees, pipes, pillars or none");
                }
            }
        }
    }

    // Joins the collected parts into the object list. It must run after the last segment, since
    // the coin list, the ambient sounds and the catches need the finished course.
    OJ Scene() {
        OJ objs = OJ::array();
        // The fog takes the sky's colour, so distant parts of the course fade into it.
        const std::string fog = pal_.sky;
        objs.push_back(OJ{{"name", "Lighting"},
                          {"components", OJ::array({OJ{{"type", "RenderSettingsSource"},
                                                       {"settings",
                                                        OJ{{"ambientLight", OJ::array({R(pal_.ambient[0]), R(pal_.ambient[1]),
                                                                                       R(pal_.ambient[2]), 1})},
                                                           {"fog", true},
                                                           {"fogMode", "Linear"},
                                                           {"fogColor", fog},
                                                           {"fogStartDistance", R(pal_.fogStart)},
                                                           {"fogEndDistance", R(pal_.fogEnd)}}}}})}});
        objs.push_back(OJ{{"name", "Sun"},
                          {"rotation", V(50, -30, 0)},
                          {"components", OJ::array({OJ{{"type", "Light"},
                                                       {"lightType", "Directional"},
                                                       {"color", OJ::array({R(pal_.sun[0]), R(pal_.sun[1]), R(pal_.sun[2]), 1})},
                                                       {"intensity", R(pal_.sunIntensity)},
                                                       {"shadows", "Soft"}}})}});
        OJ coins = OJ::array();
        for (const auto& c : coinPaths_) coins.push_back(c);
        OJ skins = OJ::array();
        for (const auto& c : skinPaths_) skins.push_back(c);
        // The controller finds the checkpoints and the revive spot by the names of the children
        // given here. "Map/CheckPoints" also appears in the path of each checkpoint's effect.
        OJ map{{"name", "Map"},
               {"components", OJ::array({OJ{{"type", "ControllerMap"},
                                            {"checkPointParent", "Map/CheckPoints"},
                                            {"TransReviveGame", "Map/ReviveSpot"},
                                            {"ArrCoin", coins},
                                            {"ArrTakeSkinCharacter", skins}}})},
               {"children", OJ::array({OJ{{"name", "CheckPoints"}, {"children", checkpoints_}}, OJ{{"name", "ReviveSpot"}}})}};
        objs.push_back(map);
        // The points T0, T1 and so on, in checkpoint order; the bot spawner below names this
        // object as the parent of its targets.
        objs.push_back(OJ{{"name", "Route"}, {"children", route_}});
        const int maxBot = course_.value("maxBot", 4);
        // A "maxBot" of 0 leaves the spawner out of the scene.
        if (maxBot > 0)
            objs.push_back(OJ{{"name", "Bots"},
                              {"components", OJ::array({OJ{{"type", "BotSpawnController"},
                                                           {"parentTargetMove", "Route"},
                                                           {"maxBot", maxBot}}})}});
        if (course_.contains("ambient")) {
            Where w{file_, "ambient"};
            const J& a = course_["ambient"];
            if (!a.is_array()) w.Fail("", "expected a list");
            for (size_t i = 0; i < a.size(); ++i) {
                Where aw{file_, "ambient/" + std::to_string(i)};
                const std::string clip = Str(a[i], "clip", "", aw);
                if (clip.empty()) aw.Fail("clip", "expected an audio clip name");
                // A sound is tied to a segment by index, from 0 to the last one built; anything
                // else is refused with the entry's number.
                const int seg = Int(a[i], "segment", 0, aw, 0, static_cast<int>(course_objs_.size()) - 1);
                // Uses the world position that was written for the group, so the sound sits 2
                // above the start of its segment.
                const auto& pos = course_objs_[seg]["position"];
                OJ src{{"type", "AudioSource"},
                       {"clip", OJ{{"resource", "Audio/" + clip}}},
                       {"playOnAwake", true},
                       {"loop", true},
                       {"volume", R(Num(a[i], "volume", 0.35f, aw, 0, 1))},
                       {"spatialBlend", 1},
                       {"minDistance", 3},
                       {"maxDistance", R(Num(a[i], "range", 30, aw, 1, 500))}};
                objs.push_back(OJ{{"name", "Ambient" + std::to_string(i) + "_" + clip},
                                  {"position", V(pos[0].get<float>(), pos[1].get<float>() + 2, pos[2].get<float>())},
                                  {"components", OJ::array({src})}});
            }
        }
        objs.push_back(OJ{{"name", "Course"}, {"children", course_objs_}});
        // One catch for each island; the horizontal bounds differ but the height is the same.
        for (size_t i = 0; i < islands_.size(); ++i) objs.push_back(FallCatch(static_cast<int>(i)));
        return OJ{{"objects", objs}};
    }
};

}  // namespace

// Makes a fresh builder for each call, so nothing carries over from one course to the next. Throws
// std::runtime_error when a check on the course fails; `facts` may be null.
nlohmann::ordered_json Generate(const nlohmann::json& course, const std::string& file, CourseFacts* facts) {
    Builder b(course, file);
    return b.Run(facts);
}

std::string SceneText(const nlohmann::ordered_json& scene) {
    // Indents by one space and ends with a newline. The ordered type keeps keys in the order they
    // were added, so the same course gives the same text and small edits give small diffs.
    return scene.dump(1) + "\n";
}

}  // namespace vorn::coursegen
