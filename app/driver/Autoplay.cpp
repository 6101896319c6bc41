#include "app/driver/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/driver/AutoplaySteer.h"
#include "app/driver/Driver.h"
#include "app/driver/ObjectPath.h"
#include "app/driver/PathFollow.h"
#include "app/driver/SceneComponents.h"
#include "engine/core/Core.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/text/Format.h"
#include "framework/ui/UIManager.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "game/enemies/EnemySleep.h"
#include "game/flow/BoxCheckPoint.h"
#include "game/flow/BoxDeadZone.h"
#include "game/flow/BoxTeleport.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/PlayerManager.h"
#include "game/level/BoxGreenLightRedLight.h"
#include "game/level/IdleMotion.h"
#include "game/level/ItemBazooka.h"
#include "game/level/ItemButtonDoorLight.h"
#include "game/level/ItemButtonPushing.h"
#include "game/level/Items.h"
#include "game/level/Saw.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/ChooseMode.h"

namespace vorn {
namespace {

using pathfollow::DropPassed;
using pathfollow::FirstUnreached;
using pathfollow::OnStretch;
using autoplaysteer::Flat;
using autoplaysteer::FlatDistance;
using autoplaysteer::Player;
using autoplaysteer::Shown;
using autoplaysteer::StickFor;

template <class T>
autoplaysteer::SceneComponents<T>& Kept() {
    static autoplaysteer::SceneComponents<T> kept;
    return kept;
}

// Popups that stop the run until a button is pressed, and the button autoplay presses.
struct PopupAnswer {
    const char* panel;
    const char* button;
};
constexpr PopupAnswer kAnswers[] = {
    {"CheckPointPanel", "CheckPointPanel/Window/Continue"}, {"ShieldPanel", "ShieldPanel/Window/Later"},
    {"JetpackPanel", "JetpackPanel/Window/Later"},          {"RatePanel", "RatePanel/Window/Close"},
    {"RevivePanel", "RevivePanel/Window/Revive"},           {"LosePanel", "LosePanel/Window/NoThanks"},
    {"NewChapterPanel", "NewChapterPanel/Window/Teleport"}, {"TakeMePanel", "TakeMePanel/Window/Later"},
};

// Volumes that stand across the way at body height and kill at a touch: laser fences and
// sleeping beasts' reach. Courses place them unrotated or turned by right angles, so their
// world boxes fit them.
std::vector<Bounds> BodyHazards() {
    std::vector<Bounds> out;
    // Root by root, fences before beasts under each.
    const auto zones = Kept<BoxDeadZone>().ActiveByRoot();
    const auto beasts = Kept<EnemySleep>().ActiveByRoot();
    size_t zi = 0, bi = 0;
    while (zi < zones.size() || bi < beasts.size()) {
        if (bi == beasts.size() || (zi < zones.size() && zones[zi].first <= beasts[bi].first)) {
            BoxDeadZone* z = zones[zi++].second;
            if (auto* box = z->GetComponent<Collider>(); box && box->enabled() && z->typeTrap == TypeTrap::laser)
                out.push_back(box->bounds());
        } else {
            EnemySleep* beast = beasts[bi++].second;
            if (auto* box = beast->GetComponent<Collider>(); box && box->enabled()) out.push_back(box->bounds());
        }
    }
    return out;
}

// Room for the player's width beside a body-height hazard.
constexpr float kBodyRoom = 0.4f;

bool InBodyReach(const Bounds& b, const Vector3& p, float margin) {
    const Vector3 c = b.center, s = b.extents;
    return std::fabs(p.x - c.x) < s.x + margin + kBodyRoom && std::fabs(p.z - c.z) < s.z + margin + kBodyRoom &&
           c.y - s.y < p.y + 1.8f && c.y + s.y > p.y + 0.1f;
}

// A dead zone's box in world space (axis-aligned: courses place them unrotated).
bool InDeadZone(const Vector3& p, float margin) {
    for (BoxDeadZone* z : Kept<BoxDeadZone>().Active()) {
        auto* box = z->GetComponent<Collider>();
        if (!box || !box->enabled() || z->typeTrap == TypeTrap::laser) continue;
        const Bounds b = box->bounds();
        const Vector3 c = b.center, s = b.extents;
        // Only traps on the floor one walks on: a pit's dead zone lies below, and a jump
        // takes it.
        if (std::fabs(p.x - c.x) < s.x + margin && std::fabs(p.z - c.z) < s.z + margin &&
            std::fabs(c.y + s.y - p.y) < 0.6f)
            return true;
    }
    for (const Bounds& b : BodyHazards())
        if (InBodyReach(b, p, margin)) return true;
    return false;
}

// The way past a body-height hazard that stands between pos and aim: first beside its near
// face, then beside its far face, on whichever side has floor; aim itself when none is in the way.
Vector3 AroundHazard(const Vector3& pos, const Vector3& aim) {
    const Vector3 way = Flat(aim - pos);
    if (way.magnitude() < 0.3f) return aim;
    // Along and across the way, on the box's own axes.
    const bool alongZ = std::fabs(way.z) >= std::fabs(way.x);
    auto along = [&](const Vector3& v) { return alongZ ? v.z : v.x; };
    auto across = [&](const Vector3& v) { return alongZ ? v.x : v.z; };
    auto make = [&](float a, float c, float y) { return alongZ ? Vector3(c, y, a) : Vector3(a, y, c); };
    const float sign = along(way) > 0 ? 1.0f : -1.0f;
    constexpr float kClear = 0.35f;  // beyond the hazard's reach, with the player's width
    for (const Bounds& b : BodyHazards()) {
        if (!InBodyReach(b, Vector3(b.center.x, pos.y, b.center.z), 0)) continue;  // overhead or below
        const float halfAlong = along(b.extents) + kBodyRoom, halfAcross = across(b.extents) + kBodyRoom;
        const float nearFace = along(b.center) - sign * halfAlong, farFace = along(b.center) + sign * halfAlong;
        const float me = along(pos) * sign;
        if (me > farFace * sign || along(aim) * sign < nearFace * sign) continue;  // passed, or not reached
        // Does the straight way cross the box's across-span within its along-span?
        const float t0 = std::clamp((nearFace - along(pos)) / along(way), 0.0f, 1.0f);
        const float t1 = std::clamp((farFace - along(pos)) / along(way), 0.0f, 1.0f);
        const float c0 = across(pos) + across(way) * t0, c1 = across(pos) + across(way) * t1;
        const float lo = across(b.center) - halfAcross, hi = across(b.center) + halfAcross;
        if (std::max(c0, c1) < lo || std::min(c0, c1) > hi) continue;
        // The side with floor, the nearer one first.
        std::optional<float> side;
        float bestCost = 1e30f;
        for (float c : {lo - kClear, hi + kClear}) {
            NavMeshHit hit;
            const Vector3 beside = make(along(b.center), c, pos.y);
            if (!NavMesh::SamplePosition(beside, hit, 0.6f, NavMesh::AllAreas) || FlatDistance(hit.position, beside) > 0.25f)
                continue;
            const float cost = std::fabs(c - across(pos)) + std::fabs(c - across(aim));
            if (cost < bestCost) side = c, bestCost = cost;
        }
        if (!side) continue;
        // Not yet beside it: to its near face first, so the way never cuts across a corner.
        const bool beside = across(pos) < lo || across(pos) > hi;
        if (me < nearFace * sign && !beside) return make(nearFace - sign * 0.2f, *side, pos.y);
        return make(farFace + sign * 0.3f, *side, pos.y);
    }
    return aim;
}

// Where to go to reach an object: the middle of its trigger volume when it has one (a
// checkpoint's box sits ahead of its transform), else its position.
Vector3 TargetOf(GameObject* go) {
    for (const auto& c : go->components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->enabled() && col->isTrigger()) {
            Vector3 p = col->bounds().center;
            p.y = std::min(p.y, go->transform()->position().y + 0.5f);
            return p;
        }
    return go->transform()->position();
}

// A stretch of a path with no walkable floor under its middle: an off-mesh link over a gap,
// up a ladder or a ledge.
bool IsLink(const Vector3& a, const Vector3& b) {
    if (FlatDistance(a, b) < 0.8f && std::fabs(a.y - b.y) < 0.5f) return false;
    // The mesh runs on all the way (up a ramp and down stairs the straight line floats over).
    NavMeshHit edge;
    if (!NavMesh::Raycast(a, b, edge, NavMesh::AllAreas)) return false;
    const Vector3 mid = (a + b) * 0.5f;
    NavMeshHit hit;
    if (NavMesh::SamplePosition(mid, hit, 0.5f, NavMesh::AllAreas)) return false;
    // Stairs and steps the mesh leaves out still have a floor under them.
    const Vector3 quarter = a + (b - a) * 0.25f, three = a + (b - a) * 0.75f;
    const int ground = LayerMask::GetMask("Ground");
    // Between two ends level with each other the floor may rise well above the straight line
    // (a ramp up, then stairs down): mesh right above or below counts, a pit's floor does not.
    const bool level = std::fabs(a.y - b.y) < 0.5f;
    auto meshAt = [&](const Vector3& p) {
        NavMeshHit near;
        return level && NavMesh::SamplePosition(p, near, 2.5f, NavMesh::AllAreas) &&
               FlatDistance(near.position, p) < 0.4f && near.position.y > std::min(a.y, b.y) - 0.5f;
    };
    // From above both ends: a flight of stairs rises ahead of the straight line between them.
    const float top = std::max(a.y, b.y) + 1.0f, reach = top - std::min(a.y, b.y) + 1.5f;
    for (Vector3 p : {quarter, mid, three}) {
        const Vector3 at = p;
        p.y = top;
        if (!Physics::Raycast(p, Vector3::down, reach, ground) && !meshAt(at)) return true;
    }
    return false;
}

bool NearItem(const Vector3& p, float radius) {
    for (Items* item : Kept<Items>().Active())
        if (FlatDistance(item->transform()->position(), p) < radius) return true;
    return false;
}

// A swinging deck (a moving platform) whose sweep spans the stretch from a to b.
Transform* DeckOver(const Vector3& a, const Vector3& b) {
    const Vector3 mid = (a + b) * 0.5f;
    for (IdleMotion* m : Kept<IdleMotion>().Active())
        if (m->swing.sqrMagnitude() > 1.0f && FlatDistance(m->transform()->position(), mid) < 4.0f &&
            std::fabs(m->transform()->position().y - mid.y) < 2.0f)
            return m->transform();
    return nullptr;
}

// Walkable floor all along a to b just now (a lifting deck risen level with the edge).
bool FloorAcross(const Vector3& a, const Vector3& b) {
    const int ground = LayerMask::GetMask("Ground");
    const float top = std::max(a.y, b.y) + 1.0f, reach = top - std::min(a.y, b.y) + 1.0f;
    for (float t : {0.3f, 0.5f, 0.7f}) {
        Vector3 p = a + (b - a) * t;
        p.y = top;  // above both ends: stairs rise ahead of the straight line between them
        RaycastHit hit;
        if (!Physics::Raycast(p, Vector3::down, hit, reach, ground)) return false;
        if (hit.point.y < std::min(a.y, b.y) - 0.08f) return false;
    }
    return true;
}

// A chain lever near the edge where a lifting deck starts.
GameObject* LeverNear(const Vector3& at) {
    for (const auto& go : Runtime::Current().allObjects())
        if (go && !go->isTemplate() && go->activeInHierarchy() && FindComponentByType(go.get(), "ItemSwitchChain") &&
            FlatDistance(go->transform()->position(), at) < 6.0f && std::fabs(go->transform()->position().y - at.y) < 2.0f)
            return go.get();
    return nullptr;
}

// Saws (the toy factory): a blade runs to and fro across the way. Walking dir from p towards a
// saw's line, wait short of it until the blade is clear of the crossing and stays so while
// the walk gets over it; once in its lane, keep going.
bool WaitForSaw(const Vector3& p, const Vector3& dir) {
    for (const auto& go : Runtime::Current().allObjects()) {
        if (!go || go->isTemplate() || !go->activeInHierarchy()) continue;
        auto* saw = go->GetComponent<Saw>();
        if (!saw || !saw->saw || !saw->pointA || !saw->pointB) continue;
        const Vector3 a = saw->pointA->position(), b = saw->pointB->position();
        if (std::fabs(a.y - p.y) > 2.5f) continue;
        Vector3 t = Flat(b - a);
        const float len = t.magnitude();
        if (len < 1e-3f) continue;
        t = t / len;
        const Vector3 n(t.z, 0, -t.x);
        const float d = Vector3::Dot(Flat(p - a), n);
        const float along = Vector3::Dot(Flat(p - a), t);
        if (along < -1.0f || along > len + 1.0f) continue;  // beside the track's ends
        if (std::fabs(d) < 0.9f || std::fabs(d) > 2.4f || d * Vector3::Dot(dir, n) >= 0) continue;
        // Where the blade is along the track from the crossing, now and by the time we are over.
        const float s = Vector3::Dot(Flat(p - saw->saw->position()), t);
        const float v = (saw->isAtA ? 1.0f : -1.0f) * saw->moveSpeed;  // the blade's speed along t
        const float later = s - v * 0.8f;
        if (std::fabs(s) < 1.7f || std::fabs(later) < 1.7f || (s > 0) != (later > 0)) return true;
    }
    return false;
}

bool HasPath(const Vector3& from, const Vector3& to) {
    NavMeshPath path;
    return NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path) && path.status() == NavMeshPathStatus::PathComplete;
}

}  // namespace

