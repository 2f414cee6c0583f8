// Explosions: a fixed pool of sprite programs, one command per due slot per
// frame on the interface clock.
#include "world/explosion.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/timer.h"
#include "gui/tiles.h"
#include "video/video.h"
#include "world/map.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/tileanimation.h"

#include <algorithm>

// Stored unsigned in the program table; RunCommand reads arguments back as int16_t, so 0xFFB0
// becomes -80 and is added to the position's y.
#define UP80 0xFFB0
// One pass of three sprites, each held by a pause of 15, so the five passes in s_explosion9 last
// at least 225 ticks.
#define SMOKE9 1, 168, 2, 15, 1, 169, 2, 15, 1, 170, 2, 15
#define SMOKE15 1, 180, 2, 15, 1, 181, 2, 15, 1, 182, 2, 15, 1, 181, 2, 15

// Each program is a row of opcode and argument pairs. No length is stored, so the closing 0, 0
// pair is what has to end the run.
static const uint16_t s_explosion0[] = {1, 153, 2, 3, 9, 0, 1, 153, 2, 3, 0, 0};
static const uint16_t s_explosion1[] = {1, 154, 9, 0, 2, 3, 1, 153, 2, 3, 1, 154, 2, 3, 0, 0};
static const uint16_t s_explosion2[] = {1, 183, 6, 50, 9, 0, 5, 0, 2, 15, 1, 184, 2, 15, 0, 0};
static const uint16_t s_explosion3[] = {1, 183, 6, 49, 9, 0, 5, 0, 2, 3, 1, 184, 2, 3, 0, 0};
static const uint16_t s_explosion4[] = {1, 203, 6, 51, 9, 0, 5, 0, 2, 7, 1, 204, 2, 3, 1, 205, 2, 3, 1, 206, 2, 3, 1, 207, 2, 3, 0, 0};
static const uint16_t s_explosion5[] = {3, 60, 1, 203, 6, 41, 9, 0, 5, 0, 2, 7, 1, 204, 2, 3, 1, 205, 2, 3, 1, 206, 2, 3, 1, 207, 2, 3, 0, 0};
static const uint16_t s_explosion6[] = {1, 198, 6, 51, 9, 0, 5, 0, 2, 7, 1, 199, 2, 3, 1, 200, 2, 3, 1, 201, 2, 3, 1, 202, 2, 3, 0, 0};
static const uint16_t s_explosion7[] = {1, 208, 6, 39, 2, 15, 1, 209, 2, 15, 1, 210, 2, 15, 1, 211, 2, 15, 1, 212, 2, 15, 0, 0};
static const uint16_t s_explosion8[] = {1, 156, 6, 40, 9, 0, 2, 7, 1, 157, 2, 3, 1, 158, 2, 3, 1, 157, 2, 3, 5, 0, 0, 0};
static const uint16_t s_explosion9[] = {1, 183, 6, 41, 9, 0, 5, 0, 2, 3, 1, 203, 2, 3, 4, UP80,
                                        SMOKE9, SMOKE9, SMOKE9, SMOKE9, SMOKE9, 0, 0};
static const uint16_t s_explosion10[] = {1, 151, 6, 49, 9, 0, 5, 0, 2, 7, 1, 152, 2, 7, 0, 0};
static const uint16_t s_explosion11[] = {3, 60, 1, 188, 6, 51, 9, 0, 5, 0, 2, 7, 1, 189, 2, 3, 1, 190, 2, 3, 1, 191, 2, 3, 1, 192, 2, 3, 0, 0};
static const uint16_t s_explosion12[] = {1, 213, 2, 15, 1, 214, 2, 15, 1, 215, 2, 15, 1, 216, 2, 15, 1, 217, 2, 30, 0, 0};
static const uint16_t s_explosion13[] = {1, 218, 2, 15, 1, 219, 2, 15, 1, 220, 2, 15, 1, 221, 2, 15, 1, 222, 2, 30, 0, 0};
static const uint16_t s_explosion14[] = {3, 60, 1, 188, 6, 51, 2, 7, 1, 189, 9, 0, 7, 0, 2, 3, 1, 190, 2, 3, 1, 191, 2, 3, 1, 192, 2, 3, 0, 0};
static const uint16_t s_explosion15[] = {1, 183, 6, 49, 4, UP80, 2, 3, 1, 184, 2, 3,
                                         SMOKE15, SMOKE15, SMOKE15, SMOKE15, SMOKE15, SMOKE15, 0, 0};
static const uint16_t s_explosion16[] = {1, 203, 6, 49, 9, 0, 8, 0, 2, 3, 1, 204, 1, 207, 2, 3, 0, 0};
static const uint16_t s_explosion17[] = {1, 203, 6, 49, 9, 0, 8, 4, 2, 3, 1, 204, 1, 207, 2, 3, 0, 0};
static const uint16_t s_explosion18[] = {1, 183, 6, 54, 9, 0, 2, 3, 1, 184, 2, 3, 0, 0};
static const uint16_t s_explosion19[] = {1, 156, 6, 40, 7, 0, 2, 7, 7, 0, 1, 157, 2, 3, 7, 0, 1, 158, 2, 3, 7, 0, 1, 157, 2, 3, 7, 0, 5, 0, 0, 0};

