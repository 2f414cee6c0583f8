// The route finder: units walk the straight 8-way line toward their
// destination and go round whatever blocks it, keeping the obstacle on one
// side. The route-step command of the unit program builds routes with it;
// every cost comes from the unit logic's tile cost for g_scriptUnit.
#pragma once

#include "world/tile.h"

#include <cstdint>

// Directions 0..7 clockwise from north; odd ones are diagonals.
constexpr uint8_t ROUTE_END = 0xFF;        // ends a list
constexpr uint8_t ROUTE_REMOVED = 0xFE;    // an entry smoothing took out

constexpr uint16_t ROUTE_MAIN_STEPS = 39;
constexpr uint16_t ROUTE_OBSTACLE_STEPS = 100;
// Room for the end marker and the second one smoothing puts at `length`.
constexpr uint16_t ROUTE_MAIN_BUFFER = ROUTE_MAIN_STEPS + 2;
constexpr uint16_t ROUTE_OBSTACLE_BUFFER = ROUTE_OBSTACLE_STEPS + 2;

// The work record of one direction list.
struct RoutePath {
    PackedTile start;
    uint16_t cost;      // sum of the tile costs along the list
    uint16_t length;    // entries; whether the end marker counts depends on who filled it
    uint8_t *steps;
};

// The packed tile one step from tile in direction dir, or 0xFFFF when that
// step leaves the map (or tile is none).
PackedTile Route_Neighbour(PackedTile tile, uint8_t dir);

// The cost of stepping onto the tile in the direction for g_scriptUnit; 256
// (blocked) for no tile and for a structure the unit may enter but is not
// expected at. 255 or less is passable.
int16_t Route_TileCost(PackedTile tile, uint8_t dir);

// Simplifies path.steps in place (up to the end marker it puts at
// `length`), then recomputes `cost` and `length` (end marker counted).
void Route_Smooth(RoutePath *path);

// Follows the obstacle from path.start to the target, sense +1 clockwise or
// -1 counter-clockwise, the first direction tried being one turn from
// startDir. On success the smoothed list is in path.steps (room for
// ROUTE_OBSTACLE_BUFFER) and `length` counts its directions only.
bool Route_FollowObstacle(PackedTile target, RoutePath *path, int8_t sense, uint8_t startDir);

// Builds the main list from path.start toward dest into path.steps (room for
// ROUTE_MAIN_BUFFER), smoothed; `length` counts the end marker. A list
// whose first entry is the end marker is no route.
void Route_Build(PackedTile dest, RoutePath *path);