bool Autoplay::RedLight() const {
    for (BoxGreenLightRedLight* g : Kept<BoxGreenLightRedLight>().Active())
        if (g->isLive() && (g->IsRed() || g->IsWatching())) return true;
    return false;
}

bool Autoplay::AnswerPopups() {
    for (const PopupAnswer& a : kAnswers) {
        if (!Shown(a.panel)) continue;
        // Let the popup's show tween finish so its button is where the finger goes.
        d_.StepSeconds(0.6);
        std::string error;
        d_.HoldJoystick(Vector2::zero);
        std::string button = a.button;
        // Revive when an ad can pay for it; when the last try left the popup up, no thanks.
        if (std::string(a.panel) == "RevivePanel" && reviveTried_) button = "RevivePanel/Window/NoThanks";
        if (GameObject* b = FindObject(button); b && b->activeInHierarchy()) d_.TapObject(button, 0.05, error);
        d_.StepSeconds(0.3);
        if (std::string(a.panel) == "RevivePanel") {
            // An ad plays first: wait for it before judging.
            for (int i = 0; i < 1200 && Application::isSuspended(); ++i) d_.Step(1);
            d_.StepSeconds(0.3);
            reviveTried_ = Shown("RevivePanel") && !reviveTried_;
        }
        return true;
    }
    return false;
}

