// Tile animations: a fixed pool of tiny tile programs, run one command per
// due slot per frame on the interface clock.
#include "world/tileanimation.h"

#include "audio/sound.h"
#include "frame/timer.h"
#include "gui/tiles.h"
#include "world/map.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"

#include <algorithm>

// Rows are padded with zeros, so every row ends in a stop that restores.
#define ANIM_TRACK(n) {2, n, 3, 600, 2, (n) + 4, 3, 600, 0, 0}
// Alternates footprint rows 2 and 3, with a wait of 30 after each, until something stops the
// animation. The restart takes no argument; its 0 only fills the pair.
#define ANIM_TWO_FRAMES {6, 2, 3, 30, 6, 3, 3, 30, 4, 0}
// Reads as -4 once cast to a signed argument. A jump counts from its own command: in a row with
// the jump at command 8 it leads to command 4, so the first two pictures play once and the last
// two then alternate.
#define ANIM_NEG4 0xFFFC

// RunCommand keeps no row length, so a row has to reach a stop, an end, a restart or a jump within
// its ten words. The empty rows 8 to 15 read as a stop at their first command.
const uint16_t g_unitAnimScripts[32][10] = {
    {2, 1, 3, 600, 2, 2, 3, 600, 0, 0},
    {2, 1, 3, 600, 2, 2, 3, 600, 0, 0},
    {2, 0, 3, 600, 0, 0},
    {2, 0, 3, 600, 0, 0},
    {2, 4, 3, 600, 2, 5, 3, 600, 0, 0},
    {2, 4, 3, 600, 2, 5, 3, 600, 0, 0},
    {2, 3, 3, 600, 0, 0},
    {2, 3, 3, 600, 0, 0},
    {}, {}, {}, {}, {}, {}, {}, {},
    {2, 2, 3, 600, 2, 3, 3, 600, 0, 0},
    {2, 2, 3, 600, 0, 0},
    {2, 4, 5, 35, 3, 600, 0, 0},
    {2, 5, 5, 35, 3, 600, 0, 0},
    {2, 0, 3, 600, 2, 1, 3, 600, 0, 0},
    {2, 0, 3, 600, 0, 0},
    {2, 4, 5, 35, 3, 600, 0, 0},
    {2, 5, 5, 35, 3, 600, 0, 0},
    ANIM_TRACK(0), ANIM_TRACK(1), ANIM_TRACK(2), ANIM_TRACK(3),
    ANIM_TRACK(0), ANIM_TRACK(1), ANIM_TRACK(2), ANIM_TRACK(3),
};

// Rows 0 to 2 finish with an end, which leaves the last picture on the map; the others loop by
// restart or jump until stopped from outside.
const uint16_t g_structureAnimScripts[29][32] = {
    {6, 1, 3, 300, 1, 0},
    {6, 0, 1, 0},
    {6, 2, 3, 300, 1, 0},
    {6, 2, 3, 30, 6, 3, 3, 30, 6, 4, 3, 30, 6, 5, 3, 30, 4, 0},
    ANIM_TWO_FRAMES,
    ANIM_TWO_FRAMES,
    {6, 2, 3, 30, 6, 5, 3, 30, 6, 6, 3, 30, 6, 7, 3, 30, 4, 0},
    {6, 8, 3, 30, 6, 9, 3, 30, 4, 0},
    ANIM_TWO_FRAMES,
    {6, 7, 3, 30, 6, 6, 3, 30, 6, 5, 3, 30, 6, 4, 3, 30, 7, ANIM_NEG4},
    {6, 4, 3, 30, 6, 5, 3, 30, 6, 6, 3, 30, 6, 7, 3, 30, 7, ANIM_NEG4},
    ANIM_TWO_FRAMES,
    ANIM_TWO_FRAMES,
    {6, 4, 3, 30, 6, 5, 3, 30, 6, 6, 3, 30, 6, 7, 3, 30, 7, ANIM_NEG4},
    ANIM_TWO_FRAMES,
    ANIM_TWO_FRAMES,
    {6, 2, 3, 30, 6, 5, 3, 30, 6, 3, 3, 30, 6, 4, 3, 30, 6, 2, 3, 30, 6, 5, 3, 30, 6, 4, 3, 30, 7, ANIM_NEG4},
    ANIM_TWO_FRAMES,
    {6, 2, 3, 30, 6, 5, 3, 30, 6, 6, 3, 30, 6, 7, 3, 30, 4, 0},
    {6, 8, 3, 30, 6, 9, 3, 30, 4, 0},
    ANIM_TWO_FRAMES,
    ANIM_TWO_FRAMES,
    ANIM_TWO_FRAMES,
    {6, 8, 3, 60, 6, 9, 3, 60, 6, 6, 3, 60, 6, 5, 3, 60, 6, 2, 3, 60, 6, 3, 3, 60, 7, ANIM_NEG4},
    {6, 2, 3, 60, 6, 3, 3, 60, 4, 0},
    {6, 2, 3, 60, 6, 5, 3, 60, 6, 6, 3, 60, 6, 9, 3, 60, 6, 8, 3, 60, 7, ANIM_NEG4},
    ANIM_TWO_FRAMES,
    ANIM_TWO_FRAMES,
    ANIM_TWO_FRAMES,
};

