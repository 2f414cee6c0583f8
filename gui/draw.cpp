/*
 * Draws rectangles, lines, bevelled boxes and a bar meter straight into 320 by 200 screen buffers
 * of one byte per pixel, and passes block copies on to GFX_CopyRect. Fills and outlines report the
 * changed area when screen 0 is selected, while Draw_Line and the xor, stipple and remap functions
 * leave that to the caller. Lines obey the clip window in s_lineClip, which stays set between
 * calls; fills are held to the screen only.
 */
#include "gui/draw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The columns are fill, bottom and right edge, top and left edge, and the bottom left corner
// pixel.
uint16_t g_borderStyles[5][4] = {
    {26, 29, 29, 29},
    {20, 26, 16, 20},
    {20, 16, 26, 20},
    {233, 235, 232, 233},
    {233, 232, 235, 233},
};

// Left, top, right and bottom, all inclusive.
static int s_lineClip[4] = {0, 0, 319, 199};

static struct {
    uint16_t x, y, width, height;
    uint16_t current, maximum;
} s_barMeter = {293, 52, 24, 7, 0, 0};

// Works on inclusive ends and changes them in place, so callers go on with the clipped values.
static bool Rect_ClipInclusive(int &left, int &top, int &right, int &bottom)
{
    if (left > 319 || top > 199) return false;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::clamp(right, 0, 319);
    bottom = std::clamp(bottom, 0, 199);
    return left <= right && top <= bottom;
}

void Draw_FillRect(int left, int top, int right, int bottom, uint8_t colour)
{
    if (!Rect_ClipInclusive(left, top, right, bottom)) return;
    uint8_t *screen = GFX_GetScreenBuffer(-1);
    for (int y = top; y <= bottom; y++) memset(screen + y * SCREEN_WIDTH + left, colour, static_cast<size_t>(right - left + 1));
    // The dirty area has exclusive ends, hence the added 1.
    if (GFX_IsSelectedScreen(0)) GFX_GrowDirtyRect(left, top, right + 1, bottom + 1);
}

// Drawing the same rectangle twice with the same colour brings the old pixels back.
void Draw_XorRect(int left, int top, int right, int bottom, uint8_t colour)
{
    if (!Rect_ClipInclusive(left, top, right, bottom)) return;
    uint8_t *screen = GFX_GetScreenBuffer(-1);
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) screen[y * SCREEN_WIDTH + x] ^= colour;
    }
}

void Draw_StippleRect(int x, int y, int width, int height, uint8_t colour)
{
    if (height <= 0 || width <= 0 || y >= SCREEN_HEIGHT || x >= SCREEN_WIDTH) return;
    if (x < 0) { width += x; x = 0; if (width <= 0) return; }
    if (y < 0) { height += y; y = 0; if (height <= 0) return; }
    width = std::min(width, SCREEN_WIDTH - x);
    height = std::min(height, SCREEN_HEIGHT - y);
    uint8_t *screen = GFX_GetScreenBuffer(-1);
    // The phase follows the clipped rectangle, not the screen position.
    for (int j = 0; j < height; j++) {
        // Each line starts one pixel off from the line before: in a 4 by 2 area the first sets
        // pixels 0 and 2, the second 1 and 3.
        for (int i = (j + width + height) & 1; i < width; i += 2) screen[(y + j) * SCREEN_WIDTH + x + i] = colour;
    }
}

// The pixel value is the index, so the table needs 256 entries. Each call maps what is there, so a
// second call maps the result again.
void Draw_RemapRect(int x, int y, int width, int height, ScreenId screenId, const uint8_t *table)
{
    if (table == nullptr) return;
    // Taken before x is raised to 0, so a part left of the screen shortens the area instead of
    // shifting it.
    int right = std::min(x + width, SCREEN_WIDTH);
    int bottom = std::min(y + height, SCREEN_HEIGHT);
    x = std::max(x, 0);
    y = std::max(y, 0);
    uint8_t *screen = GFX_GetScreenBuffer(screenId);
    for (int row = y; row < bottom; row++) {
        for (int col = x; col < right; col++) screen[row * SCREEN_WIDTH + col] = table[screen[row * SCREEN_WIDTH + col]];
    }
}

