// Map fixtures: a tile group map whose special numbers are distinct and easy
// to recognise (overlay numbers below 128, ground numbers below 512, as the
// cell's fields require), and units and structures placed on map cells.
#pragma once

#include "world/tile.h"

#include <cstdint>

struct Unit;
struct Structure;

constexpr uint16_t kFixtureWallBase = 40;        // group 6, entry 0
constexpr uint16_t kFixtureFogBase = 100;        // group 7: 100 + entry, 17 entries
constexpr uint16_t kFixtureVeiled = 116;         // group 7, entry 16
constexpr uint16_t kFixtureSlab = 250;           // group 8, entry 2
constexpr uint16_t kFixtureTerrainBase = 300;    // group 9: 300 + entry, 81 entries
constexpr uint16_t kFixtureBloom = 200;          // group 10, entry 0

// Groups 0 and 4 hold 10 and 14; groups 1, 2, 3 and 5 entry k at base + k.
constexpr uint16_t kFixtureCrater1Base = 50;     // group 1, 11 entries
constexpr uint16_t kFixtureCrater2Base = 60;     // group 2, 11 entries
constexpr uint16_t kFixtureMarkBase = 70;        // group 3, 6 entries
constexpr uint16_t kFixtureTrackBase = 80;       // group 5, 8 entries

constexpr uint16_t kFixtureStructureBase = 400;  // groups 11-28: 400 + entry, 20 entries

// Installs the group map in the tile set module, with its special numbers.
void MapFixture_InstallTileGroups();
// The same with the structures' icon groups 11 to 28 added.
void MapFixture_InstallStructureTileGroups();
// A unit or structure of the pools standing on the tile (its cell's bit and
// index set, its position the tile's centre).
Unit *MapFixture_PutUnit(PackedTile tile, uint8_t type, uint8_t houseId);
Structure *MapFixture_PutStructure(PackedTile tile, uint8_t type, uint8_t houseId);
