// The viewport: 15 by 10 tiles in window 2, drawn on work screen 1 from the
// world's redraw marks and copied to the display row range by row range.
#include "gui/viewport.h"

#include "frame/game.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/dissolve.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/minimap.h"
#include "gui/spritedraw.h"
#include "gui/text.h"
#include "gui/tiles.h"
#include "world/explosion.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/tileanimation.h"
#include "world/unit.h"

#include <algorithm>
#include <cstring>

// Top left tile of the view, packed as row * 64 + column. Scrolling and centring write the Next
// value; GUI_FrameUpdate compares the two to find the scroll distance and then makes them equal.
PackedTile g_tacticalPos;
PackedTile g_tacticalPosNext;
PackedTile g_mapCursorPos;
PackedTile g_mapCursorPosNext;
// The tile whose footprint is marked in g_selectionBits; 0xFFFF means that none is.
PackedTile g_selectionTile = 0xFFFF;
uint16_t g_selectionLayout;
uint16_t g_selectionWidth = 1;
uint16_t g_selectionHeight = 1;
uint8_t g_viewportRedrawAll;
const char *g_viewportMessage;
// Counts down by one at each blink, and the message shows while the value is odd: from 4 it goes
// to 3 (shown), 2 (hidden), 1 (shown) and 0 (finished).
uint16_t g_viewportMessageFlags;
uint16_t g_airUnitsToDraw;
uint16_t g_groundUnitsToDraw;

static uint32_t s_viewportMessageNextBlink;

namespace {

// How one direction is drawn: a step from the type's first sprite and the mirror bits for the draw
// call.
struct DirEntry {
    uint8_t offset, flags;
};

// Five sprites serve eight directions: 5, 6 and 7 reuse the sprites of 3, 2 and 1, mirrored.
constexpr DirEntry s_tableD1[8] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {3, 1}, {2, 1}, {1, 1}};
constexpr DirEntry s_tableD2[8] = {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}, {1, 1}, {1, 1}, {1, 1}};
constexpr DirEntry s_tableD3[8] = {{0, 0}, {1, 0}, {2, 0}, {1, 2}, {0, 2}, {1, 3}, {2, 1}, {1, 1}};
constexpr DirEntry s_tableD4[16] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {3, 2}, {2, 2}, {1, 2},
                                    {0, 2}, {3, 3}, {2, 3}, {3, 3}, {4, 1}, {3, 1}, {2, 1}, {1, 1}};
// Turns a four-step animation into three sprites, with sprite 0 shown between the other two.
constexpr uint8_t s_groundFrameStep[4] = {0, 1, 0, 2};
constexpr uint8_t s_airFrameStep[4] = {2, 1, 0, 1};
constexpr int8_t s_turret126[8][2] = {{0, -5}, {0, -5}, {2, -3}, {2, -1}, {-1, -3}, {-2, -1}, {-2, -3}, {-1, -5}};
constexpr int8_t s_turret136[8][2] = {{0, -4}, {-1, -3}, {2, -4}, {0, -3}, {-1, -3}, {0, -3}, {-2, -4}, {1, -3}};
constexpr int8_t s_dustOffsets[8][2] = {{0, 7}, {-7, 6}, {-14, 1}, {-9, -6}, {0, -9}, {9, -6}, {14, 1}, {7, 6}};
constexpr int8_t s_joltOffsets[8][2] = {{0, 0}, {0, -1}, {1, 0}, {0, -1}, {1, 0}, {0, 0}, {1, 0}, {0, 0}};
constexpr int8_t s_scrollSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

constexpr uint16_t VIEWPORT_WINDOW = 2;
constexpr uint16_t SPRITE_SELECTION_MARKER = 6;

// One bit per tile, eight tiles to a byte: tile 130 is bit 2 of byte 16. The tile number is not
// checked here; the map has tiles 0 to 4095.
bool TestBit(const uint8_t *bits, PackedTile t) { return (bits[t >> 3] & (1u << (t & 7))) != 0; }
void SetBit(uint8_t *bits, PackedTile t) { bits[t >> 3] |= static_cast<uint8_t>(1u << (t & 7)); }
void ClearBit(uint8_t *bits, PackedTile t) { bits[t >> 3] &= static_cast<uint8_t>(~(1u << (t & 7))); }

// Houses from map cells or a saved game's records can hold 6 or 7: those
// draw in the colours of house 0.
uint8_t SafeHouse(uint8_t house) { return house < HOUSE_MAX ? house : 0; }

