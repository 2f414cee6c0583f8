// The minimap: radar view of terrain and units, or only the player's own
// structures without the radar; tiles under the frame stay unplotted so the
// frame remains whole.
#include "gui/minimap.h"

#include "frame/game.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/spritedraw.h"
#include "gui/sprites.h"
#include "gui/viewport.h"
#include "world/house.h"
#include "world/map.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <cstring>

// One bit a tile, set where the viewport frame covers it: tile 650 is bit 2 of byte 81.
// Minimap_PlotTile refuses these tiles.
uint8_t g_minimapFrameBits[512];

// Where the frame was last put, 0xFFFF for none; its bits can be cleared only by starting from
// this same tile.
static PackedTile s_minimapFrameTile;
static constexpr uint16_t MINIMAP_WINDOW = 3;

namespace {

bool TestBit(const uint8_t *bits, PackedTile t) { return (bits[t >> 3] & (1u << (t & 7))) != 0; }

// Indices 0 to 14 run along the top row, 15 to 30 alternate between the left and right columns, 31
// to 45 run along row 9. Index 18 gives 64 * (3 / 2 + 1) + 14 = 142: row 2, column 14.
constexpr uint16_t MakeOffset(int i)
{
    if (i < 15) return static_cast<uint16_t>(i);
    if (i < 31) return static_cast<uint16_t>(64 * ((i - 15) / 2 + 1) + ((i - 15) % 2) * 14);
    return static_cast<uint16_t>(576 + (i - 31));
}

struct FrameOffsets {
    uint16_t v[47];
    constexpr FrameOffsets() : v()
    {
        for (int i = 0; i < 46; i++) v[i] = MakeOffset(i);
        v[46] = 0xFFFF;
    }
};
// Top row, the left and right columns of rows 1..8, then the bottom row.
constexpr FrameOffsets s_minimapFrameOffsets;

// The palette index of a house, none (0xFFFF) for a damaged house number.
uint16_t HouseColour(uint8_t house) { return house < HOUSE_MAX ? g_houseTypeInfo[house].colourBase : 0xFFFF; }

void SetFrameBits(PackedTile origin, bool on)
{
    for (int i = 0; s_minimapFrameOffsets.v[i] != 0xFFFF; i++) {
        // Masking to 4096 tiles wraps a frame that runs past the map's end back into the table;
        // Map_MoveMinimapFrame masks the same way when it repaints.
        const PackedTile t = static_cast<PackedTile>((origin + s_minimapFrameOffsets.v[i]) & 0xFFF);
        if (on) g_minimapFrameBits[t >> 3] |= static_cast<uint8_t>(1u << (t & 7));
        else g_minimapFrameBits[t >> 3] &= static_cast<uint8_t>(~(1u << (t & 7)));
    }
}

} // namespace

bool Minimap_PlotTile(PackedTile tile)
{
    const uint16_t scale = g_scenario.mapScale;
    if ((tile & 0xF000) != 0 || scale > 2 || !Map_InPlayBounds(tile) || TestBit(g_minimapFrameBits, tile)) return false;
    const MapPlayArea r = Map_PlayArea();
    const int x = (tile % 64 - r.x) * (scale + 1), y = (tile / 64 - r.y) * (scale + 1);
    const House *player = House_PoolGet(static_cast<uint8_t>(g_playerHouseId));
    const MapTile &cell = g_mapTiles[tile];

    uint16_t colour = 12;
    int sprite = -1;
    if ((cell.isUnveiled && player != nullptr && player->flags.radarOn) || g_debugScenario != 0) {
        const uint8_t k = Map_TerrainTypeAt(tile);
        const uint16_t terrainColour = k < TERRAIN_MAX ? g_terrainTypeInfo[k].minimapColour : 12;
        // Scale 1 takes the terrain's own sprite and scale 2 the one after it; at scale 0 only the
        // colour is used.
        uint16_t spriteColour = k < TERRAIN_MAX ? static_cast<uint16_t>(g_terrainTypeInfo[k].minimapSprite + scale - 1) : 0xFFFF;
        colour = terrainColour;
        uint8_t house = 0xFF;
        // A terrain colour of 0xFFFF means the tile shows its owner's colour instead. A unit on
        // the tile then overrides that owner, and a sandworm overrides both.
        if (terrainColour == 0xFFFF) house = static_cast<uint8_t>(cell.houseId);
        bool worm = false;
        if (cell.hasUnit) {
            Object *o = Object_AtTile(tile);
            if (o != nullptr && o->flags.isUnit) {
                const Unit *u = reinterpret_cast<const Unit *>(o);
                if (u->o.type == UNIT_SANDWORM) worm = true;
                else house = Unit_CurrentHouse(u);
            }
        }
        if (worm) {
            colour = 255;
            spriteColour = static_cast<uint16_t>(54 + scale);
        } else if (house != 0xFF) {
            colour = HouseColour(house);
            // House 2 at scale 1 gives sprite 30 + 4 + 1 = 35, at scale 2 sprite 36.
            spriteColour = house < HOUSE_MAX ? static_cast<uint16_t>(30 + 2 * house + scale) : 0xFFFF;
            if (colour == 0xFFFF) colour = 12;
        }
        sprite = spriteColour;
    } else {
        Object *o = cell.hasStructure ? Object_AtTile(tile) : nullptr;
        if (o != nullptr && !o->flags.isUnit && o->houseId == g_playerHouseId && o->houseId < HOUSE_MAX) {
            colour = HouseColour(o->houseId);
            sprite = 30 + 2 * o->houseId + scale;
        } else {
            sprite = g_terrainTypeInfo[6].minimapSprite + scale - 1;   // the unknown tile
        }
    }
    if (scale == 0) {
        GFX_PlotPixel(256 + x, 136 + y, static_cast<uint8_t>(colour));
    } else if (sprite >= 0) {
        const Sprite *s = Sprites_Get(static_cast<uint16_t>(sprite));
        if (s != nullptr) Draw_Sprite(-1, s, x, y, MINIMAP_WINDOW, DRAWSPRITE_WINDOW_RELATIVE);
    }
    return true;
}