void Draw_SetLineClip(int left, int top, int right, int bottom)
{
    // Keeping the window on the screen matters because Draw_Line writes its clipped pixels without
    // a further check.
    s_lineClip[0] = std::clamp(left, 0, 319);
    s_lineClip[1] = std::clamp(top, 0, 199);
    s_lineClip[2] = std::clamp(right, 0, 319);
    s_lineClip[3] = std::clamp(bottom, 0, 199);
}

// Bits: 1 above, 2 below, 4 left, 8 right. 0 is inside, and a corner sets two bits.
static int Line_OutCode(int64_t x, int64_t y)
{
    int code = 0;
    if (y < s_lineClip[1]) code |= 1;
    else if (y > s_lineClip[3]) code |= 2;
    if (x < s_lineClip[0]) code |= 4;
    else if (x > s_lineClip[2]) code |= 8;
    return code;
}

// Moves (x, y) along the line onto the edge its out-code names; 64-bit so that
// end points anywhere in the 16-bit range cannot overflow.
static void Line_MoveToEdge(int code, int64_t &x, int64_t &y, int64_t ox, int64_t oy)
{
    // Corner codes pick their edge as the original does: 9 and 6 go to the
    // top and bottom, 5 and 10 to the left and right.
    int64_t dx = ox - x, dy = oy - y;
    if (code == 1 || code == 9 || code == 2 || code == 6) {
        int64_t edge = (code == 1 || code == 9) ? s_lineClip[1] : s_lineClip[3];
        x += dx * (edge - y) / dy;
        y = edge;
    } else {
        int64_t edge = (code == 4 || code == 5) ? s_lineClip[0] : s_lineClip[2];
        // From (-10, 0) to (10, 20) with left edge 0, y becomes 0 + 20 * 10 / 20 = 10. The divisor
        // is not 0, because Draw_Line has already dropped lines with both ends beyond the same
        // edge.
        y += dy * (edge - x) / dx;
        x = edge;
    }
}

void Draw_Line(int x1, int y1, int x2, int y2, uint8_t colour)
{
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    int codeA = Line_OutCode(ax, ay), codeB = Line_OutCode(bx, by);
    for (int guard = 0; codeA != 0 || codeB != 0; guard++) {
        // A shared bit means that both ends lie beyond one edge and nothing is visible. The guard
        // ends the loop after eight moves.
        if ((codeA & codeB) != 0 || guard >= 8) return;
        if (codeA != 0) {
            Line_MoveToEdge(codeA, ax, ay, bx, by);
            codeA = Line_OutCode(ax, ay);
        } else {
            Line_MoveToEdge(codeB, bx, by, ax, ay);
            codeB = Line_OutCode(bx, by);
        }
    }
    uint8_t *screen = GFX_GetScreenBuffer(-1);
    int xa = static_cast<int>(ax), ya = static_cast<int>(ay), xb = static_cast<int>(bx), yb = static_cast<int>(by);
    if (ya == yb) {
        int from = std::min(xa, xb), to = std::max(xa, xb);
        memset(screen + ya * SCREEN_WIDTH + from, colour, static_cast<size_t>(to - from + 1));
        return;
    }
    // Ordered from top to bottom, so y only has to grow below.
    if (ya > yb) { std::swap(xa, xb); std::swap(ya, yb); }
    if (xa == xb) {
        for (int y = ya; y <= yb; y++) screen[y * SCREEN_WIDTH + xa] = colour;
        return;
    }
    int dx = std::abs(xb - xa), dy = yb - ya, stepX = xb > xa ? 1 : -1;
    int x = xa, y = ya;
    if (dx >= dy) {
        // Steps along the longer axis and moves sideways when the error drops below 0. From (0, 0)
        // to (4, 2) this sets (0,0), (1,0), (2,1), (3,1) and (4,2).
        int error = dx / 2;
        for (int i = 0; i <= dx; i++) {
            screen[y * SCREEN_WIDTH + x] = colour;
            x += stepX;
            error -= dy;
            if (error < 0) { error += dx; y++; }
        }
    } else {
        int error = dy / 2;
        for (int i = 0; i <= dy; i++) {
            screen[y * SCREEN_WIDTH + x] = colour;
            y++;
            error -= dx;
            if (error < 0) { error += dy; x += stepX; }
        }
    }
}