uint16_t AddSprite(ViewportSpriteCommand *out, uint16_t n, int sprite, int dx, int dy, uint16_t flags)
{
    // A computed id outside 0..0xFFFE draws nothing (Sprites_Get is NULL there).
    out[n].spriteId = (sprite < 0 || sprite > 0xFFFE) ? 0xFFFF : static_cast<uint16_t>(sprite);
    // out has no length, so the caller must leave room: a ground unit yields up to four commands
    // (body, dust, turret, smoke) and an air unit up to two.
    out[n].dx = static_cast<int16_t>(dx);
    out[n].dy = static_cast<int16_t>(dy);
    out[n].flags = flags;
    return static_cast<uint16_t>(n + 1);
}

uint8_t Direction8(uint8_t orientation) { return Tile_OrientationTo8(orientation) & 7; }
// Rounds to the nearest of 16 directions. The mask closes the circle: 250 + 8 = 258 gives 16,
// which becomes direction 0.
uint8_t Direction16(uint8_t orientation) { return static_cast<uint8_t>(((orientation + 8) >> 4) & 15); }

} // namespace

bool Map_WorldToViewport(WorldPos pos, int16_t *x, int16_t *y)
{
    // A tile is 256 position units and 16 pixels wide, hence the shift by 4. With the view at
    // column 10, x = 2688 gives 168 - 160 = 8. The result is relative to the viewport, not the
    // screen.
    int px = (pos.x >> 4) - 16 * (g_tacticalPosNext % 64);
    int py = (pos.y >> 4) - 16 * ((g_tacticalPosNext / 64) % 64);
    if (x != nullptr) *x = static_cast<int16_t>(px);
    if (y != nullptr) *y = static_cast<int16_t>(py);
    // The view is 240 by 160 pixels; the extra tile on each side lets through sprites that reach
    // in from beyond the edge. x and y are written even when the answer is false.
    return px >= -16 && px <= 256 && py >= -16 && py <= 176;
}

void Map_ScrollViewport(uint8_t direction)
{
    const MapPlayArea r = Map_PlayArea();
    const int dx = s_scrollSteps[direction & 7][0], dy = s_scrollSteps[direction & 7][1];
    // The step starts from the position last drawn, not from the Next value, so several calls
    // before one frame update still move the view by one tile at most in each direction.
    int left = std::min(std::max(g_tacticalPos % 64 + dx, static_cast<int>(r.x)), r.x + r.width - 15);
    int top = std::min(std::max(g_tacticalPos / 64 % 64 + dy, static_cast<int>(r.y)), r.y + r.height - 10);
    g_tacticalPosNext = static_cast<PackedTile>(top * 64 + left);
}

void Map_CentreViewportOn(PackedTile tile)
{
    const MapPlayArea r = Map_PlayArea();
    // Puts the tile in column 7 and row 5 of the view unless the play area's edge is too near. In
    // an area from column 1, 62 wide, tile column 60 asks for 53 and gets 48. The left and top
    // limits come last and win in an area smaller than the view.
    int left = std::max(std::min(tile % 64 - 7, r.x + r.width - 15), static_cast<int>(r.x));
    int top = std::max(std::min(tile / 64 % 64 - 5, r.y + r.height - 10), static_cast<int>(r.y));
    g_tacticalPosNext = static_cast<PackedTile>(top * 64 + left);
}

void Map_MarkSelectionArea(PackedTile tile, bool on)
{
    for (int row = 0; row < g_selectionHeight; row++) {
        for (int col = 0; col < g_selectionWidth; col++) {
            const int t = tile + 64 * row + col;
            // A footprint at the lower edge can reach past the last map row; those tiles are
            // skipped.
            if (t < 0 || t >= 4096) continue;
            Map_InvalidateTile(static_cast<PackedTile>(t), 0, false);
            if (on) SetBit(g_selectionBits, static_cast<PackedTile>(t));
            else ClearBit(g_selectionBits, static_cast<PackedTile>(t));
        }
    }
}

// Takes the marks off the old tile and puts them on the new one; 0xFFFF as the argument just
// removes them. Both steps use the current selection size, so the size may change only while no
// marker is set. The old tile is returned so that a caller can put it back.
PackedTile Map_MoveSelectionMarker(PackedTile tile)
{
    const PackedTile old = g_selectionTile;
    if (tile == old) return old;
    if (old != 0xFFFF) Map_MarkSelectionArea(old, false);
    if (tile != 0xFFFF) Map_MarkSelectionArea(tile, true);
    g_selectionTile = tile;
    return old;
}