Autoplay::Outcome Autoplay::Steer(const Vector3& target, float within, double timeout, bool stopOnPopup,
                                  bool avoidHazards) {
    const double dt = d_.frameTime();
    const long limit = static_cast<long>(timeout / dt);
    std::vector<Vector3> corners;
    bool partial = false;
    Vector3 progressAt;
    long progressFrame = 0, lastJump = -1000;
    Vector3 lastDir = Vector3::zero;
    static const bool trace = std::getenv("VORN_AUTOPLAY_TRACE") != nullptr;
    bool hop = false;  // a jump over a snag, not a gap
    long waited = 0;   // frames spent pushing against an item
    long stalled = 0;  // frames of walking that got nowhere
    long leverWait = 0;  // frames waited at the edge for a lifting deck
    bool hasLinkEnd = false;  // the far end of the link being crossed
    Vector3 linkEnd;
    Vector3 hopFrom;
    for (long f = 0; f < limit; ++f) {
        if (d_.finished()) return Outcome::Ended;
        if (!stopOnPopup) {
            // On the way: carry on past the checkpoint, offer and rating popups; the run's end
            // and death popups still end the walk.
            bool answered = false;
            for (const PopupAnswer& a : kAnswers) {
                const std::string panel = a.panel;
                if (panel != "RevivePanel" && panel != "LosePanel" && panel != "NewChapterPanel" && Shown(panel))
                    answered = AnswerPopups();
            }
            if (answered) continue;
            if (Shown("WinPanel") || Shown("RevivePanel") || Shown("LosePanel") || Shown("NewChapterPanel")) {
                d_.HoldJoystick(Vector2::zero);
                return Outcome::Interrupted;
            }
        } else {
            for (const PopupAnswer& a : kAnswers)
                if (Shown(a.panel)) {
                    d_.HoldJoystick(Vector2::zero);
                    return Outcome::Interrupted;
                }
            if (Shown("WinPanel")) {
                d_.HoldJoystick(Vector2::zero);
                return Outcome::Interrupted;
            }
        }
        MovementPlayer* mp = Player();
        if (!mp || ControllerGame::State() != GameState::Playing || Application::isSuspended()) {
            d_.HoldJoystick(Vector2::zero);
            if (!d_.Step(1)) return Outcome::Ended;
            progressFrame = f;
            continue;
        }
        if (mp->IsPlayerDie()) {
            d_.HoldJoystick(Vector2::zero);
            return Outcome::Died;
        }
        const Vector3 pos = mp->transform()->position();
        if (trace && f % 15 == 0)
            Log::Info("[autoplay] " + FormatFixed(pos.x, 2) + " " + FormatFixed(pos.y, 2) + " " + FormatFixed(pos.z, 2) +
                      (mp->isGround ? " ground" : " air") + (mp->isOnLadder ? " ladder" : "") +
                      (mp->isButtonPushing ? " pushing" : ""));
        if (FlatDistance(pos, target) <= within && std::fabs(pos.y - target.y) < 2.5f) {
            d_.HoldJoystick(Vector2::zero);
            d_.Step(1);
            // Into a hazard on purpose: over a pit the fall is still to come.
            for (int i = 0; !avoidHazards && i < static_cast<int>(2.0 / dt); ++i) {
                if (MovementPlayer* now = Player(); !now || now->IsPlayerDie()) return Outcome::Died;
                if (!d_.Step(1)) return Outcome::Ended;
            }
            return Outcome::Reached;
        }
        if (RedLight()) {
            d_.HoldJoystick(Vector2::zero);
            if (!d_.Step(1)) return Outcome::Ended;
            progressFrame = f;
            progressAt = pos;
            continue;
        }
        // In the air the mesh is far below: keep to the last plan until landing.
        const bool airborne = !mp->isGround && !mp->isOnLadder;
        if (airborne && hop && FlatDistance(pos, hopFrom) > 0.9f) {
            // A hop over a snag: enough ground gained, come down here and walk on.
            d_.HoldJoystick(Vector2::zero);
            if (!d_.Step(1)) return Outcome::Ended;
            progressFrame = f;
            progressAt = pos;
            continue;
        }
        if (!airborne) hop = false;
        if (!airborne && hasLinkEnd && FlatDistance(pos, linkEnd) < 0.8f) hasLinkEnd = false;
        if (airborne && !corners.empty() && lastDir.magnitude() > 0.5f) {
            Vector3 fwd = Vector3::forward, right = Vector3::right;
            if (Camera* cam = Camera::main()) {
                fwd = Flat(cam->transform()->forward());
                right = Flat(cam->transform()->right());
                if (fwd.magnitude() > 1e-3f) fwd = fwd.normalized();
                if (right.magnitude() > 1e-3f) right = right.normalized();
            }
            // Across a link: on towards its far end (a bounce keeps pushing onto the ledge).
            Vector3 airDir = lastDir;
            if (hasLinkEnd && FlatDistance(pos, linkEnd) > 0.3f) airDir = Flat(linkEnd - pos).normalized();
            d_.HoldJoystick(Vector2(Vector3::Dot(airDir, right), Vector3::Dot(airDir, fwd)));
            if (!d_.Step(1)) return Outcome::Ended;
            progressFrame = f;
            progressAt = pos;
            continue;
        }
        // Out on a stretch with no mesh under the feet (a deck risen over a gap), a new plan
        // would start from whatever mesh lies below (the pit's floor): keep to the last one.
        NavMeshHit underfoot;
        const bool offMesh = !corners.empty() && !NavMesh::SamplePosition(pos, underfoot, 0.6f, NavMesh::AllAreas);
        if (offMesh) DropPassed(corners, pos);
        if ((f % 10 == 0 && !offMesh) || corners.empty()) {
            NavMeshPath path;
            corners.clear();
            if (NavMesh::CalculatePath(pos, target, NavMesh::AllAreas, path) &&
                path.status() != NavMeshPathStatus::PathInvalid && !path.corners().empty()) {
                corners = path.corners();
                partial = path.status() == NavMeshPathStatus::PathPartial;
            } else {
                corners = {pos, target};
                partial = false;
            }
        }
        size_t aimIndex = FirstUnreached(corners, pos);
        Vector3 aim = aimIndex < corners.size() ? corners[aimIndex] : target;
        // A link over floor (a doorway the mesh was baked shut across, a deck risen level):
        // walk straight through rather than back to where the link starts. Out on the stretch
        // the mesh is out of reach, so the path still starts back at the link's start.
        if (aimIndex + 1 < corners.size() && OnStretch(pos, corners[aimIndex], corners[aimIndex + 1])) {
            NavMeshHit hit;
            const Vector3 mid = (corners[aimIndex] + corners[aimIndex + 1]) * 0.5f;
            if (!NavMesh::SamplePosition(mid, hit, 0.5f, NavMesh::AllAreas) &&
                !IsLink(corners[aimIndex], corners[aimIndex + 1])) {
                ++aimIndex;
                aim = corners[aimIndex];
            }
        }
        // A link ahead: a gap to jump from its edge, a ladder or ledge to push on into, or a
        // stretch too wide for a jump (a vehicle or a pad goes there).
        bool linkJump = false;
        bool rode = false;  // this frame's input is done (a ride, a wait)
        for (size_t i = aimIndex; i < corners.size() && i <= aimIndex + 1; ++i) {
            if (i == 0) continue;
            // A swinging deck's rest place is baked into the mesh: its stretch looks like floor.
            const bool deckStretch =
                FlatDistance(corners[i - 1], corners[i]) > 6.0f && DeckOver(corners[i - 1], corners[i]);
            // A lifting deck on its way up has floor under it too early: it is a link until level.
            const bool lifting = FlatDistance(corners[i - 1], corners[i]) > 6.0f && LeverNear(corners[i - 1]);
            if (lifting ? FloorAcross(corners[i - 1], corners[i])
                        : !deckStretch && !IsLink(corners[i - 1], corners[i]))
                continue;
            const Vector3& from = corners[i - 1];
            const Vector3& to = corners[i];
            if (avoidHazards && FlatDistance(from, to) > 6.0f && FloorAcross(from, to)) {
                if (trace) Log::Info("[autoplay] floor across");
                continue;  // a deck risen level
            }
            if (avoidHazards && FlatDistance(from, to) > 6.0f && mp->isGround) {
                // Too wide to jump: a swinging deck may carry the run over, a lifting deck
                // comes up once its lever is pulled, else something else must (a vehicle, a pad).
                Transform* deck = DeckOver(from, to);
                if (!deck) {
                    if (GameObject* lever = LeverNear(from)) {
                        if (std::find(used_.begin(), used_.end(), lever) == used_.end()) {
                            d_.HoldJoystick(Vector2::zero);
                            return Outcome::Blocked;
                        }
                        if (FlatDistance(pos, from) > 1.0f) {
                            aim = from;  // back to the edge to wait there
                            break;
                        }
                        if (trace && leverWait % 30 == 0) {
                            RaycastHit hit;
                            const Vector3 m = (from + to) * 0.5f + Vector3(0, 1.0f, 0);
                            const bool h = Physics::Raycast(m, Vector3::down, hit, 2.0f, LayerMask::GetMask("Ground"));
                            Log::Info("[autoplay] waiting for the lifting deck " + FormatFixed(from.y, 2) + " " +
                                      (h ? FormatFixed(hit.point.y, 2) : std::string("none")));
                        }
                        // Pulled: wait at the edge for the deck; pull anew when it does not come.
                        d_.HoldJoystick(Vector2::zero);
                        if (++leverWait > static_cast<long>(12 / dt)) {
                            used_.erase(std::find(used_.begin(), used_.end(), lever));
                            return Outcome::Blocked;
                        }
                        if (!d_.Step(1)) return Outcome::Ended;
                        progressFrame = f;
                        progressAt = pos;
                        rode = true;
                        break;
                    }
                }
                if (!deck) {
                    d_.HoldJoystick(Vector2::zero);
                    return Outcome::Blocked;
                }
                if (FlatDistance(pos, from) < 3.0f) {
                    const Outcome o = RideDeck(from, to, deck);
                    if (o != Outcome::Reached) return o;
                    corners.clear();
                    progressFrame = f;
                    progressAt = pos;
                    rode = true;
                }
                break;
            }
            // Take off at the edge: the link starts a little before it, so jump once past the
            // link's start along the way across.
            const Vector3 across = Flat(to - from).normalized();
            const float along = Vector3::Dot(Flat(pos - from), across);
            if (to.y - from.y < 1.2f && along > 0.3f && FlatDistance(pos, from) < 1.2f && FlatDistance(pos, to) > 0.8f)
                linkJump = true;
            if (i == aimIndex + 1 && FlatDistance(pos, from) < 0.7f) aim = to;
            if (FlatDistance(pos, from) < 2.5f) {
                linkEnd = to;
                hasLinkEnd = true;
            }
            break;
        }
        if (rode) continue;
        if (mp->isButtonPushing || mp->isAttack || mp->isSit) {
            // An item's own motion (pushing a button, drinking, sitting): wait it out.
            if (!d_.Step(1)) return Outcome::Ended;
            progressFrame = f;
            progressAt = pos;
            continue;
        }
        if (partial && avoidHazards && FlatDistance(corners.back(), pos) < 0.6f &&
            FlatDistance(corners.back(), target) > 3.0f) {
            // The mesh ends here short of the goal: something else must carry the run on.
            d_.HoldJoystick(Vector2::zero);
            return Outcome::Blocked;
        }
        if (partial && FlatDistance(corners.back(), pos) < 0.6f) aim = target;
        if (avoidHazards && !linkJump) aim = AroundHazard(pos, aim);
        Vector3 dir = Flat(aim - pos);
        if (dir.magnitude() < 1e-3f) dir = lastDir;
        dir = dir.magnitude() > 1e-3f ? dir.normalized() : Vector3::forward;
        // Sidestep a dead zone ahead: try turning either way until the next metre is clear.
        if (avoidHazards && !linkJump && InDeadZone(pos + dir * 1.2f, 0.4f) && !InDeadZone(pos, 0.0f)) {
            for (float turn : {25.0f, -25.0f, 50.0f, -50.0f, 75.0f, -75.0f, 90.0f, -90.0f}) {
                const Vector3 d2 = Quaternion::Euler(0, turn, 0) * dir;
                if (!InDeadZone(pos + d2 * 1.2f, 0.4f)) {
                    dir = d2;
                    break;
                }
            }
        }
        lastDir = dir;
        if (avoidHazards && mp->isGround && WaitForSaw(pos, dir)) {
            if (trace && f % 15 == 0) Log::Info("[autoplay] waiting for the saw");
            d_.HoldJoystick(Vector2::zero);
            if (!d_.Step(1)) return Outcome::Ended;
            progressFrame = f;
            progressAt = pos;
            continue;
        }
        Vector2 stick = StickFor(dir);
        if (mp->isOnLadder) stick = Vector2(0, 1);  // climb: push on until the top
        d_.HoldJoystick(stick);

        // Jump when pushing gets nowhere, at the end of a partial path (a gap), or where the
        // way rises more than a step.
        const bool grounded = mp->isGround;
        bool jump = false;
        bool stuck = false;
        if (f - progressFrame > static_cast<long>(0.5 / dt)) {
            stalled = FlatDistance(pos, progressAt) < 0.25f ? stalled + (f - progressFrame) : 0;
            // Shut for good (a gate whose button is elsewhere): the caller looks for the button.
            if (stalled > static_cast<long>(5.0 / dt)) {
                d_.HoldJoystick(Vector2::zero);
                return Outcome::TimedOut;
            }
            if (FlatDistance(pos, progressAt) < 0.25f) {
                // Against an item (a door opening, a gate): give it time before hopping.
                if (NearItem(pos, 2.5f) && waited < static_cast<long>(3.0 / dt)) {
                    waited += f - progressFrame;
                } else {
                    jump = stuck = true;
                    waited = 0;
                }
            } else {
                waited = 0;
            }
            progressAt = pos;
            progressFrame = f;
        }

        if (aim.y - pos.y > 0.6f && aim.y - pos.y < 1.5f && FlatDistance(aim, pos) < 2.0f) jump = true;
        if (linkJump) jump = true;
        // Walking into a hazard on purpose still hops over snags, but takes no gap.
        if (!avoidHazards) jump = stuck;
        if (jump && grounded && !mp->isOnLadder && f - lastJump > static_cast<long>(0.6 / dt)) {
            lastJump = f;
            hop = stuck && !linkJump;
            hopFrom = pos;
            std::string error;
            if (FindObject("GamePlayPanel/Jump")) d_.TapObject("GamePlayPanel/Jump", 2 * dt, error);
            continue;
        }
        if (!d_.Step(1)) return Outcome::Ended;
    }
    d_.HoldJoystick(Vector2::zero);
    return Outcome::TimedOut;
}

