// The viewport over the map: its position, the per-frame drawing of the
// marked tiles, units and explosions, the selection rectangle, the blinking
// message, and the minimap that follows it.
#pragma once

#include "gui/gfx.h"
#include "gui/sprites.h"
#include "world/tile.h"

#include <cstdint>
#include <span>

struct Unit;

extern PackedTile g_tacticalPos;     // top-left tile as last drawn
extern PackedTile g_tacticalPosNext; // top-left tile requested for the next frame
extern PackedTile g_mapCursorPos;
extern PackedTile g_mapCursorPosNext;
extern PackedTile g_selectionTile;   // 0xFFFF none
extern uint16_t g_selectionLayout;
extern uint16_t g_selectionWidth;
extern uint16_t g_selectionHeight;
extern uint8_t g_viewportRedrawAll;  // draw the whole viewport at the next frame
extern uint8_t g_viewportDissolveIn; // bring the next frame in by a block dissolve (set by the mode change)
extern const char *g_viewportMessage;     // shown blinking over the map, null = none
extern uint16_t g_viewportMessageFlags;   // blink phases left; drawn while bit 0 is set
// Units the unit logic marked for the air and ground drawing passes.
extern uint16_t g_airUnitsToDraw;
extern uint16_t g_groundUnitsToDraw;

// The per-frame update: 0 draws to the display, -1 into the selected screen.
void GUI_FrameUpdate(ScreenId screen);
void Viewport_Render(uint8_t forceAll, uint8_t scrolled, uint8_t workScreen);
// True when the sprite has its own colour table; the table then holds it
// recoloured for the house in its first 16 entries, and every larger pixel
// value (a damaged sprite's) maps to itself.
bool Viewport_MakeHouseRemap(const Sprite *sprite, std::span<uint8_t, 256> table, uint8_t houseId);

// The pixel position in the viewport window of a world position, by
// g_tacticalPosNext; true when it lies within -16..256 by -16..176.
bool Map_WorldToViewport(WorldPos pos, int16_t *x, int16_t *y);
void Map_ScrollViewport(uint8_t direction);
void Map_CentreViewportOn(PackedTile tile);
void Map_MarkSelectionArea(PackedTile tile, bool on);
// Moves the structure selection rectangle (0xFFFF hides it); the old tile.
PackedTile Map_MoveSelectionMarker(PackedTile tile);
// Bit 7 set only asks; the previous layout.
uint16_t Map_SetSelectionLayout(uint16_t layout);
// Applies the current selection mode to a tile.
void Map_SelectAtTile(PackedTile tile);
// Selects the next (forward) or previous selectable object in view.
void Map_CycleSelection(uint8_t forward);

// One sprite of a unit's picture, relative to its viewport position.
struct ViewportSpriteCommand {
    uint16_t spriteId;
    int16_t dx, dy;
    uint16_t flags;   // DRAWSPRITE_MIRROR_X / _Y
};
// The sprites of a ground unit (body, dust, turret, smoke) or an air unit
// (shadow first, then the body); their count.
uint16_t Viewport_GroundUnitSprites(const Unit *unit, ViewportSpriteCommand *out);
uint16_t Viewport_AirUnitSprites(const Unit *unit, ViewportSpriteCommand *out);

struct Widget;
// Click procedure of the map view, its scroll edges and the minimap.
bool Viewport_MapAreaClick(Widget *w);
// The world reset: the click procedure's times (last handled click, last
// scroll, last pointer change) start again at 0, as at start-up.
void Viewport_ResetMapAreaTimes();
