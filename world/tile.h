// Arithmetic of positions on the 64 by 64 tile map: the two position
// encodings, distances, bearings, steps along an orientation, random scatter
// and the unveiling of a round area. Used by nearly every part of the world.
#pragma once

#include <array>
#include <cstdint>

// A tile number y * 64 + x; a value with any of bits 12-15 set is no tile.
using PackedTile = uint16_t;

// x and y in 1/256 of a tile: the high byte is the column or row, the low
// byte the place inside the tile (0x80 is the centre). Valid positions have
// both components in 0..0x4000.
struct WorldPos {
    uint16_t x;
    uint16_t y;
    bool operator==(const WorldPos &) const = default;
};

// Read-only trigonometry: 256 orientations, 0 north, 64 east, clockwise.
extern const std::array<int8_t, 256> g_tileCosine;
extern const std::array<int8_t, 256> g_tileSine;
extern const uint32_t g_tileTangent[32];

WorldPos Tile_PackedToCentre(PackedTile tile);
WorldPos Tile_SnapToCentre(WorldPos pos);
WorldPos Tile_AddOffset(WorldPos a, WorldPos b);
PackedTile Tile_PackedFromPos(WorldPos pos);
uint16_t Tile_Distance(WorldPos a, WorldPos b);
uint16_t Tile_DistanceRounded(WorldPos a, WorldPos b);
uint16_t Tile_PackedDistance(PackedTile a, PackedTile b);
uint8_t Tile_Bearing(WorldPos from, WorldPos to);
uint8_t Tile_PackedBearing8(PackedTile from, PackedTile to);
uint8_t Tile_OrientationTo8(uint8_t orientation);
uint8_t Tile_OrientationTo16(uint8_t orientation);
WorldPos Tile_StepByBearing(WorldPos pos, uint8_t orientation, uint16_t distance);
WorldPos Tile_StepOneTile(WorldPos pos, uint8_t orientation);
WorldPos Tile_ScatterRandom(WorldPos pos, uint16_t maxDistance, bool toCentre);
void Tile_RevealRadius(WorldPos pos, uint16_t radius);
// A playable tile beside the target b on the side of a, for a team to flank
// it from; 0 when the two are 10 tiles apart or less, or when no playable
// tile turns up.
PackedTile Tile_PickFlankTile(PackedTile a, PackedTile b);