Autoplay::Outcome Autoplay::RideDeck(const Vector3& from, const Vector3& to, Transform* deck) {
    const double dt = d_.frameTime();
    const Vector3 across = Flat(to - from).normalized();
    auto alongOf = [&](const Vector3& p) { return Vector3::Dot(Flat(p - from), across); };
    const float toAlong = alongOf(to);
    // The deck sweeps a little over each edge: wait clear of it.
    const Vector3 waitAt = from - across * 1.3f;
    enum class Phase { Approach, Wait, Board, Ride, Leave } phase = Phase::Approach;
    float lastDeck = alongOf(deck->position());
    long jumpedAt = -1000;
    Log::Info("[autoplay] waiting for the deck");
    for (long f = 0; f < static_cast<long>(45 / dt); ++f) {
        if (d_.finished()) return Outcome::Ended;
        MovementPlayer* mp = Player();
        if (!mp) return Outcome::NoPlayer;
        if (mp->IsPlayerDie()) {
            d_.HoldJoystick(Vector2::zero);
            return Outcome::Died;
        }
        if (ControllerGame::State() != GameState::Playing || Application::isSuspended() ||
            Shown("RevivePanel") || Shown("LosePanel")) {
            d_.HoldJoystick(Vector2::zero);
            if (Shown("RevivePanel") || Shown("LosePanel")) return Outcome::Interrupted;
            if (!d_.Step(1)) return Outcome::Ended;
            continue;
        }
        const Vector3 pos = mp->transform()->position();
        const Vector3 deckAt = deck->position();
        const float deckAlong = alongOf(deckAt);
        const float deckVel = static_cast<float>((deckAlong - lastDeck) / dt);
        lastDeck = deckAlong;
        const float me = alongOf(pos);
        const bool onDeck = FlatDistance(pos, deckAt) < 1.5f && pos.y > deckAt.y;
        Vector3 dir = Vector3::zero;
        bool jump = false;
        switch (phase) {
            case Phase::Approach:
                dir = Flat(waitAt - pos);
                if (dir.magnitude() < 0.25f) phase = Phase::Wait;
                break;
            case Phase::Wait:
                if (FlatDistance(pos, waitAt) > 0.5f) dir = Flat(waitAt - pos);
                // The deck is nearly at this edge: on board while it lingers there.
                if (deckAlong < 1.9f && (deckVel < 0 || deckAlong < 1.2f)) {
                    phase = Phase::Board;
                    jump = true;
                }
                break;
            case Phase::Board:
                dir = Flat(deckAt - pos);
                if (onDeck && mp->isGround && FlatDistance(pos, deckAt) < 0.8f) {
                    phase = Phase::Ride;
                    Log::Info("[autoplay] riding the deck");
                }
                break;
            case Phase::Ride:
                // Stand still: the deck carries its rider. Keep near its middle.
                if (FlatDistance(pos, deckAt) > 0.7f) dir = Flat(deckAt - pos);
                if (deckAlong > toAlong - 2.0f && (deckVel > 0 || deckAlong > toAlong - 1.4f)) phase = Phase::Leave;
                if (!onDeck && mp->isGround && me < 0.5f) phase = Phase::Wait;  // slipped back: try again
                break;
            case Phase::Leave:
                dir = Flat(to + across * 1.5f - pos);
                if (mp->isGround && me > toAlong + 0.5f) {
                    d_.HoldJoystick(Vector2::zero);
                    Log::Info("[autoplay] off the deck");
                    return Outcome::Reached;
                }
                break;
        }
        if (dir.magnitude() > 1e-3f) dir = dir.normalized();
        d_.HoldJoystick(StickFor(dir));
        if (jump && mp->isGround && f - jumpedAt > static_cast<long>(0.6 / dt)) {
            jumpedAt = f;
            std::string error;
            if (FindObject("GamePlayPanel/Jump")) d_.TapObject("GamePlayPanel/Jump", 2 * dt, error);
            continue;
        }
        if (!d_.Step(1)) return Outcome::Ended;
    }
    d_.HoldJoystick(Vector2::zero);
    return Outcome::TimedOut;
}