uint16_t Map_SetSelectionLayout(uint16_t layout)
{
    const uint16_t previous = g_selectionLayout;
    // A value with bit 0x80 set changes nothing, and the caller just learns the current layout.
    if ((layout & 0x80) != 0) return previous;
    // The marks must come off while the old width and height still hold, or some of the old
    // footprint would stay marked.
    const PackedTile old = Map_MoveSelectionMarker(0xFFFF);
    // An unknown layout gets the size of layout 0, though g_selectionLayout keeps the value as
    // passed.
    const uint16_t l = layout < LAYOUT_MAX ? layout : 0;
    g_selectionWidth = g_footprintSize[l][0];
    g_selectionHeight = g_footprintSize[l][1];
    g_selectionLayout = layout;
    Map_MoveSelectionMarker(old);
    return previous;
}

// Builds the colour table for a sprite that carries its own 16 colours, and moves its house
// colours to the given house. Returns false for a null sprite or one without such colours; the
// table is then left unwritten and must not be used.
bool Viewport_MakeHouseRemap(const Sprite *sprite, std::span<uint8_t, 256> table, uint8_t houseId)
{
    if (sprite == nullptr || (sprite[0] & 1) == 0) return false;
    memcpy(table.data(), sprite + SPRITE_HEADER_SIZE, 16);
    for (int i = 16; i < 256; i++) table[i] = static_cast<uint8_t>(i);
    if (houseId == 0) return true;
    for (int i = 0; i < 16; i++) {
        // For house 3, 0x92 becomes 0xC2. The range ends at 0x98, so 0x99 to 0x9F keep their
        // colour.
        if (table[i] >= 0x90 && table[i] <= 0x98) table[i] = static_cast<uint8_t>(table[i] + 16 * houseId);
    }
    return true;
}

// Lists the sprites of a ground unit in drawing order, so that later ones cover earlier ones:
// body, harvesting dust, turret, smoke. The offsets are in pixels from the unit's position.
// Returns the number of commands.
uint16_t Viewport_GroundUnitSprites(const Unit *unit, ViewportSpriteCommand *out)
{
    const UnitTypeInfo &t = g_unitTypeInfo[unit->o.type < UNIT_MAX ? unit->o.type : 0];
    const int f = unit->animFrame;
    const uint8_t d = Direction8(static_cast<uint8_t>(unit->orientation[0].currentDirection));
    uint16_t n = 0;

    int body = t.spriteId;
    uint16_t mirror = 0;
    if (f < 0 && t.altSpriteId != 0) {
        // Negative frames count through the alternate sprites: -1 is the first and -3 the third.
        body = t.altSpriteId - f - 1;
    } else {
        switch (t.drawMode) {
        case 1: case 2:
            if (t.movementType != MOVEMENT_SLITHER) {
                body += s_tableD1[d].offset;
                mirror = s_tableD1[d].flags;
            }
            break;
        case 3:
            // Three sprites for each drawn direction. Direction 6 at frame 3 gives 3 * 1 + 2 = 5
            // sprites past the first, mirrored.
            body += 3 * s_tableD2[d].offset + s_groundFrameStep[f & 3];
            mirror = s_tableD2[d].flags;
            break;
        case 4:
            body += 4 * s_tableD2[d].offset + (f & 3);
            mirror = s_tableD2[d].flags;
            break;
        default: break;
        }
    }
    n = AddSprite(out, n, body, 0, 0, mirror);

    // The test for f >= 0 also keeps f % 3 below from going negative and picking a wrong sprite.
    if (unit->o.type == UNIT_HARVESTER && unit->action == ACTION_HARVEST && f >= 0) {
        const PackedTile tile = Tile_PackedFromPos(unit->o.position);
        const uint8_t k = Map_TerrainTypeAt(tile);
        if (k == TERRAIN_SPICE || k == TERRAIN_THICK_SPICE) {
            n = AddSprite(out, n, 223 + 3 * s_tableD1[d].offset + f % 3, s_dustOffsets[d][0], s_dustOffsets[d][1],
                          s_tableD1[d].flags);
        }
    }

    if (f >= 0 && t.turretSpriteId != 0xFFFF) {
        // With type flag 0x20 the turret turns on its own; otherwise it faces the way the body
        // does.
        const uint8_t td = (t.o.typeFlags & 0x20) != 0
                               ? Direction8(static_cast<uint8_t>(unit->orientation[1].currentDirection)) : d;
        int ox = 0, oy = 0;
        switch (t.turretSpriteId) {
        case 126: ox = s_turret126[td][0]; oy = s_turret126[td][1]; break;
        case 136: ox = s_turret136[td][0]; oy = s_turret136[td][1]; break;
        case 141: oy = -2; break;
        case 146: oy = -3; break;
        default: break;
        }
        n = AddSprite(out, n, t.turretSpriteId + s_tableD1[td].offset, ox, oy, s_tableD1[td].flags);
    }

    if (unit->o.flags.isSmoking) {
        static constexpr uint8_t smoke[4] = {180, 181, 182, 181};
        n = AddSprite(out, n, smoke[f & 3], 0, -14, 0);
    }
    return n;
}

