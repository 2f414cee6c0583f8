// The map's tile set ("ICON.ICN": 4-bit tiles drawn through 16-colour rows,
// house colours shifted in on request) and the tile group map ("ICON.MAP")
// with the special tile numbers the map and the game logic test against.
// Loaded once, and again after Sprites_InvalidateIcons.
#pragma once

#include <cstdint>

extern uint16_t *g_tileGroupMap;
extern uint16_t g_tileGroupMapCount;     // entries
extern uint16_t g_tileIdWallBase;
extern uint16_t g_tileIdVeiled;
extern uint16_t g_tileIdSlab;
extern uint16_t g_tileIdTerrainBase;
extern uint16_t g_tileIdBloom;

void Sprites_LoadIconFile();
void Sprites_InvalidateIcons();
void Sprites_FreeIcons();
void GFX_SetTileGeometry(int width, int height);
void GFX_DrawIconTile(uint16_t tile, int x, int y, uint8_t house);
bool Sprites_IsClearTile(uint16_t tile);
// Entry k of group g of the tile group map; false when the map has no such entry.
bool Sprites_TileGroupEntry(uint16_t group, uint16_t k, uint16_t *tile);
// Takes a tile group map (entries, odd last byte already dropped) and sets
// the special tile numbers; false when it lacks one of them.
bool Sprites_SetTileGroupMap(uint16_t *map, uint16_t count);