bool Autoplay::ClimbOut(const Vector3& target) {
    MovementPlayer* mp = Player();
    if (!mp) return false;
    // In a pit: over a dead zone's floor and below its top (revived where the fall ended).
    auto inPit = [](const Vector3& p) {
        for (BoxDeadZone* z : Kept<BoxDeadZone>().Active())
            if (auto* box = z->GetComponent<Collider>(); box && box->enabled()) {
                const Bounds b = box->bounds();
                if (std::fabs(p.x - b.center.x) < b.extents.x && std::fabs(p.z - b.center.z) < b.extents.z &&
                    p.y < b.center.y + b.extents.y - 0.1f)
                    return true;
            }
        return false;
    };
    if (!inPit(mp->transform()->position())) return false;
    // Jump at the pit's wall on the way to the target until back up on the course.
    Log::Info("[autoplay] climbing out");
    const double dt = d_.frameTime();
    for (long f = 0; f < static_cast<long>(5.0 / dt); ++f) {
        mp = Player();
        if (d_.finished() || !mp || mp->IsPlayerDie() || ControllerGame::State() != GameState::Playing) break;
        const Vector3 pos = mp->transform()->position();
        if (mp->isGround && !inPit(pos)) {
            d_.HoldJoystick(Vector2::zero);
            return true;
        }
        Vector3 dir = Flat(target - pos);
        d_.HoldJoystick(StickFor(dir.magnitude() > 1e-3f ? dir.normalized() : Vector3::forward));
        if (mp->isGround && FindObject("GamePlayPanel/Jump")) {
            std::string error;
            d_.TapObject("GamePlayPanel/Jump", 2 * dt, error);
            continue;
        }
        if (!d_.Step(1)) break;
    }
    d_.HoldJoystick(Vector2::zero);
    // A death on the way is the main loop's to answer.
    return Player() && Player()->IsPlayerDie();
}