uint16_t Viewport_AirUnitSprites(const Unit *unit, ViewportSpriteCommand *out)
{
    const UnitTypeInfo &t = g_unitTypeInfo[unit->o.type < UNIT_MAX ? unit->o.type : 0];
    const uint8_t o = static_cast<uint8_t>(unit->orientation[0].currentDirection);
    int sprite = t.spriteId;
    uint16_t mirror = 0;
    switch (t.drawMode) {
    case 0:
        if (unit->o.flags.bulletBig) sprite++;
        break;
    case 1: {
        const uint8_t d = Direction8(o);
        sprite += s_tableD3[d].offset;
        mirror = s_tableD3[d].flags;
        break;
    }
    case 2: {
        const uint8_t d = Direction16(o);
        sprite += s_tableD4[d].offset;
        mirror = s_tableD4[d].flags;
        break;
    }
    case 5: {
        const uint8_t d = Direction8(o);
        // Three wing positions per drawn direction: direction 2 at frame 0 gives 2 * 3 + 2 = 8
        // sprites past the first.
        sprite += s_tableD3[d].offset * 3 + s_airFrameStep[unit->animFrame & 3];
        mirror = s_tableD3[d].flags;
        break;
    }
    default: break;
    }
    if ((t.unitFlags & 0x400) != 0 && unit->o.flags.altSprite) sprite += 5;
    if (unit->o.type == UNIT_CARRYALL && unit->o.flags.carrying) sprite += 3;

    uint16_t n = 0;
    // The shadow comes first, so that the unit itself covers it where they overlap.
    if ((t.o.typeFlags & 1) != 0) n = AddSprite(out, n, sprite, 1, 3, static_cast<uint16_t>(mirror | 0x8000u));
    return AddSprite(out, n, sprite, 0, 0, mirror);
}