#undef UP80
#undef SMOKE9
#undef SMOKE15

// Indexed directly by explosion type, so the order here must follow the type numbers.
const uint16_t *const g_explosionScripts[EXPLOSION_TYPE_COUNT] = {
    s_explosion0, s_explosion1, s_explosion2, s_explosion3, s_explosion4, s_explosion5, s_explosion6,
    s_explosion7, s_explosion8, s_explosion9, s_explosion10, s_explosion11, s_explosion12, s_explosion13,
    s_explosion14, s_explosion15, s_explosion16, s_explosion17, s_explosion18, s_explosion19,
};

// The tile group of each crater kind; kind 0 leaves no mark.
static constexpr uint16_t s_craterGroups[3] = {0, 2, 1};

// A slot is free exactly when its program is null; the other fields may then be stale.
static Explosion s_explosions[EXPLOSION_POOL_SIZE];
// Time before which Explosion_Tick need not look at the pool; 0 forces a look at the next call.
static uint32_t s_explosionNextDue;

// Callers set isShown first, so the visit already meets the new state.
static void Redraw(const Explosion *e)
{
    Map_VisitAreaTiles(24, e->position, nullptr, 0);
}

// Clears the program last, which hands the slot back to the pool. The position must still be valid
// here, since both the map flag and the redraw depend on it.
static void Stop(Explosion *e)
{
    PackedTile tile = Tile_PackedFromPos(e->position);
    if (tile < 4096) g_mapTiles[tile].hasExplosion = 0;
    e->isShown = 0;
    Redraw(e);
    e->program = nullptr;
}

// Empties the pool without redrawing and without touching the hasExplosion flags in the map.
void Explosion_Reset()
{
    for (Explosion &e : s_explosions) e = Explosion{};
    s_explosionNextDue = 0;
}

// A type or tile out of range, or a full pool, makes the request vanish without a report.
void Explosion_Start(uint16_t type, WorldPos pos)
{
    if (type >= EXPLOSION_TYPE_COUNT) return;
    PackedTile tile = Tile_PackedFromPos(pos);
    if (tile >= 4096) return;

    // A tile holds one explosion at a time. Stopping the old one before the search also frees its
    // slot, so a replacement can succeed even when the pool was full.
    if (g_mapTiles[tile].hasExplosion) {
        for (Explosion &e : s_explosions) {
            if (e.program != nullptr && Tile_PackedFromPos(e.position) == tile) Stop(&e);
        }
    }

    Explosion *slot = nullptr;
    for (Explosion &e : s_explosions) {
        if (e.program == nullptr) {
            slot = &e;
            break;
        }
    }
    if (slot == nullptr) return;

    // Must follow the Stop above, which clears this same flag.
    g_mapTiles[tile].hasExplosion = 1;
    // The new slot may be due sooner than the time already worked out, so the next tick has to
    // scan.
    s_explosionNextDue = 0;
    slot->spriteId = 0;
    slot->program = g_explosionScripts[type];
    slot->position = pos;
    slot->isShown = 0;
    slot->commandIndex = 0;
    slot->dueTime = g_timerGUI;
}

static void MarkGround(PackedTile tile)
{
    if (!Map_IsTileShown(tile)) return;
    uint8_t terrain = Map_TerrainTypeAt(tile);
    // The last test also keeps the g_terrainTypeInfo lookup below within its table.
    if (terrain == TERRAIN_STRUCTURE || terrain == TERRAIN_WALL_REMNANT || terrain >= TERRAIN_MAX) return;

    MapTile &cell = g_mapTiles[tile];
    // A slab gives way to the ground kept in g_terrainCopy. The terrain variable still says slab,
    // so the crater kind below is the slab's.
    if (terrain == TERRAIN_SLAB) {
        cell.groundTileId = g_terrainCopy[tile] & 0x1FF;
        Map_InvalidateTile(tile, 0, false);
    }

    uint8_t kind = g_terrainTypeInfo[terrain].craterKind;
    if (kind == 0 || kind > 2 || !Sprites_IsClearTile(cell.overlayTileId)) return;

    // Entries 0 and 10 of the group bound the overlays that count as existing marks.
    uint16_t first = 0, eleventh = 0;
    if (!Sprites_TileGroupEntry(s_craterGroups[kind], 0, &first) || !Sprites_TileGroupEntry(s_craterGroups[kind], 10, &eleventh)) return;
    uint16_t overlay = cell.overlayTileId;
    uint16_t v;
    if (overlay < first || overlay > eleventh) {
        v = Random_ShiftByte() & 1;
    } else {
        // A mark already there moves on by two while its offset is below 4: 0 goes to 2, then 4,
        // and 1 goes to 3, then 5. From 4 on it stays.
        v = static_cast<uint16_t>(overlay - first);
        if (v < 4) v = static_cast<uint16_t>(v + 2);
    }

    Map_AdjustSpiceAt(tile, -1);
    // A bloom bursts instead of taking a crater. The burst can start another explosion on this
    // tile, so nothing more is written to the cell.
    if (cell.groundTileId == g_tileIdBloom) {
        Map_BurstSpiceBloom(tile, g_playerHouseId);
        return;
    }
    cell.overlayTileId = (first + v) & 0x7F;
    Map_InvalidateTile(tile, 0, false);
}

