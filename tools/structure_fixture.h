// The world fixture made ready for the structure tests: the structures' icon
// groups installed, the map plain rock, the unit caps out of the way, the
// factory window replaced by the answer g_fixtureFactoryAnswer (0) and an
// empty starport.
#pragma once

#include "tools/map_fixtures.h"
#include "tools/world_fixture.h"

#include <cstdint>

constexpr uint16_t kFixtureRock = kFixtureTerrainBase + 16;   // terrain 4: buildable
constexpr uint16_t kFixtureSand = kFixtureTerrainBase;        // terrain 0: not buildable

extern uint8_t g_fixtureFactoryAnswer;

void StructureFixture_Reset();
// Sets a tile's ground (its terrain follows) and owner.
void StructureFixture_Paint(PackedTile tile, uint16_t ground, uint8_t houseId = 0);
// A structure of the house placed on slabs outside the placement rules (as a
// load places it): it stands at full health. Also the script's structure.
Structure *StructureFixture_Place(uint8_t type, uint8_t houseId, int x, int y);
