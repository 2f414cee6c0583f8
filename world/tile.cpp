#include "world/tile.h"

#include "frame/game.h"
#include "world/map.h"
#include "world/random.h"

#include <algorithm>
#include <array>
#include <cstdlib>

// Entry i is 127 * cos(2 pi i / 256) truncated toward zero, except four
// entries (108, 128, 230, 236) that the game has one step nearer to zero.
// Kept as literals: a table computed in floating point at start-up could
// differ by one near an integer, and every step of every unit rides on it.
constexpr std::array<int8_t, 256> g_tileCosine = {{
     127,  126,  126,  126,  126,  126,  125,  125,  124,  123,  123,  122,  121,  120,  119,  118,
     117,  116,  114,  113,  112,  110,  108,  107,  105,  103,  102,  100,   98,   96,   94,   91,
      89,   87,   85,   82,   80,   78,   75,   73,   70,   67,   65,   62,   59,   57,   54,   51,
      48,   45,   42,   39,   36,   33,   30,   27,   24,   21,   18,   15,   12,    9,    6,    3,
       0,   -3,   -6,   -9,  -12,  -15,  -18,  -21,  -24,  -27,  -30,  -33,  -36,  -39,  -42,  -45,
     -48,  -51,  -54,  -57,  -59,  -62,  -65,  -67,  -70,  -73,  -75,  -78,  -80,  -82,  -85,  -87,
     -89,  -91,  -94,  -96,  -98, -100, -102, -103, -105, -107, -108, -110, -111, -113, -114, -116,
    -117, -118, -119, -120, -121, -122, -123, -123, -124, -125, -125, -126, -126, -126, -126, -126,
    -126, -126, -126, -126, -126, -126, -125, -125, -124, -123, -123, -122, -121, -120, -119, -118,
    -117, -116, -114, -113, -112, -110, -108, -107, -105, -103, -102, -100,  -98,  -96,  -94,  -91,
     -89,  -87,  -85,  -82,  -80,  -78,  -75,  -73,  -70,  -67,  -65,  -62,  -59,  -57,  -54,  -51,
     -48,  -45,  -42,  -39,  -36,  -33,  -30,  -27,  -24,  -21,  -18,  -15,  -12,   -9,   -6,   -3,
       0,    3,    6,    9,   12,   15,   18,   21,   24,   27,   30,   33,   36,   39,   42,   45,
      48,   51,   54,   57,   59,   62,   65,   67,   70,   73,   75,   78,   80,   82,   85,   87,
      89,   91,   94,   96,   98,  100,  101,  103,  105,  107,  108,  110,  111,  113,  114,  116,
     117,  118,  119,  120,  121,  122,  123,  123,  124,  125,  125,  126,  126,  126,  126,  126,
}};

// The cosine table turned by a quarter: sine[i] = cosine[(i - 64) mod 256].
static constexpr std::array<int8_t, 256> QuarterTurn(const std::array<int8_t, 256> &cosine)
{
    std::array<int8_t, 256> sine{};
    for (int i = 0; i < 256; i++) sine[i] = cosine[(i - 64) & 0xFF];
    return sine;
}

constexpr std::array<int8_t, 256> g_tileSine = QuarterTurn(g_tileCosine);

// Thresholds of 256 / tan(i pi / 128); entry 0 stands for tan 0.
const uint32_t g_tileTangent[32] = {
    16383, 10428, 5210, 3470, 2599, 2075, 1725, 1475, 1286, 1140, 1022, 925, 843, 774, 715, 663,
    618, 577, 541, 508, 478, 451, 427, 404, 383, 363, 345, 328, 311, 296, 282, 268,
};

// Indexed by south * 8 + west * 4 + shape (0 diagonal, vertical not larger;
// 1 mostly horizontal; 2 diagonal, vertical larger; 3 mostly vertical).
static const uint8_t s_bearing8[16] = {32, 64, 32, 0, 224, 192, 224, 0, 96, 64, 96, 128, 160, 192, 160, 128};

// One whole tile along each 8-way sector, x then y.
static const int16_t s_tileStep[8][2] = {
    {0, -256}, {256, -256}, {256, 0}, {256, 256}, {0, 256}, {-256, 256}, {-256, 0}, {-256, -256},
};

WorldPos Tile_PackedToCentre(PackedTile tile)
{
    return WorldPos{static_cast<uint16_t>(((tile & 0x3F) << 8) | 0x80), static_cast<uint16_t>(((tile >> 6) << 8) | 0x80)};
}

WorldPos Tile_SnapToCentre(WorldPos pos)
{
    return WorldPos{static_cast<uint16_t>((pos.x & 0xFF00) | 0x80), static_cast<uint16_t>((pos.y & 0xFF00) | 0x80)};
}

WorldPos Tile_AddOffset(WorldPos a, WorldPos b)
{
    return WorldPos{static_cast<uint16_t>(a.x + b.x), static_cast<uint16_t>(a.y + b.y)};
}

PackedTile Tile_PackedFromPos(WorldPos pos)
{
    return static_cast<PackedTile>((((pos.y >> 8) & 0x3F) << 6) | ((pos.x >> 8) & 0x3F));
}

uint16_t Tile_Distance(WorldPos a, WorldPos b)
{
    int dx = std::abs(a.x - b.x);
    int dy = std::abs(a.y - b.y);
    return static_cast<uint16_t>(dx > dy ? dx + dy / 2 : dy + dx / 2);
}

uint16_t Tile_DistanceRounded(WorldPos a, WorldPos b)
{
    return static_cast<uint16_t>((Tile_Distance(a, b) + 128) >> 8);
}

uint16_t Tile_PackedDistance(PackedTile a, PackedTile b)
{
    return static_cast<uint16_t>(Tile_Distance(Tile_PackedToCentre(a), Tile_PackedToCentre(b)) >> 8);
}