bool Autoplay::TakeWayOn(int checkpoint) {
    MovementPlayer* mp = Player();
    if (!mp) return false;
    const Vector3 from = mp->transform()->position();
    GameObject* best = nullptr;
    float bestD = 1e30f;
    for (const auto& go : Runtime::Current().allObjects()) {
        if (!go || go->isTemplate() || !go->activeInHierarchy()) continue;
        bool candidate = false;
        if (auto* t = go->GetComponent<BoxTeleport>())
            candidate = t->typeTeleport == TypeTeleport::NewChapter || t->typeTeleport == TypeTeleport::Teleport;
        for (const char* type : {"ItemCar", "ItemHelicopter", "ItemButtonPushing", "ItemBoatSteeringWheel",
                                 "ItemSwitchChain", "ItemDropTower", "ItemTNT", "ItemRock", "ItemBazooka"})
            if (FindComponentByType(go.get(), type)) candidate = true;
        // A light door opens once every one of its buttons is pressed.
        if (auto* light = go->GetComponent<ItemButtonDoorLight>(); light && !light->isPressed) candidate = true;
        if (!candidate || std::find(used_.begin(), used_.end(), go.get()) != used_.end()) continue;
        const Vector3 at = TargetOf(go.get());
        if (!HasPath(from, at)) continue;
        const float dd = FlatDistance(from, at) + std::fabs(from.y - at.y);
        if (dd < bestD) best = go.get(), bestD = dd;
    }
    if (!best) return false;
    Log::Info("[autoplay] towards checkpoint " + std::to_string(checkpoint) + " by way of " + PathOf(best));
    const Outcome o = Steer(TargetOf(best), 0.5f, 40, false);
    if (o == Outcome::Blocked) d_.Step(1);  // never spin without time passing
    // Taken once it was reached or it took over (a popup, a ride); a death on the way leaves it.
    if (o == Outcome::Reached || o == Outcome::Interrupted || ControllerGame::State() != GameState::Playing)
        used_.push_back(best);
    // Rides and pads take over for a while (the game pauses during a ride).
    for (int i = 0; i < 600 && ControllerGame::State() != GameState::Playing && !d_.finished(); ++i) {
        if (AnswerPopups()) continue;
        d_.Step(1);
    }
    return o != Outcome::Ended;
}

