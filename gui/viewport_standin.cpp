// Stand-in for the viewport: its position, at the top-left corner of the map,
// and the position arithmetic; nothing is drawn.
#include "gui/viewport.h"

PackedTile g_tacticalPos;

// Nothing draws the viewport yet, so the request and the message are only kept.
uint8_t g_viewportRedrawAll;
const char *g_viewportMessage;
uint16_t g_viewportMessageFlags;
PackedTile g_tacticalPosNext;
PackedTile g_mapCursorPos;
PackedTile g_mapCursorPosNext;
uint16_t g_airUnitsToDraw;
uint16_t g_groundUnitsToDraw;

bool Map_WorldToViewport(WorldPos pos, int16_t *x, int16_t *y)
{
    int px = (pos.x >> 4) - 16 * (g_tacticalPosNext % 64);
    int py = (pos.y >> 4) - 16 * ((g_tacticalPosNext / 64) % 64);
    if (x != nullptr) *x = static_cast<int16_t>(px);
    if (y != nullptr) *y = static_cast<int16_t>(py);
    return px >= -16 && px <= 256 && py >= -16 && py <= 176;
}

// No rectangle is drawn: the marker is never anywhere.
PackedTile Map_MoveSelectionMarker(PackedTile tile)
{
    (void)tile;
    return 0xFFFF;
}

// Nothing is selected.
void Map_SelectAtTile(PackedTile tile) { (void)tile; }


// Nothing draws the map view yet.
void GUI_FrameUpdate(int16_t screen) { (void)screen; }

// The view does not move until the viewport exists.
void Map_CentreViewportOn(PackedTile tile) { (void)tile; }

// No rectangle is drawn, so only the size is kept.
static uint16_t s_selectionLayout;
uint16_t Map_SetSelectionLayout(uint16_t layout)
{
    uint16_t previous = s_selectionLayout;
    if ((layout & 0x80) == 0) s_selectionLayout = layout;
    return previous;
}

// Clicks on the map do nothing yet.
bool Viewport_MapAreaClick(Widget *w)
{
    (void)w;
    return false;
}