void Draw_RectOutline(int left, int top, int right, int bottom, uint8_t colour)
{
    Draw_Line(left, top, right, top, colour);
    Draw_Line(left, bottom, right, bottom, colour);
    Draw_Line(left, top, left, bottom, colour);
    Draw_Line(right, top, right, bottom, colour);
    if (GFX_IsSelectedScreen(0)) GFX_GrowDirtyRect(left, top, right + 1, bottom + 1);
}

void Draw_BevelBox(int x, int y, int width, int height, uint16_t style, bool fill)
{
    if (style > 4) return;
    const uint16_t *colours = g_borderStyles[style];
    int right = x + width - 1, bottom = y + height - 1;
    // Draw_FillRect reports the changed area itself; without a fill it has to be marked here, as
    // the lines do not do so.
    if (fill) Draw_FillRect(x, y, right, bottom, static_cast<uint8_t>(colours[0]));
    else GFX_MarkDirty(-1, x, y, x + width, y + height);
    Draw_Line(x, bottom, right, bottom, static_cast<uint8_t>(colours[1]));
    Draw_Line(right, y, right, bottom, static_cast<uint8_t>(colours[1]));
    // Drawn after the bottom and right edges, so the top right corner takes this colour; the
    // bottom left one is set last by its own pixel.
    Draw_Line(x, y, right, y, static_cast<uint8_t>(colours[2]));
    Draw_Line(x, y, x, bottom, static_cast<uint8_t>(colours[2]));
    GFX_PlotPixel(x, bottom, static_cast<uint8_t>(colours[3]));
}

void Draw_BarMeter(uint16_t current, uint16_t maximum)
{
    s_barMeter.current = current;
    s_barMeter.maximum = maximum;
    uint32_t value = std::min(current, maximum);
    // A maximum of 0 becomes 1 to avoid dividing by zero.
    uint32_t max = maximum == 0 ? 1 : maximum;
    // At least one pixel wide. For 50 of 200 the width is 50 * 24 / 200 = 6, and the colour is 8,
    // because 50 is not above a quarter.
    uint32_t barWidth = std::max<uint32_t>(value * s_barMeter.width / max, 1);
    uint8_t colour = value > max / 2 ? 4 : (value <= max / 4 ? 8 : 5);
    Draw_BevelBox(s_barMeter.x - 1, s_barMeter.y - 1, s_barMeter.width + 2, s_barMeter.height + 2, 1, true);
    Draw_FillRect(s_barMeter.x, s_barMeter.y, s_barMeter.x + static_cast<int>(barWidth) - 1,
                  s_barMeter.y + s_barMeter.height - 1, colour);
}

void Draw_CopyScreenRegion(int xSrc, int ySrc, int xDst, int yDst, int width, int height,
                           ScreenId src, ScreenId dst)
{
    width = std::min(width, 40);
    // Cutting the source's left side moves the destination by the same amount, which keeps the
    // picture aligned: xSrc -2, xDst 5 and width 10 become 0, 7 and 8.
    if (xSrc < 0) { width += xSrc; xDst -= xSrc; xSrc = 0; }
    if (xDst >= 40 || xSrc >= 40) return;
    if (xDst < 0) { width += xDst; xSrc -= xDst; xDst = 0; }
    height = std::min(height, SCREEN_HEIGHT);
    if (ySrc < 0) { height += ySrc; yDst -= ySrc; ySrc = 0; }
    if (yDst < 0) { height += yDst; ySrc -= yDst; yDst = 0; }
    // Columns become pixels here; y and height already are.
    GFX_CopyRect(xSrc * 8, ySrc, xDst * 8, yDst, width * 8, height, src, dst);
}