Json Autoplay::Path(const Json& c) {
    auto point = [](const Json& p, Vector3& out) {
        if (!p.is_array() || p.size() != 3) return false;
        out = Vector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        return true;
    };
    Vector3 from, to;
    if (c.contains("from")) {
        if (!point(c["from"], from)) return {{"ok", false}, {"error", "from is [x, y, z]"}};
    } else if (MovementPlayer* mp = Player()) {
        from = mp->transform()->position();
    } else {
        return {{"ok", false}, {"error", "no player; give \"from\""}};
    }
    if (!point(c.value("to", Json()), to)) return {{"ok", false}, {"error", "to is [x, y, z]"}};
    NavMeshPath path;
    const bool found = NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path);
    Json corners = Json::array(), links = Json::array();
    for (size_t i = 0; i < path.corners().size(); ++i) {
        const Vector3& p = path.corners()[i];
        corners.push_back(Json::array({p.x, p.y, p.z}));
        if (i > 0 && IsLink(path.corners()[i - 1], p)) links.push_back(i);
    }
    const char* status = path.status() == NavMeshPathStatus::PathComplete  ? "complete"
                         : path.status() == NavMeshPathStatus::PathPartial ? "partial"
                                                                           : "invalid";
    return {{"ok", found}, {"status", status}, {"corners", corners}, {"links", links}};
}

Json Autoplay::Goto(const Json& c) {
    Vector3 target;
    float within = 1.2f;
    // A trigger volume is reached inside it, not at arm's length.
    auto aimAt = [&](GameObject* go) {
        for (const auto& comp : go->components())
            if (auto* col = dynamic_cast<Collider*>(comp.get()); col && col->enabled() && col->isTrigger()) within = 0.4f;
        return TargetOf(go);
    };
    if (c.contains("position")) {
        const Json& p = c["position"];
        if (!p.is_array() || p.size() != 3) return {{"ok", false}, {"error", "position is [x, y, z]"}};
        target = Vector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    } else if (c.contains("component")) {
        // The nearest live object with that component (and those field values).
        const std::string type = c["component"].get<std::string>();
        const Json where = c.value("where", Json::object());
        MovementPlayer* mp = Player();
        const Vector3 from = mp ? mp->transform()->position() : Vector3::zero;
        GameObject* best = nullptr;
        float bestD = 1e30f;
        for (const auto& go : Runtime::Current().allObjects()) {
            if (!go || go->isTemplate() || !go->activeInHierarchy()) continue;
            Component* comp = FindComponentByType(go.get(), type);
            if (!comp) continue;
            bool match = true;
            for (auto it = where.begin(); it != where.end() && match; ++it) {
                const FieldInfo* f = comp->type().FindField(it.key());
                match = f && f->write(comp) == it.value();
            }
            const float dd = (go->transform()->position() - from).magnitude();
            if (match && dd < bestD) best = go.get(), bestD = dd;
        }
        if (!best) return {{"ok", false}, {"error", "no live " + type + " that matches"}};
        target = aimAt(best);
    } else {
        const std::string path = c.value("path", "");
        GameObject* go = FindObject(path);
        if (!go) return {{"ok", false}, {"error", "no object at '" + path + "'"}};
        target = aimAt(go);
    }
    const double start = Time::timeAsDouble();
    const Outcome o = Steer(target, c.value("within", within), c.value("timeout", 60.0), c.value("stop_on_popup", false),
                            !c.value("die", false));
    MovementPlayer* mp = Player();
    Json answer{{"seconds", Time::timeAsDouble() - start}};
    if (mp) {
        const Vector3 p = mp->transform()->position();
        answer["position"] = Json::array({p.x, p.y, p.z});
    }
    switch (o) {
        case Outcome::Reached:
            answer["ok"] = !c.value("die", false);
            if (c.value("die", false)) answer["error"] = "got there alive";
            break;
        case Outcome::TimedOut: answer["ok"] = false, answer["error"] = "did not get there in time"; break;
        case Outcome::Ended: answer["ok"] = false, answer["error"] = "the game ended"; break;
        case Outcome::Died:
            // A walk into a hazard on purpose ends well with the death.
            answer["ok"] = c.value("die", false);
            if (!c.value("die", false)) answer["error"] = "the player died";
            answer["died"] = true;
            break;
        case Outcome::Interrupted:
            // Asked to stop at a popup: the walk got somewhere that opened one.
            answer["ok"] = c.value("stop_on_popup", false);
            if (!c.value("stop_on_popup", false)) answer["error"] = "a popup opened";
            answer["stopped"] = "popup";
            break;
        case Outcome::NoPlayer: answer["ok"] = false, answer["error"] = "no player"; break;
        case Outcome::Blocked: answer["ok"] = false, answer["error"] = "the way is shut (too wide to jump)"; break;
    }
    return answer;
}

