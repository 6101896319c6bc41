// Autoplay's boss fights: take the launcher lying near a boss, then stay alive while it fires.
#include <cmath>
#include <optional>

#include "app/driver/Autoplay.h"
#include "app/driver/AutoplaySteer.h"
#include "app/driver/Driver.h"
#include "app/driver/ObjectPath.h"
#include "engine/core/Core.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "framework/ui/UIManager.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/BoxEnemyChase.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/level/ItemBazooka.h"
#include "game/player/MovementPlayer.h"

namespace vorn {
namespace {

using autoplaysteer::Flat;
using autoplaysteer::FlatDistance;
using autoplaysteer::Player;
using autoplaysteer::Shown;
using autoplaysteer::StickFor;

// A complete walk on the mesh from a to b, and its length.
std::optional<float> WalkLength(const Vector3& a, const Vector3& b) {
    // CalculatePath can return true for a path that stops short of b, so the status is checked
    // too. Callers take a returned length as proof that b can be walked to.
    NavMeshPath path;
    if (!NavMesh::CalculatePath(a, b, NavMesh::AllAreas, path) || path.status() != NavMeshPathStatus::PathComplete)
        return std::nullopt;
    float length = 0;
    // Sums the legs between neighbouring corners: (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7. A path
    // with fewer than two corners has length 0.
    for (size_t i = 1; i < path.corners().size(); ++i) length += (path.corners()[i] - path.corners()[i - 1]).magnitude();
    return length;
}

// The way along the mesh towards goal from pos: the first corner not yet reached.
Vector3 WayTowards(const Vector3& pos, const Vector3& goal) {
    NavMeshPath path;
    // Unlike WalkLength, this accepts a partial path, since getting nearer is still useful. Corner
    // 0 is the start itself. Corners within 0.35 m count as reached, or the direction would swing
    // about as the player stands on one.
    if (NavMesh::CalculatePath(pos, goal, NavMesh::AllAreas, path) && path.status() != NavMeshPathStatus::PathInvalid)
        for (size_t i = 1; i < path.corners().size(); ++i)
            if (FlatDistance(path.corners()[i], pos) > 0.35f) return Flat(path.corners()[i] - pos);
    // With no path, or with every corner already close, head straight for the goal. The result is
    // not normalised; the caller does that.
    return Flat(goal - pos);
}

// The chase area of a chasing boss: where it may hunt the player.
std::optional<Bounds> ChaseAreaOf(const AIEnemy* boss) {
    for (const auto& go : Runtime::Current().allObjects()) {
        if (!go || go->isTemplate() || !go->activeInHierarchy()) continue;
        auto* area = go->GetComponent<BoxEnemyChase>();
        // A level may hold several chase areas, so the match is on the boss each one points to.
        if (!area || area->enemyAI.get() != boss) continue;
        if (auto* box = go->GetComponent<Collider>(); box && box->enabled()) return box->bounds();
    }
    // FightChasingBoss answers Blocked to an empty result, because without the area it cannot tell
    // where to stand.
    return std::nullopt;
}

// Looks at x and z and ignores height. Extents are half sizes: with the centre at 0, a half width
// of 5 and a margin of 1, x = 5.9 is inside and x = 6 is outside.
bool Inside(const Bounds& b, const Vector3& p, float margin) {
    return std::fabs(p.x - b.center.x) < b.extents.x + margin && std::fabs(p.z - b.center.z) < b.extents.z + margin;
}

// The nearest walkable spot just outside the area (the player's own spot when it is outside).
std::optional<Vector3> OutsideOf(const Bounds& area, const Vector3& from, float margin) {
    if (!Inside(area, from, margin)) return from;
    std::optional<Vector3> best;
    float bestLength = 1e30f;
    // Each candidate moves one coordinate straight out through one side. The extra 0.5 puts it
    // beyond the line Inside tests: with a half width of 5 and a margin of 1 it lies at 6.5
    // against a limit of 6, leaving room for the snap to the mesh.
    const Vector3 c = area.center, e = area.extents + Vector3(margin + 0.5f, 0, margin + 0.5f);
    for (const Vector3& p : {Vector3(c.x - e.x, from.y, from.z), Vector3(c.x + e.x, from.y, from.z),
                             Vector3(from.x, from.y, c.z - e.z), Vector3(from.x, from.y, c.z + e.z)}) {
        NavMeshHit hit;
        // Snapping to the mesh can shift a point by up to 2 m, even back into the area, so the
        // snapped point is tested again.
        if (!NavMesh::SamplePosition(p, hit, 2.0f, NavMesh::AllAreas) || Inside(area, hit.position, margin)) continue;
        const std::optional<float> length = WalkLength(from, hit.position);
        // Ranks by walking distance, not straight distance, so a side that is close but cut off
        // drops out.
        if (length && *length < bestLength) best = hit.position, bestLength = *length;
    }
    return best;
}

}  // namespace

// An empty result means there is no fight to take up here and the caller can carry on. Otherwise
// the outcome is that of the walk to the launcher, the wait for the pickup or the fight itself.
std::optional<Autoplay::Outcome> Autoplay::FightBoss() {
    MovementPlayer* mp = Player();
    if (!mp) return std::nullopt;
    const Vector3 from = mp->transform()->position();
    // A launcher lying near, for a boss still standing.
    ItemBazooka* pick = nullptr;
    float bestD = 1e30f;
    for (const auto& go : Runtime::Current().allObjects()) {
        if (!go || go->isTemplate() || !go->activeInHierarchy()) continue;
        auto* b = go->GetComponent<ItemBazooka>();
        if (!b || !b->bazookaPickUp) continue;
        // A launcher can serve either kind of boss. One linked to neither, or to a boss already
        // down, is passed over.
        const bool alive = (b->attackSpot && !b->attackSpot->isDeath) || (b->aiEnemy && !b->aiEnemy->IsMonsterDie());
        if (!alive) continue;
        const Vector3 at = b->transform()->position();
        const float dd = FlatDistance(at, from);
        // Within 22 m on the flat and 3 m in height, so one on another storey is left alone. The
        // nearest wins, and the first found wins a tie.
        if (dd > 22.0f || std::fabs(at.y - from.y) > 3.0f || dd >= bestD) continue;
        pick = b, bestD = dd;
    }
    if (!pick) return std::nullopt;
    // The pickup is read from the launcher's collider being switched off. A launcher without a
    // collider never counts as carried and ends in TimedOut below.
    auto carried = [&] { return pick->boxCollider && !pick->boxCollider->enabled(); };
    if (!carried()) {
        Log::Info("[autoplay] taking the launcher " + PathOf(pick->gameObject()));
        Vector3 at = pick->transform()->position();
        // Aims at the middle of the collider in x and z, because that is what the player must
        // touch and the object's own origin may lie off to one side.
        if (pick->boxCollider) at = Vector3(pick->boxCollider->bounds().center.x, at.y, pick->boxCollider->bounds().center.z);
        const Outcome o = Steer(at, 0.5f, 25, false);
        if (o != Outcome::Reached) return o;
        // Arriving within 0.5 m may come a little before the pickup is registered, so it gets up
        // to 30 frames.
        for (int i = 0; i < 30 && !carried(); ++i) d_.Step(1);
        if (!carried()) return Outcome::TimedOut;
    }
    if (EnemyAttackSpot* spot = pick->attackSpot.get()) return FightSpotBoss(pick, spot, from);
    if (AIEnemy* chaser = pick->aiEnemy.get()) return FightChasingBoss(chaser, from);
    return std::nullopt;
}

// Both fight loops ask this every frame before they look at the boss. An empty result means fight
// on.
std::optional<Autoplay::Outcome> Autoplay::BossFightInterrupted() {
    bool answered = false;
    for (const char* panel : {"CheckPointPanel", "ShieldPanel", "JetpackPanel", "RatePanel", "TakeMePanel"})
        if (Shown(panel)) answered = AnswerPopups();
    // After an answer the end panels and the player are looked at on the next call, not in the
    // same frame.
    if (answered) return std::nullopt;
    // These panels are left open for the caller to deal with; here the stick is just let go so the
    // player does not walk on.
    if (Shown("WinPanel") || Shown("RevivePanel") || Shown("LosePanel") || Shown("NewChapterPanel")) {
        d_.HoldJoystick(Vector2::zero);
        return Outcome::Interrupted;
    }
    MovementPlayer* mp = Player();
    if (!mp) return Outcome::NoPlayer;
    if (mp->IsPlayerDie()) {
        d_.HoldJoystick(Vector2::zero);
        return Outcome::Died;
    }
    return std::nullopt;
}

Autoplay::Outcome Autoplay::FightSpotBoss(ItemBazooka* pick, EnemyAttackSpot* spot, const Vector3& from) {
    // Read once before the loop, so the jog keeps a fixed centre: the launcher's x and z at the
    // height where the player stood when the fight was found.
    const Vector3 home = Flat(pick->transform()->position()) + Vector3(0, from.y, 0);
    Log::Info("[autoplay] fighting the boss");
    const double dt = d_.frameTime();
    float side = 1;
    // A limit of 150 simulated seconds, which is 7500 frames at 0.02 s each. Frames spent waiting
    // in a pause count too.
    for (long f = 0; f < static_cast<long>(150 / dt); ++f) {
        if (d_.finished()) return Outcome::Ended;
        if (const std::optional<Outcome> o = BossFightInterrupted()) return *o;
        if (spot->isDeath) {
            d_.HoldJoystick(Vector2::zero);
            Log::Info("[autoplay] the boss is down");
            return Outcome::Reached;
        }
        MovementPlayer* mp = Player();
        if (!mp || ControllerGame::State() != GameState::Playing || Application::isSuspended()) {
            d_.HoldJoystick(Vector2::zero);
            if (!d_.Step(1)) return Outcome::Ended;
            continue;
        }
        const Vector3 pos = mp->transform()->position();
        Vector3 toBoss = Flat(spot->transform()->position() - home);
        // If the boss stands right over home there is no direction to normalise, so forward stands
        // in.
        toBoss = toBoss.magnitude() > 1e-3f ? toBoss.normalized() : Vector3::forward;
        // A quarter turn in the ground plane: a boss along (0,0,1) gives (1,0,0).
        const Vector3 perp(toBoss.z, 0, -toBoss.x);
        // Jog from side to side across the boss's line of fire.
        const Vector3 goal = home + perp * (2.5f * side);
        if (FlatDistance(pos, goal) < 0.5f) side = -side;
        Vector3 dir = Flat(goal - pos);
        // A laser in flight towards the player: step off its line.
        if (spot->laser && spot->laser->gameObject()->activeInHierarchy()) {
            const Vector3 d = Flat(spot->directionLaser);
            const Vector3 rel = Flat(pos - spot->laser->position());
            // A positive dot product means the player is still ahead of the laser. One that has
            // gone past, or has no clear direction, leaves the jog as it is.
            if (d.magnitude() > 0.5f && Vector3::Dot(rel, d.normalized()) > 0) {
                const Vector3 n = d.normalized();
                // The part of the offset that lies across the laser's path. With n = (0,0,1) and
                // rel = (1,0,6) it is (1,0,0): 1 m is under 1.8, so the player steps further along
                // +x.
                const Vector3 lat = rel - n * Vector3::Dot(rel, n);
                if (lat.magnitude() < 1.8f) {
                    // Almost exactly on the line the offset gives no usable direction, so the step
                    // goes square to the laser on the current jogging side.
                    Vector3 away = lat.magnitude() > 0.05f ? lat.normalized() : Vector3(n.z, 0, -n.x) * side;
                    // Not into a wall: the side towards home when far from it.
                    if (FlatDistance(pos, home) > 4.0f && Vector3::Dot(away, Flat(home - pos)) < 0) away = away * -1.0f;
                    dir = away;
                }
            }
        }
        if (dir.magnitude() > 1e-3f) dir = dir.normalized();
        d_.HoldJoystick(StickFor(dir));
        if (!d_.Step(1)) return Outcome::Ended;
    }
    d_.HoldJoystick(Vector2::zero);
    return Outcome::TimedOut;
}

Autoplay::Outcome Autoplay::FightChasingBoss(AIEnemy* boss, const Vector3& cameFrom) {
    // The boss hunts only while the player is inside its area, and the launcher goes on firing
    // once the boss bar is up: step back out of the area and keep clear of the boss's rounds.
    const std::optional<Bounds> area = ChaseAreaOf(boss);
    MovementPlayer* mp = Player();
    if (!area || !mp) return Outcome::Blocked;
    constexpr float kMargin = 1.0f;  // the player's capsule well clear of the area's volume
    // The place the player came from is tried first. If it cannot be walked to from here, the
    // search starts again from where the player stands now.
    std::optional<Vector3> wait = OutsideOf(*area, cameFrom, kMargin);
    if (!wait || !WalkLength(mp->transform()->position(), *wait))
        wait = OutsideOf(*area, mp->transform()->position(), kMargin);
    if (!wait) return Outcome::Blocked;
    // Further out along the same side, for when the boss's rounds come near the edge.
    Vector3 outward = Flat(*wait - area->center);
    // Compares the offsets as shares of the half sizes to find which side the spot lies beyond.
    // With half sizes 10 and 4 and an offset of (6,0,5), 0.6 is less than 1.25, so outward is
    // (0,0,1).
    outward = std::fabs(outward.x) / area->extents.x > std::fabs(outward.z) / area->extents.z
                  ? Vector3(outward.x > 0 ? 1.0f : -1.0f, 0, 0)
                  : Vector3(0, 0, outward.z > 0 ? 1.0f : -1.0f);
    Vector3 further = *wait;
    NavMeshHit hit;
    // Without mesh near the point 4 m out, or a full walk to it, further stays equal to wait and
    // the player holds one spot.
    if (NavMesh::SamplePosition(*wait + outward * 4.0f, hit, 1.5f, NavMesh::AllAreas) && WalkLength(*wait, hit.position))
        further = hit.position;
    Log::Info("[autoplay] fighting the chasing boss from outside its area");
    const double dt = d_.frameTime();
    for (long f = 0; f < static_cast<long>(150 / dt); ++f) {
        if (d_.finished()) return Outcome::Ended;
        if (const std::optional<Outcome> o = BossFightInterrupted()) return *o;
        if (boss->IsMonsterDie()) {
            d_.HoldJoystick(Vector2::zero);
            Log::Info("[autoplay] the boss is down");
            return Outcome::Reached;
        }
        mp = Player();
        if (!mp || ControllerGame::State() != GameState::Playing || Application::isSuspended()) {
            d_.HoldJoystick(Vector2::zero);
            if (!d_.Step(1)) return Outcome::Ended;
            continue;
        }
        const Vector3 pos = mp->transform()->position();
        const float bossNear = FlatDistance(pos, boss->transform()->position());
        // Chosen anew each frame, so the player returns to the nearer spot once the boss is 9 m
        // away or more.
        const Vector3 goal = bossNear < 9.0f ? further : *wait;
        // Within 0.4 m the direction is zero, which makes HoldJoystick lift the finger, so the
        // player stands still instead of circling the spot.
        Vector3 dir = FlatDistance(pos, goal) > 0.4f ? WayTowards(pos, goal) : Vector3::zero;
        if (dir.magnitude() > 1e-3f) dir = dir.normalized();
        d_.HoldJoystick(StickFor(dir));
        if (!d_.Step(1)) return Outcome::Ended;
    }
    d_.HoldJoystick(Vector2::zero);
    return Outcome::TimedOut;
}

}  // namespace vorn