// Shifts the display start by 320, one row, and back, twice. The eight tick waits happen inside
// the command, so the remaining slots wait too; ending on 0 leaves the picture in place.
static void Shake()
{
    for (int i = 0; i < 2; i++) {
        Timer_WaitForTick();
        Timer_WaitForTick();
        Video_SetDisplayStart(320);
        Timer_WaitForTick();
        Timer_WaitForTick();
        Video_SetDisplayStart(0);
    }
}

// Picks one of two neighbouring rows at random, two further on where the terrain is not sand-like:
// argument 4 gives row 4 or 5 on sand, 6 or 7 elsewhere.
static void StartMark(PackedTile tile, int16_t argument)
{
    if (g_mapTiles[tile].hasStructure) return;
    uint16_t row = static_cast<uint16_t>(argument + (Random_ShiftByte() & 1));
    uint8_t terrain = Map_TerrainTypeAt(tile);
    if (terrain >= TERRAIN_MAX || !g_terrainTypeInfo[terrain].sandLike) row = static_cast<uint16_t>(row + 2);
    if (row >= 32) return;
    TileAnimation_Start(g_unitAnimScripts[row], Tile_PackedToCentre(tile), 0, 0, 3);
}

// Runs the slot's next command. A bloom burst reached from here starts an
// explosion on the same tile, which stops this slot and may take it over:
// the slot is only read again through the pool after the command.
static void RunCommand(Explosion *e)
{
    uint8_t index = e->commandIndex;
    uint16_t opcode = e->program[index * 2];
    int16_t argument = static_cast<int16_t>(e->program[index * 2 + 1]);
    // Advanced before the command runs: if a burst restarts this slot at index 0, a later
    // increment would skip the new program's first command.
    e->commandIndex = static_cast<uint8_t>(index + 1);
    PackedTile tile = Tile_PackedFromPos(e->position);
    bool onMap = tile < 4096;

    switch (opcode) {
    case EXPLOSION_SPRITE:
        e->spriteId = static_cast<uint16_t>(argument);
        e->isShown = 1;
        Redraw(e);
        break;
    // Counted from now, not from the old due time, so a late tick delays the rest of the program.
    // Commands other than pauses leave dueTime alone and the next one runs on the following tick.
    case EXPLOSION_PAUSE: e->dueTime = g_timerGUI + static_cast<uint32_t>(argument); break;
    case EXPLOSION_RANDOM_PAUSE: e->dueTime = g_timerGUI + Random_LcgRange(0, static_cast<uint16_t>(argument)); break;
    // Nothing is redrawn here; the move shows with the next sprite command.
    case EXPLOSION_MOVE: e->position.y = static_cast<uint16_t>(e->position.y + argument); break;
    case EXPLOSION_MARK_GROUND:
        if (onMap) MarkGround(tile);
        break;
    case EXPLOSION_SOUND:
        // Packs x into the low 16 bits and y into the high 16.
        Sound_PlayAtTile(static_cast<uint16_t>(argument), static_cast<uint32_t>(e->position.x) | static_cast<uint32_t>(e->position.y) << 16);
        break;
    case EXPLOSION_SHAKE: Shake(); break;
    case EXPLOSION_TILE_ANIMATION:
        if (onMap) StartMark(tile, argument);
        break;
    case EXPLOSION_BLOOM:
        if (onMap && g_mapTiles[tile].groundTileId == g_tileIdBloom) Map_BurstSpiceBloom(tile, g_playerHouseId);
        break;
    // The terminator ends up here, as does any unknown opcode.
    default: Stop(e); break;
    }
}

void Explosion_Tick()
{
    if (g_timerGUI < s_explosionNextDue) return;
    // Sets a provisional limit that the loop lowers to the earliest due time. If a command starts
    // an explosion, the 0 written there survives the minimum, so slots already passed are not
    // missed.
    s_explosionNextDue += 10000;

    for (Explosion &e : s_explosions) {
        if (e.program == nullptr) continue;
        if (e.dueTime <= g_timerGUI) RunCommand(&e);
        // Tested again because the command may have stopped the slot, whose old due time must not
        // count.
        if (e.program != nullptr) s_explosionNextDue = std::min(s_explosionNextDue, e.dueTime);
    }
}

// Null only for an index out of range; a free slot is returned too, so callers must check its
// program.
Explosion *Explosion_Get(uint16_t slot)
{
    return slot < EXPLOSION_POOL_SIZE ? &s_explosions[slot] : nullptr;
}