namespace {

// A command's flag 0x8000 marks the shadow of an air unit.
void DrawUnitSprites(const Unit *unit, const ViewportSpriteCommand *cmds, uint16_t count, int x, int y, bool ground)
{
    const UnitTypeInfo &t = g_unitTypeInfo[unit->o.type < UNIT_MAX ? unit->o.type : 0];
    // On a deviated ground unit the body takes the deviated house's colours, while the sprites
    // after it use the current house.
    const uint8_t house = SafeHouse(unit->deviation != 0 && ground ? unit->deviatedHouse : Unit_CurrentHouse(unit));
    const uint8_t turretHouse = SafeHouse(Unit_CurrentHouse(unit));
    // The highlight is used up by the first sprite drawn, normally the body; turret and smoke keep
    // their usual colours.
    bool lightPending = ground && unit->o.flags.highlighted && unit->o.type != UNIT_SANDWORM;
    for (uint16_t i = 0; i < count; i++) {
        const Sprite *s = Sprites_Get(cmds[i].spriteId);
        if (s == nullptr) continue;
        uint16_t flags = static_cast<uint16_t>(DRAWSPRITE_CENTRED | DRAWSPRITE_WINDOW_RELATIVE | (cmds[i].flags & 3));
        const int px = x + cmds[i].dx, py = y + cmds[i].dy;
        if ((cmds[i].flags & 0x8000) != 0) {
            // Shadow mode (table and blur bits together): the ground under
            // the sprite's pixels goes through the shade table.
            if (g_shadeRemap != nullptr) {
                Draw_Sprite(1, s, px, py, VIEWPORT_WINDOW,
                            static_cast<uint16_t>(flags | DRAWSPRITE_TABLE | DRAWSPRITE_BLUR), g_shadeRemap, 1);
            }
            continue;
        }
        uint8_t table[256];
        const bool own = Viewport_MakeHouseRemap(s, table, i > 0 && ground ? turretHouse : house);
        if ((t.o.typeFlags & 0x10) != 0) flags |= DRAWSPRITE_BLUR;
        if (lightPending && g_lightRemap != nullptr) {
            lightPending = false;
            if (own) {
                // Both tables are passed here, so that the house colours and the highlight work
                // together; a sprite without its own colours needs just the light table.
                Draw_Sprite(1, s, px, py, VIEWPORT_WINDOW,
                            static_cast<uint16_t>(flags | DRAWSPRITE_CALLER_REMAP | DRAWSPRITE_TABLE), table,
                            g_lightRemap, 1);
            } else {
                Draw_Sprite(1, s, px, py, VIEWPORT_WINDOW, static_cast<uint16_t>(flags | DRAWSPRITE_TABLE),
                            g_lightRemap, 1);
            }
            continue;
        }
        if (own) {
            Draw_Sprite(1, s, px, py, VIEWPORT_WINDOW, static_cast<uint16_t>(flags | DRAWSPRITE_CALLER_REMAP), table);
        } else {
            Draw_Sprite(1, s, px, py, VIEWPORT_WINDOW, flags);
        }
    }
}

void DrawSelectionMarker(int x, int y)
{
    const Sprite *s = Sprites_Get(SPRITE_SELECTION_MARKER);
    if (s != nullptr) Draw_Sprite(1, s, x, y, VIEWPORT_WINDOW, static_cast<uint16_t>(DRAWSPRITE_CENTRED | DRAWSPRITE_WINDOW_RELATIVE));
}

bool UnitIsVisible(const Unit *u)
{
    const PackedTile tile = Tile_PackedFromPos(u->o.position);
    // The debug scenario shows units under the veil too. Otherwise the range test must come first,
    // since it guards the array access.
    return g_debugScenario != 0 || (tile < 4096 && g_mapTiles[tile].isUnveiled);
}

// Tells whether a unit must be drawn in this frame, and clears its redraw mark when the answer is
// true. The caller tests visibility afterwards, so the mark of a hidden or distant unit is used up
// as well. A unit is also drawn when the tile below it was redrawn, since that painted over it.
bool UnitNeedsDraw(Unit *u, bool force)
{
    if (!u->o.flags.used) return false;
    const PackedTile tile = Tile_PackedFromPos(u->o.position);
    const bool marked = u->o.flags.redrawAir && !u->o.flags.isNotOnMap;
    const bool tileRedraw = tile < 4096 && TestBit(g_redrawTileBits, tile);
    if (!force && !marked && !tileRedraw) return false;
    u->o.flags.redrawAir = 0;
    return true;
}

void DrawTile(PackedTile t, int x, int y)
{
    const MapTile &cell = g_mapTiles[t];
    const uint8_t house = SafeHouse(static_cast<uint8_t>(cell.houseId));
    // A fully veiled tile is a plain block of colour 12, with no ground drawn under it.
    if (g_debugScenario == 0 && cell.overlayTileId == g_tileIdVeiled) {
        Draw_FillRect(x, y, x + 15, y + 15, 12);
        return;
    }
    GFX_DrawIconTile(static_cast<uint16_t>(cell.groundTileId), x, y, house);
    if (cell.overlayTileId != 0 && g_debugScenario == 0) GFX_DrawIconTile(static_cast<uint16_t>(cell.overlayTileId), x, y, house);
}

} // namespace

