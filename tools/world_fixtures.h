// A small world for the structure tests: empty pools, the six houses, a map
// of plain rock with the structure tile groups, the player's house 0 and
// the rules at their defaults. The game clock is left running: the
// structure loop's timers are never reset.
#pragma once

#include "tools/map_fixtures.h"
#include "world/tile.h"

#include <cstdint>

constexpr uint16_t kFixtureRock = kFixtureTerrainBase + 16;   // terrain 4: buildable
constexpr uint16_t kFixtureSand = kFixtureTerrainBase;        // terrain 0: not buildable

void WorldFixture_Reset();
// Sets a tile's ground (its terrain follows) and owner.
void WorldFixture_Paint(PackedTile tile, uint16_t ground, uint8_t houseId = 0);
inline PackedTile WorldFixture_Tile(int x, int y)
{
    return static_cast<PackedTile>(y * 64 + x);
}

struct Structure;
// A structure of the house placed on slabs outside the placement rules (as a
// load places it): it stands at full health. Also the script's structure.
Structure *WorldFixture_Place(uint8_t type, uint8_t houseId, int x, int y);