#undef ANIM_TRACK
#undef ANIM_TWO_FRAMES
#undef ANIM_NEG4

static TileAnimation s_tileAnimations[TILEANIMATION_POOL_SIZE];
// Clock value before which TileAnimation_Tick returns without looking at the slots; 0 forces a
// scan.
static uint32_t s_tileAnimationNextDue;

// The footprint's tiles; those past the map's last row are left out.
static uint8_t FootprintTiles(PackedTile tile, uint16_t layout, PackedTile *out)
{
    // An unknown layout is treated as layout 0, a single tile.
    if (layout >= LAYOUT_MAX) layout = 0;
    uint8_t n = 0;
    for (uint8_t i = 0; i < g_footprintTileCount[layout]; i++) {
        uint32_t t = static_cast<uint32_t>(tile) + g_footprintTiles[layout][i];
        if (t < 4096) out[n++] = static_cast<PackedTile>(t);
    }
    return n;
}

// Frees the slot and undoes its picture over the whole footprint. The hasAnimation mark is cleared
// on the origin tile alone, since TileAnimation_Start sets it only there.
static void StopWithRestore(TileAnimation *a)
{
    PackedTile tile = Tile_PackedFromPos(a->position);
    uint16_t layout = a->layout;
    a->program = nullptr;
    if (tile >= 4096) return;
    g_mapTiles[tile].hasAnimation = 0;

    PackedTile tiles[9];
    uint8_t n = FootprintTiles(tile, layout, tiles);
    for (uint8_t i = 0; i < n; i++) {
        MapTile &cell = g_mapTiles[tiles[i]];
        // Layout 0 keeps its present ground; larger layouts get theirs back from g_terrainCopy.
        if (layout != 0) cell.groundTileId = g_terrainCopy[tiles[i]] & 0x1FF;
        // A tile that is not shown keeps its overlay, so stopping an animation does not uncover
        // it.
        if (Map_IsTileShown(tiles[i])) cell.overlayTileId = 0;
        Map_InvalidateTile(tiles[i], 0, false);
    }
}

void TileAnimation_Reset()
{
    // Frees the slots without restoring pictures; hasAnimation marks on the map stay as they are.
    for (TileAnimation &a : s_tileAnimations) a = TileAnimation{};
    s_tileAnimationNextDue = 0;
}

void TileAnimation_StopAtTile(PackedTile tile)
{
    // The mark spares most calls the scan of the pool. It sits on the origin tile, so asking for
    // another tile of a larger footprint stops nothing.
    if (tile >= 4096 || !g_mapTiles[tile].hasAnimation) return;
    for (TileAnimation &a : s_tileAnimations) {
        if (a.program == nullptr || Tile_PackedFromPos(a.position) != tile) continue;
        StopWithRestore(&a);
        return;
    }
}

void TileAnimation_Start(const uint16_t *program, WorldPos pos, uint16_t layout, uint8_t houseId, uint16_t tileGroup)
{
    PackedTile tile = Tile_PackedFromPos(pos);
    if (tile >= 4096) return;
    // Stopping the old animation first keeps one slot per tile and restores the ground before the
    // new program draws. It happens even if the pool then proves full, in which case the new
    // animation is dropped silently.
    TileAnimation_StopAtTile(tile);

    TileAnimation *slot = nullptr;
    for (TileAnimation &a : s_tileAnimations) {
        if (a.program == nullptr) {
            slot = &a;
            break;
        }
    }
    if (slot == nullptr) return;

    slot->layout = layout;
    slot->houseId = houseId;
    slot->dueTime = g_timerGUI;
    slot->commandIndex = 0;
    slot->program = program;
    slot->tileGroup = static_cast<uint8_t>(tileGroup);
    slot->position = pos;
    // Makes the next tick scan the pool, or the new slot could wait for an older slot's due time.
    s_tileAnimationNextDue = 0;

    MapTile &cell = g_mapTiles[tile];
    cell.houseId = houseId & 7;
    cell.hasAnimation = 1;
}

static void ShowOverlay(TileAnimation *a, int16_t entry)
{
    PackedTile tile = Tile_PackedFromPos(a->position);
    // On a hidden tile the command draws nothing, but the program runs on and later overlays
    // appear once the tile is shown.
    if (tile >= 4096 || !Map_IsTileShown(tile)) return;
    uint16_t id = 0;
    if (!Sprites_TileGroupEntry(a->tileGroup, static_cast<uint16_t>(entry), &id)) return;
    MapTile &cell = g_mapTiles[tile];
    cell.overlayTileId = id & 0x7F;
    cell.houseId = a->houseId & 7;
    Map_InvalidateTile(tile, 0, false);
}