void Map_MoveMinimapFrame(PackedTile tile, bool force)
{
    if (g_selectionType == 0) return;
    if (tile == s_minimapFrameTile && tile != 0xFFFF && !force) return;
    // Asked before screen 1 is selected: the copy at the end is made just for a caller drawing on
    // the display, and one working on another screen has to copy the square itself.
    const bool toDisplay = GFX_IsSelectedScreen(0);
    const ScreenId old = GFX_SelectScreen(1);
    const uint16_t scale = g_scenario.mapScale;
    bool removed = false;
    if (s_minimapFrameTile != 0xFFFF && tile != s_minimapFrameTile) {
        // The bits go first, since Minimap_PlotTile skips tiles marked as under the frame and the
        // old outline would stay.
        SetFrameBits(s_minimapFrameTile, false);
        for (int i = 0; s_minimapFrameOffsets.v[i] != 0xFFFF; i++) {
            Minimap_PlotTile(static_cast<PackedTile>((s_minimapFrameTile + s_minimapFrameOffsets.v[i]) & 0xFFF));
        }
        removed = true;
    }
    if (tile != 0xFFFF && scale <= 2) {
        const MapPlayArea r = Map_PlayArea();
        const int x = 256 + (tile % 64 - r.x) * (scale + 1), y = 136 + (tile / 64 - r.y) * (scale + 1);
        // The frame spans 15 by 10 tiles: at scale 1 the outline runs from x to x + 29 and from y
        // to y + 19, 30 by 20 pixels.
        Draw_RectOutline(x, y, x + 14 + 15 * scale, y + 9 + 10 * scale, 15);
        SetFrameBits(tile, true);
    }
    if (removed && toDisplay) {
        Cursor_HideLocked();
        Draw_CopyScreenRegion(32, 136, 32, 136, 8, 64, 1, 0);
        Cursor_ShowLocked();
    }
    GFX_SelectScreen(old);
    s_minimapFrameTile = tile;
}

void Minimap_RenderAll(uint16_t flag)
{
    // Without a scenario's map scale there is no square to show.
    if (g_scenario.mapScale > 2) return;
    ScreenId old = 0;
    if (flag == 0) old = GFX_SelectScreen(1);
    for (uint16_t t = 0; t < 4096; t++) Minimap_PlotTile(t);
    // The loop skipped the tiles under the frame, so the frame is forced to be drawn again even
    // when it has not moved.
    Map_MoveMinimapFrame(g_tacticalPos, true);
    if (flag == 0) {
        GFX_SelectScreen(old);
        Cursor_ShieldWindow(MINIMAP_WINDOW);
        Draw_CopyScreenRegion(32, 136, 32, 136, 8, 64, 1, 0);
        Cursor_UnshieldWindow(MINIMAP_WINDOW);
    }
}

void Minimap_DrainQueue(bool scrolled)
{
    if (g_minimapDirtyCount == 0) return;
    const uint16_t scale = g_scenario.mapScale > 2 ? 0 : g_scenario.mapScale;
    const ScreenId old = GFX_SelectScreen(1);
    Cursor_ShieldWindow(MINIMAP_WINDOW);
    const MapPlayArea r = Map_PlayArea();
    int first = 64, last = -1;
    bool underFrame = false;
    const uint16_t count = g_minimapDirtyCount < MAP_MINIMAP_LIST_SIZE ? g_minimapDirtyCount : MAP_MINIMAP_LIST_SIZE;
    for (uint16_t i = 0; i < count; i++) {
        const PackedTile t = g_minimapDirtyList[i] & 0xFFF;
        g_minimapDirtyBits[t >> 3] &= static_cast<uint8_t>(~(1u << (t & 7)));
        if (TestBit(g_minimapFrameBits, t)) underFrame = true;
        if (Minimap_PlotTile(t)) {
            const int row = (t / 64 - r.y) * (scale + 1);
            if (row < first) first = row;
            if (row > last) last = row;
        }
    }
    if (underFrame) Map_MoveMinimapFrame(g_tacticalPos, true);
    if (scrolled) { first = 0; last = 63 - scale; }
    // first and last are the top pixel lines of tiles. At scale 1, tiles in rows 3 and 5 give 6
    // and 10, so 10 - 6 + 1 + 1 = 6 lines are copied from y 142. If nothing was plotted and
    // nothing scrolled, last stays -1 and no copy is made.
    if (last >= first) Draw_CopyScreenRegion(32, 136 + first, 32, 136 + first, 8, last - first + 1 + scale, 1, 0);
    GFX_SelectScreen(old);
    Cursor_UnshieldWindow(MINIMAP_WINDOW);

    // A full list may have left out tiles whose bits are still set. The bits of the tiles just
    // handled were cleared above, so a scan of the bits refills the list with the rest, and what
    // exceeds it waits for a later call.
    if (count == MAP_MINIMAP_LIST_SIZE) {
        uint16_t n = 0;
        for (uint16_t t = 0; t < 4096 && n < MAP_MINIMAP_LIST_SIZE; t++) {
            if (TestBit(g_minimapDirtyBits, t)) g_minimapDirtyList[n++] = t;
        }
        g_minimapDirtyCount = n;
    } else {
        g_minimapDirtyCount = 0;
    }
}
