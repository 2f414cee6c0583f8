// The 64 by 64 map of cells: terrain and visibility queries, unveiling with
// its fog edges, the redraw bookkeeping the viewport and minimap consume, the
// reinforcement arrival tile, and the terrain generator that grows the ground
// from a scenario's seed (its output is part of scenarios and saved games).
#pragma once

#include "world/index.h"
#include "world/tile.h"

#include <cstdint>

struct Unit;

struct MapTile {
    uint32_t groundTileId : 9;
    uint32_t overlayTileId : 7;
    uint32_t houseId : 3;
    uint32_t isUnveiled : 1;
    uint32_t hasUnit : 1;
    uint32_t hasStructure : 1;
    uint32_t hasAnimation : 1;
    uint32_t hasExplosion : 1;
    uint32_t index : 8;      // pool index + 1 of the unit or structure here
};

extern MapTile g_mapTiles[4096];
// Ground as generated; bit 15 marks a tile whose ground changed since.
extern uint16_t g_terrainCopy[4096];

// Bit maps of 4096 bits: tile n is bit n % 8 of byte n / 8.
extern uint8_t g_redrawTileBits[512];
extern uint8_t g_redrawAreaBits[512];
extern uint8_t g_selectionBits[512];
extern uint8_t g_minimapDirtyBits[512];
extern uint16_t g_redrawTileCount;
extern uint8_t g_redrawSelectionFrame;

constexpr uint16_t MAP_MINIMAP_LIST_SIZE = 200;
extern uint16_t g_minimapDirtyList[MAP_MINIMAP_LIST_SIZE];
extern uint16_t g_minimapDirtyCount;

struct MapPlayArea {
    uint16_t x, y, width, height;
};

enum MapLocation : uint8_t {
    LOCATION_NORTH, LOCATION_EAST, LOCATION_SOUTH, LOCATION_WEST, LOCATION_AIR, LOCATION_VISIBLE,
    LOCATION_ENEMYBASE, LOCATION_HOMEBASE, LOCATION_MAX,
};

// The playable rectangle of the scenario's map scale; a scale above 2 (from a
// damaged scenario or saved game) counts as scale 0.
MapPlayArea Map_PlayArea();
bool Map_InPlayBounds(PackedTile tile);
bool Map_IsPlayableTile(PackedTile tile);
bool Map_IsTileUncovered(PackedTile tile);
bool Map_IsTileShown(PackedTile tile);
uint8_t Map_TerrainTypeAt(PackedTile tile);

bool Map_RevealTile(PackedTile tile, uint8_t houseId);
void Map_RetileFog(PackedTile tile);
void Map_InvalidateTile(PackedTile tile, uint8_t mode, bool force);
void Map_VisitAreaTiles(uint16_t size, WorldPos pos, Unit *unit, uint8_t mode);
void Map_QueueMinimapTile(PackedTile tile);
// 0 when no free tile turns up: the caller then skips the arrival.
PackedTile Map_PickLocationTile(uint16_t location, uint8_t houseId);

void Map_GenerateTerrain(uint32_t seed);
void Map_DepositSpice(PackedTile tile);

// The generator's steps after the random seed points. They work on the ground
// field of g_mapTiles, which holds heights, then classes, then group entries.
void Map_TerrainMidpoints();
void Map_TerrainSmooth();
// From the two bytes drawn for the thresholds.
void Map_TerrainClassify(uint8_t drawT, uint8_t drawD);
void Map_TerrainSpiceFields();
void Map_TerrainEdges();
void Map_TerrainFinish();

// The best free spice tile within the radius of the tile, or 0.
PackedTile Map_FindNearestSpice(PackedTile tile, uint16_t radius);

// Map changes: the blast of an explosion at a point, the spice levels of a
// tile and their edge tiles, spice spread around a point, and the burst of a
// spice bloom.
void Map_ApplyBlast(uint16_t explosionType, WorldPos pos, uint16_t damage, EncodedIndex attacker);
// The explosion, and every unit within the radius (in 1/16 tile) offered to
// the house.
void Map_DeviationBlast(uint16_t explosionType, WorldPos pos, uint16_t radius, uint8_t houseId);
void Map_StepSpice(PackedTile tile, int16_t step);
void Map_AdjustSpiceAt(PackedTile tile, int16_t step);
void Map_RetileSpice(PackedTile tile);
void Map_SpreadSpice(PackedTile tile, uint16_t radius);
void Map_SpillSpice(PackedTile tile, uint16_t radius);
void Map_BurstSpiceBloom(PackedTile tile, uint8_t houseId);