// Builds the view on screen 1 from bottom to top and, unless workScreen is set, copies the changed
// parts to the display. The tile step sets the redraw bits that the unit and explosion steps read,
// so it has to come first, and the bits may be cleared only after the air units.
void Viewport_Render(uint8_t forceAll, uint8_t scrolled, uint8_t workScreen)
{
    const ScreenId oldScreen = GFX_SelectScreen(1);
    const bool force = forceAll != 0;
    int rangeLeft[10], rangeRight[10];
    // Left 15 and right -1 mark a row with nothing to copy; the first changed tile replaces both.
    for (int r = 0; r < 10; r++) { rangeLeft[r] = 15; rangeRight[r] = -1; }
    bool changed = false;
    const PackedTile origin = g_tacticalPosNext & 0xFFF;
    const int left = origin % 64, top = origin / 64;

    // 1. Tiles.
    if (g_redrawTileCount != 0 || force) {
        // For the display one more column is handled, just right of the view. Its redraw bits
        // bring back units standing there that reach into view, but it never widens the copied
        // range.
        const int lastCol = workScreen != 0 ? 14 : 15;
        for (int row = 0; row < 10 && top + row < 64; row++) {
            for (int col = 0; col <= lastCol && left + col < 64; col++) {
                const PackedTile t = static_cast<PackedTile>((top + row) * 64 + left + col);
                bool drawn = false;
                if (force || TestBit(g_redrawAreaBits, t)) {
                    DrawTile(t, 16 * col, 40 + 16 * row);
                    SetBit(g_redrawTileBits, t);
                    drawn = true;
                }
                if (col == 15) continue;
                // A tile may be marked in g_redrawTileBits alone: its ground is not redrawn here,
                // but it still belongs to the part that is copied.
                if (drawn || (!force && TestBit(g_redrawTileBits, t))) {
                    rangeLeft[row] = std::min(rangeLeft[row], col);
                    rangeRight[row] = std::max(rangeRight[row], col);
                    changed = true;
                }
            }
        }
        g_redrawTileCount = 0;
    }

    // 2. Sandworms, in shimmer.
    {
        PoolFilter filter = {0xFF, UNIT_SANDWORM, 0xFFFF};
        for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
            if (!u->o.flags.redrawAir && !force) continue;
            u->o.flags.redrawAir = 0;
            if (!UnitIsVisible(u)) continue;
            const Sprite *s = Sprites_Get(g_unitTypeInfo[UNIT_SANDWORM].spriteId);
            uint8_t table[256];
            const bool own = Viewport_MakeHouseRemap(s, table, SafeHouse(Unit_CurrentHouse(u)));
            const uint16_t flags = static_cast<uint16_t>(DRAWSPRITE_CENTRED | DRAWSPRITE_WINDOW_RELATIVE | DRAWSPRITE_BLUR |
                                                         (own ? DRAWSPRITE_CALLER_REMAP : 0));
            // The worm is drawn at its present place and its two previous ones, which leaves a
            // trail of shimmer.
            const WorldPos positions[3] = {u->o.position, u->prevPosition, u->prevPosition2};
            for (const WorldPos &p : positions) {
                int16_t x, y;
                if (s == nullptr || !Map_WorldToViewport(p, &x, &y)) continue;
                if (own) Draw_Sprite(1, s, x, y, VIEWPORT_WINDOW, flags, table);
                else Draw_Sprite(1, s, x, y, VIEWPORT_WINDOW, flags);
            }
            int16_t x, y;
            if (u == g_selectedUnit && Map_WorldToViewport(u->o.position, &x, &y)) DrawSelectionMarker(x, y);
        }
    }

    // 3. The selection frame.
    if (g_selectedUnit == nullptr && (scrolled != 0 || g_redrawSelectionFrame != 0)) {
        const PackedTile c = g_mapCursorPos & 0xFFF;
        if (g_mapTiles[c].hasStructure || g_selectionType == 2 || g_debugScenario != 0) {
            Draw_SetLineClip(0, 40, 239, 199);
            const int x = 16 * (c % 64 - left), y = 40 + 16 * (c / 64 - top);
            // The far edges are inclusive: a footprint two tiles wide at x = 48 ends at 79.
            const int x2 = x + 16 * g_selectionWidth - 1, y2 = y + 16 * g_selectionHeight - 1;
            Draw_Line(x, y, x2, y, 255);
            Draw_Line(x2, y, x2, y2, 255);
            Draw_Line(x, y2, x2, y2, 255);
            Draw_Line(x, y, x, y2, 255);
            // The two diagonals cross out a place where the structure can't be put.
            if (g_selectionType == 2 && g_placementValid == 0) {
                Draw_Line(x, y, x2, y2, 255);
                Draw_Line(x2, y, x, y2, 255);
            }
            // The line clip is shared state, so it goes back to the whole screen for later
            // drawing.
            Draw_SetLineClip(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
            g_redrawSelectionFrame = 0;
        }
    }

    ViewportSpriteCommand cmds[8];

    // 4. Ground units.
    if (g_groundUnitsToDraw != 0 || changed || force) {
        // Slots from 20 up are drawn here and slots 0 to 15 in step 6; 16 to 19 belong to neither
        // loop.
        for (uint16_t i = 20; i < UNIT_POOL_SIZE; i++) {
            Unit *u = Unit_PoolGet(i);
            if (u == nullptr || !UnitNeedsDraw(u, force)) continue;
            int16_t x, y;
            if (!UnitIsVisible(u) || !Map_WorldToViewport(u->o.position, &x, &y)) continue;
            x = static_cast<int16_t>(x + s_joltOffsets[u->drawOffset & 7][0]);
            y = static_cast<int16_t>(y + s_joltOffsets[u->drawOffset & 7][1]);
            DrawUnitSprites(u, cmds, Viewport_GroundUnitSprites(u, cmds), x, y, true);
            if (u == g_selectedUnit) DrawSelectionMarker(x, y);
        }
        g_groundUnitsToDraw = 0;
    }

    // 5. Explosions: a redrawn tile shows its explosion again, and a shown
    // one is drawn once.
    for (uint16_t i = 0; i < EXPLOSION_POOL_SIZE; i++) {
        Explosion *e = Explosion_Get(i);
        if (e == nullptr || e->program == nullptr) continue;
        const PackedTile tile = Tile_PackedFromPos(e->position);
        if (TestBit(g_redrawTileBits, tile)) e->isShown = 1;
        // An explosion with no sprite yet keeps its isShown mark for a later frame.
        if (e->spriteId == 0 || (e->isShown == 0 && !force)) continue;
        e->isShown = 0;
        int16_t x, y;
        if ((g_debugScenario == 0 && !g_mapTiles[tile].isUnveiled) || !Map_WorldToViewport(e->position, &x, &y)) continue;
        const Sprite *s = Sprites_Get(e->spriteId);
        if (s != nullptr) Draw_Sprite(1, s, x, y, VIEWPORT_WINDOW, static_cast<uint16_t>(DRAWSPRITE_CENTRED | DRAWSPRITE_WINDOW_RELATIVE));
    }

    // 6. Air units.
    if (g_airUnitsToDraw != 0 || changed || force) {
        for (uint16_t i = 0; i < 16; i++) {
            Unit *u = Unit_PoolGet(i);
            if (u == nullptr || !UnitNeedsDraw(u, force)) continue;
            int16_t x, y;
            if (!UnitIsVisible(u) || !Map_WorldToViewport(u->o.position, &x, &y)) continue;
            DrawUnitSprites(u, cmds, Viewport_AirUnitSprites(u, cmds), x, y, false);
        }
        g_airUnitsToDraw = 0;
    }
    if (changed) {
        // This also drops the marks of tiles outside the view. They need none, because scrolling
        // marks the tiles it brings in.
        memset(g_redrawTileBits, 0, sizeof(g_redrawTileBits));
        memset(g_redrawAreaBits, 0, sizeof(g_redrawAreaBits));
    }

    // 7. The minimap's queued tiles.
    Minimap_DrainQueue(scrolled != 0);

    // 8. The message.
    if ((g_viewportMessageFlags & 1) != 0 && g_viewportMessage != nullptr) {
        Text_Printf("%s", 112, 139, 15, 0, 0x132, g_viewportMessage);
        // Text at y 139 lies in row 6, which covers 136 to 151, so that row is copied in full.
        rangeLeft[6] = 0;
        rangeRight[6] = 14;
    }

    // 9. To the display.
    if (workScreen == 0 && changed) {
        if (g_viewportDissolveIn == 0) {
            Cursor_ShieldWindow(VIEWPORT_WINDOW);
            for (int row = 0; row < 10; row++) {
                int l = rangeLeft[row], r = rangeRight[row];
                // After a scroll every pixel has moved, so the marked ranges are not enough.
                if (scrolled != 0) { l = 0; r = 14; }
                if (r < l) continue;
                // x and width count 8-pixel columns, two to a tile: tiles 3 to 5 start at 6 and
                // are 6 wide. The copy goes from screen 1 to screen 0.
                Draw_CopyScreenRegion(2 * l, 40 + 16 * row, 2 * l, 40 + 16 * row, 2 * (r - l + 1), 16, 1, 0);
            }
            Cursor_UnshieldWindow(VIEWPORT_WINDOW);
        } else {
            Cursor_ShieldWindow(VIEWPORT_WINDOW);
            if (g_enhancedRules != 0) {
                GFX_SelectScreen(0);
                Draw_FillRect(0, 40, 239, 199, 0);
                GFX_SelectScreen(1);
            }
            Draw_DissolveBlocks(0, 40, 0, 40, 30, 160, 1, 0);
            Cursor_UnshieldWindow(VIEWPORT_WINDOW);
            // The dissolve runs once; later frames go back to plain copying.
            g_viewportDissolveIn = 0;
        }
    }
    GFX_SelectScreen(oldScreen);
}