uint8_t Tile_Bearing(WorldPos from, WorldPos to)
{
    // 32-bit deltas: an off-map position (0xFFFF) must not wrap into a near one.
    int32_t dx = to.x - from.x;
    int32_t dy = to.y - from.y;
    if (std::abs(dx) + std::abs(dy) > 8000) {
        dx /= 2;
        dy /= 2;
    }
    bool north = dy <= 0;
    bool west = dx < 0;
    int32_t ax = std::abs(dx);
    int32_t ay = std::abs(dy);
    bool horizontal = ax >= ay;
    int32_t ratio;
    if (horizontal) ratio = ay == 0 ? 32767 : ax * 256 / ay;
    else ratio = ax == 0 ? 32767 : ay * 256 / ax;

    int i = 0;
    while (i < 32 && g_tileTangent[i] > static_cast<uint32_t>(ratio)) i++;

    int a = horizontal ? 64 - i : i;
    int result;
    if (north) result = west ? 256 - a : a;
    else result = west ? 128 + a : 128 - a;
    return static_cast<uint8_t>(result & 0xFF);
}

uint8_t Tile_PackedBearing8(PackedTile from, PackedTile to)
{
    int fx = from & 0x3F, fy = from >> 6;
    int tx = to & 0x3F, ty = to >> 6;
    int ax = std::abs(tx - fx);
    int ay = std::abs(ty - fy);
    int shape;
    if (ay <= ax) shape = ay < ((ax + 1) >> 1) ? 1 : 0;
    else shape = ax < ((ay + 1) >> 1) ? 3 : 2;
    int south = ty > fy ? 1 : 0;
    int west = tx < fx ? 1 : 0;
    return s_bearing8[south * 8 + west * 4 + shape];
}

uint8_t Tile_OrientationTo8(uint8_t orientation)
{
    return static_cast<uint8_t>(((orientation + 16) & 0xFF) >> 5);
}

uint8_t Tile_OrientationTo16(uint8_t orientation)
{
    return static_cast<uint8_t>(((orientation + 8) & 0xFF) >> 4);
}

// value / 128 rounded to the nearest integer, halves away from zero.
static int DivideRounded128(int value)
{
    return value >= 0 ? (value + 64) / 128 : -((-value + 64) / 128);
}

WorldPos Tile_StepByBearing(WorldPos pos, uint8_t orientation, uint16_t distance)
{
    if (distance == 0) return pos;
    int d = std::min<int>(distance, 255);
    int x = pos.x + DivideRounded128(g_tileSine[orientation] * d);
    int y = pos.y - DivideRounded128(g_tileCosine[orientation] * d);
    return WorldPos{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
}

WorldPos Tile_StepOneTile(WorldPos pos, uint8_t orientation)
{
    const int16_t *step = s_tileStep[Tile_OrientationTo8(orientation)];
    WorldPos next{static_cast<uint16_t>(pos.x + step[0]), static_cast<uint16_t>(pos.y + step[1])};
    if (next.x > 0x4000 || next.y > 0x4000) return pos;
    return next;
}

WorldPos Tile_ScatterRandom(WorldPos pos, uint16_t maxDistance, bool toCentre)
{
    if (maxDistance == 0) return pos;
    // The order of the two draws is part of every replay: distance first.
    uint16_t r = Random_ShiftByte();
    while (r > maxDistance) r >>= 1;
    uint8_t orientation = Random_ShiftByte();

    int x = pos.x + (g_tileSine[orientation] * r / 128) * 16;
    int y = pos.y - (g_tileCosine[orientation] * r / 128) * 16;
    WorldPos next{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    if (next.x > 0x4000 || next.y > 0x4000) return pos;
    return toCentre ? Tile_SnapToCentre(next) : next;
}

void Tile_RevealRadius(WorldPos pos, uint16_t radius)
{
    PackedTile centre = Tile_PackedFromPos(pos);
    if (!Map_IsPlayableTile(centre)) return;

    // The radius may come from a rules file; the loops stay on the map, which
    // skips exactly the tiles the unclamped walk would have skipped.
    int cx = centre & 0x3F, cy = centre >> 6;
    int r = radius;
    int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, 63);
    int y0 = std::max(cy - r, 0), y1 = std::min(cy + r, 63);
    for (int x = x0; x <= x1; x++) {
        for (int y = y0; y <= y1; y++) {
            PackedTile tile = static_cast<PackedTile>(y * 64 + x);
            if (Tile_DistanceRounded(Tile_PackedToCentre(centre), Tile_PackedToCentre(tile)) > r) continue;
            Map_RevealTile(tile, static_cast<uint8_t>(g_playerHouseId));
        }
    }
}

// Every candidate lies on b's tile or next to it, so a b outside the
// playable rectangle would never yield one: the attempts are bounded.
PackedTile Tile_PickFlankTile(PackedTile a, PackedTile b)
{
    if (a == 0 || b == 0) return 0;
    uint16_t distance = Tile_PackedDistance(a, b);
    if (distance <= 10) return 0;
    uint16_t d = std::min<uint16_t>(distance, 20);
    uint8_t bearing = Tile_PackedBearing8(b, a);
    WorldPos centre = Tile_PackedToCentre(b);
    for (int attempt = 0; attempt < 64; attempt++) {
        int delta = (Random_ShiftByte() & 63) + 31;
        if (Random_ShiftByte() & 1) delta = -delta;
        WorldPos at = Tile_StepByBearing(centre, static_cast<uint8_t>(bearing + delta), static_cast<uint16_t>(d * 256));
        PackedTile candidate = Tile_PackedFromPos(at);
        if (Map_IsPlayableTile(candidate)) return candidate;
    }
    return 0;
}