// A tile group holds its pictures row after row, one entry per footprint tile: with 4 tiles, row 2
// uses entries 8 to 11.
static void ShowFootprintRow(TileAnimation *a, int16_t row)
{
    PackedTile tile = Tile_PackedFromPos(a->position);
    if (tile >= 4096) return;
    uint16_t layout = a->layout < LAYOUT_MAX ? a->layout : 0;
    uint8_t count = g_footprintTileCount[layout];

    bool turret = (a->tileGroup == 23 || a->tileGroup == 24) && row > 1;
    uint16_t turretId = 0;
    if (turret) {
        // The turret's picture follows its structure's aim: its direction
        // counts on from the group's first tile id, whatever the group's
        // later entries hold. With no structure on the tile there is
        // nothing to show.
        Structure *s = Structure_AtPackedTile(tile);
        uint16_t first = 0;
        if (s == nullptr || !Sprites_TileGroupEntry(a->tileGroup, 0, &first)) return;
        // Rows above 1 all give this same picture, so the alternating rows of a program merely
        // refresh the aim. With a first id of 100 and a frameOffset of 5 the tile id is 107.
        turretId = static_cast<uint16_t>(first + (s->frameOffset & 7) + 2);
    }

    PackedTile tiles[9];
    uint8_t n = FootprintTiles(tile, layout, tiles);
    for (uint8_t i = 0; i < g_footprintTileCount[layout] && i < n; i++) {
        uint16_t id = turretId;
        if (!turret && !Sprites_TileGroupEntry(a->tileGroup, static_cast<uint16_t>(row * count + i), &id)) continue;
        MapTile &cell = g_mapTiles[tiles[i]];
        // An unchanged ground id skips the redraw and the minimap update, and leaves the cell's
        // houseId alone too.
        if (cell.groundTileId == (id & 0x1FF)) continue;
        cell.groundTileId = id & 0x1FF;
        cell.houseId = a->houseId & 7;
        // The ground changes on hidden tiles as well; only their overlay is spared.
        if (Map_IsTileShown(tiles[i])) cell.overlayTileId = 0;
        Map_InvalidateTile(tiles[i], 0, false);
        Map_QueueMinimapTile(tiles[i]);
    }
}

// Runs the slot's next command; the slot may be freed by it.
static void RunCommand(TileAnimation *a)
{
    uint8_t index = a->commandIndex;
    uint16_t opcode = a->program[index * 2];
    int16_t argument = static_cast<int16_t>(a->program[index * 2 + 1]);
    // Advanced before the command runs, so that restart and jump can overwrite it.
    a->commandIndex = static_cast<uint8_t>(index + 1);

    switch (opcode) {
    case TILEANIM_END: {
        PackedTile tile = Tile_PackedFromPos(a->position);
        // Unlike a stop, an end leaves the ground and overlay as last drawn.
        a->program = nullptr;
        if (tile < 4096) {
            g_mapTiles[tile].hasAnimation = 0;
            Map_InvalidateTile(tile, 0, false);
        }
        break;
    }
    case TILEANIM_OVERLAY: ShowOverlay(a, argument); break;
    // Adds 0 to 3 to the wait, so 30 becomes 30 to 33 and animations started together drift apart.
    // It counts from the present clock, not the old due time, so a late slot does not hurry to
    // catch up.
    case TILEANIM_WAIT: a->dueTime = g_timerGUI + static_cast<uint32_t>(argument + (Random_ShiftByte() & 3)); break;
    case TILEANIM_RESTART: a->commandIndex = 0; break;
    case TILEANIM_SOUND:
        // The position travels as one word with x in the low half: x 0x0180 and y 0x0280 give
        // 0x02800180.
        Sound_PlayAtTile(static_cast<uint16_t>(argument), static_cast<uint32_t>(a->position.x) | static_cast<uint32_t>(a->position.y) << 16);
        break;
    case TILEANIM_FOOTPRINT: ShowFootprintRow(a, argument); break;
    case TILEANIM_JUMP: a->commandIndex = static_cast<uint8_t>(index + argument); break;
    case TILEANIM_GROUP: a->tileGroup = static_cast<uint8_t>(argument); break;
    // Takes TILEANIM_STOP and any opcode outside the list.
    default: StopWithRestore(a); break;
    }
}

void TileAnimation_Tick()
{
    if (g_timerGUI < s_tileAnimationNextDue) return;
    // Raised first so that the minimum below can settle on the earliest running slot; without this
    // the value could never move forward.
    s_tileAnimationNextDue += 10000;

    for (TileAnimation &a : s_tileAnimations) {
        if (a.program == nullptr) continue;
        // Only a wait moves dueTime, so after any other command the slot is still due and its next
        // command runs on the following call.
        if (a.dueTime <= g_timerGUI) RunCommand(&a);
        // Tested again because the command may have freed the slot, whose old due time must no
        // longer count.
        if (a.program != nullptr) s_tileAnimationNextDue = std::min(s_tileAnimationNextDue, a.dueTime);
    }
}

const TileAnimation *TileAnimation_Get(uint16_t slot)
{
    return slot < TILEANIMATION_POOL_SIZE ? &s_tileAnimations[slot] : nullptr;
}