// Advances the animations, applies the requested view position, draws the view and moves the
// markers. It does nothing unless g_selectionType is 1 to 4.
void GUI_FrameUpdate(ScreenId screen)
{
    if (g_selectionType == 0 || g_selectionType >= 5) return;
    const ScreenId oldScreen = GFX_SelectScreen(screen);
    const bool toDisplay = GFX_IsSelectedScreen(0);
    // The scroll shortcut reuses pixels from the display, so drawing for another screen always
    // starts afresh.
    if (!toDisplay) g_viewportRedrawAll = 1;

    Explosion_Tick();
    TileAnimation_Tick();
    Unit_SortForDrawing();

    bool scrolled = false, shielded = false;
    if (g_viewportRedrawAll == 0 && g_tacticalPosNext != g_tacticalPos) {
        const int oldLeft = g_tacticalPos % 64, oldTop = g_tacticalPos / 64 % 64;
        const int newLeft = g_tacticalPosNext % 64, newTop = g_tacticalPosNext / 64 % 64;
        // Positive when the view moves left or up. One tile to the right gives dx = -1 and kw =
        // 14: columns 1 to 14 of the display go to columns 0 to 13, and column 14 is marked for
        // drawing.
        const int dx = oldLeft - newLeft, dy = oldTop - newTop;
        const int kw = 15 - std::abs(dx), kh = 10 - std::abs(dy);
        // The old and new views share no tile, so there is nothing to reuse.
        if (kw < 1 || kh < 1) {
            g_viewportRedrawAll = 1;
        } else {
            Map_MoveSelectionMarker(0xFFFF);
            // The pointer must be off the window before the copy, or its image would be carried
            // into screen 1.
            Cursor_ShieldWindow(VIEWPORT_WINDOW);
            shielded = true;
            Draw_CopyScreenRegion(std::max(-dx, 0) * 2, 40 + std::max(-dy, 0) * 16, std::max(dx, 0) * 2,
                                  40 + std::max(dy, 0) * 16, kw * 2, kh * 16, 0, 1);
            const int kx = std::max(dx, 0), ky = std::max(dy, 0);
            for (int row = 0; row < 10; row++) {
                for (int col = 0; col < 15; col++) {
                    if (col >= kx && col < kx + kw && row >= ky && row < ky + kh) continue;
                    Map_InvalidateTile(static_cast<PackedTile>((newTop + row) * 64 + newLeft + col), 0, true);
                }
            }
            // The message is drawn in row 6 of the old view: erase it there.
            for (int col = 0; col < 14; col++) {
                const PackedTile t = static_cast<PackedTile>(((oldTop + 6) * 64 + oldLeft + col) & 0xFFF);
                SetBit(g_redrawTileBits, t);
                SetBit(g_redrawAreaBits, t);
            }
            // The bits above were set directly, so the count is raised by hand; at 0 the tile step
            // of Viewport_Render would be skipped.
            g_redrawTileCount = static_cast<uint16_t>(g_redrawTileCount + 14);
            scrolled = true;
        }
    }
    // From here on both positions agree, as the drawing code works from the Next value while the
    // message rows and the minimap frame use this one.
    g_tacticalPos = g_tacticalPosNext;
    g_mapCursorPos = g_mapCursorPosNext;

    if (g_viewportMessageFlags != 0 && g_timerGUI >= s_viewportMessageNextBlink) {
        // The change between odd and even shows or hides the message; marking row 6 below restores
        // the ground under it.
        g_viewportMessageFlags--;
        s_viewportMessageNextBlink = g_timerGUI + 60;
        for (int col = 0; col < 14; col++) {
            Map_InvalidateTile(static_cast<PackedTile>((g_tacticalPos + 6 * 64 + col) & 0xFFF), 0, true);
        }
    }

    Viewport_Render(g_viewportRedrawAll, scrolled ? 1 : 0, toDisplay ? 0 : 1);
    g_viewportRedrawAll = 0;
    GFX_SelectScreen(oldScreen);

    // Set after drawing, so the tiles it marks are redrawn in the next frame.
    Map_MoveSelectionMarker(g_mapCursorPos);
    Map_MoveMinimapFrame(g_tacticalPos, false);
    if (shielded) Cursor_UnshieldWindow(VIEWPORT_WINDOW);
}