Autoplay::Report Autoplay::PlayMode(int mode, double timeout) {
    Report r;
    const auto wallStart = std::chrono::steady_clock::now();
    double simStart = Time::timeAsDouble();
    auto finish = [&](const std::string& failure) {
        r.failure = failure;
        r.simulatedSeconds = Time::timeAsDouble() - simStart;
        r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        return r;
    };
    Runtime& rt = Runtime::Current();
    Json answer;
    // From the menu, unless a run of the mode is already going.
    if (!ControllerMap::Current() || !Player()) {
        answer = d_.Handle({{"cmd", "wait_until"}, {"cond", {{"panel", "MenuPanel"}}}, {"timeout", 60}});
        if (!answer.value("ok", false)) return finish("the menu did not open: " + answer.dump());
        d_.StepSeconds(0.5);
        std::string button;
        for (const auto& go : rt.allObjects())
            if (go && !go->isTemplate() && go->activeInHierarchy())
                if (auto* card = go->GetComponent<ChooseMode>(); card && card->idMode == mode && card->btnChoose)
                    button = PathOf(card->btnChoose->gameObject());
        if (button.empty()) return finish("the menu has no card for mode " + std::to_string(mode));
        std::string error;
        if (!d_.TapObject(button, 0.05, error)) return finish("cannot press the mode card: " + error);
        answer = d_.Handle({{"cmd", "wait_until"},
                            {"cond", {{"all", {{{"panel", "GamePlayPanel"}}, {{"call", "ControllerGame.State"}, {"value", "Playing"}}}}}},
                            {"timeout", 60}});
        if (!answer.value("ok", false)) return finish("the mode did not start: " + answer.dump());

    }
    simStart = Time::timeAsDouble();
    ControllerMap* map = ControllerMap::Current();
    r.checkpoints = map ? map->TotalCheckPoint() : 0;
    int stuckOn = -1, attempts = 0;
    while (Time::timeAsDouble() - simStart < timeout) {
        if (d_.finished()) return finish("the game ended");
        if (Shown("WinPanel")) {
            r.won = true;
            break;
        }
        if (AnswerPopups()) continue;
        map = ControllerMap::Current();
        MovementPlayer* mp = Player();
        if (!map || !mp || ControllerGame::State() != GameState::Playing || mp->IsPlayerDie()) {
            d_.Step(1);
            continue;
        }
        const int reached = ControllerMap::CurrentCheckPoint();
        r.checkpointsReached = std::max(r.checkpointsReached, reached + 1);
        Vector3 target;
        const int next = reached + 1;
        if (next < map->TotalCheckPoint() && map->ArrCheckPoint[next]) {
            target = TargetOf(map->ArrCheckPoint[next]->gameObject());
        } else {
            // The end pad: an end-game teleport box.
            BoxTeleport* end = nullptr;
            for (const auto& go : rt.allObjects())
                if (go && !go->isTemplate() && go->activeInHierarchy())
                    if (auto* t = go->GetComponent<BoxTeleport>(); t && t->typeTeleport == TypeTeleport::EndGame) end = t;
            if (!end) {
                // The end is a ride (a helicopter) or behind a mechanism.
                if (!TakeWayOn(next)) return finish("no checkpoint after " + std::to_string(reached) + " and no end pad");
                continue;
            }
            target = TargetOf(end->gameObject());
        }
        if (!HasPath(mp->transform()->position(), target) && TakeWayOn(next)) continue;
        // A boss in the way with a launcher lying near: take it and fight first.
        const std::optional<Outcome> fight = FightBoss();
        const Outcome o = fight ? *fight : Steer(target, 0.4f, 45, true);
        if (o == Outcome::Ended) return finish("the game ended");
        if (o == Outcome::Died) {
            ++r.deaths;
            // The death plays out (1.5 s) before its popup.
            for (int i = 0; i < 240 && Player() && Player()->IsPlayerDie() && !Shown("RevivePanel") && !Shown("LosePanel"); ++i)
                d_.Step(1);
            continue;
        }
        if (o == Outcome::Blocked) {
            d_.Step(1);  // never spin without time passing
            if (ClimbOut(target)) continue;
            if (!TakeWayOn(next)) return finish("no way on towards checkpoint " + std::to_string(next));
            continue;
        }
        if (o == Outcome::TimedOut) {
            if (stuckOn == next && ++attempts >= 3) {
                const Vector3 p = Player() ? Player()->transform()->position() : Vector3::zero;
                return finish("stuck on the way to checkpoint " + std::to_string(next) + " at (" +
                              std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")");
            }
            if (stuckOn != next) stuckOn = next, attempts = 1;
            // The way may be shut: walk into the nearest mechanism's button, then try again.
            ItemButtonPushing* best = nullptr;
            float bestD = 1e9f;
            for (const auto& go : rt.allObjects())
                if (go && !go->isTemplate() && go->activeInHierarchy())
                    if (auto* b = go->GetComponent<ItemButtonPushing>(); b && b->boxCollider && b->boxCollider->enabled()) {
                        const float dd = FlatDistance(b->transform()->position(), Player()->transform()->position());
                        if (dd < bestD && dd < 15.0f) best = b, bestD = dd;
                    }
            if (best) Steer(best->transform()->position(), 0.6f, 20, true);
        }
    }
    r.checkpointsReached = std::max(r.checkpointsReached, ControllerMap::CurrentCheckPoint() + 1);
    if (!r.won) return finish("no win screen after " + std::to_string(timeout) + " s");
    return finish("");
}

}  // namespace vorn
