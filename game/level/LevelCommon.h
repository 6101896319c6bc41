// Small helpers the level objects share: who the player is, and how a renderer is coloured.
#pragma once

#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"

namespace vorn {

class MovementPlayer;
class ControllerPlayer;

namespace level {

inline const Color kGreen(0, 1, 0, 1);
inline const Color kRed(1, 0, 0, 1);

// The collider belongs to the player (tagged "Player").
bool IsPlayer(const Collider* other);
// The player's movement component: the one on the collider's object or above, else the
// registered player.
MovementPlayer* PlayerOf(const Collider* other);
MovementPlayer* Movement();
ControllerPlayer* Controller();
bool IsPlayerDie();
// Colours the renderer's own material and its emission.
void ColorRenderer(Renderer* r, const Color& c);
// The player's position, or the origin without a player.
Vector3 PlayerPosition();

}  // namespace level
}  // namespace vorn
