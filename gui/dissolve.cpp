/*
 * Scatters one picture over another in timed passes. Both functions shuffle a list of columns and
 * a list of rows, then pair each column with a row that moves on by one in each pass, so that
 * after the last pass each pairing has been copied once. The shuffles draw on Random_LcgRange and
 * so advance that generator.
 */
#include "gui/dissolve.h"

#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "world/random.h"

#include <algorithm>
#include <utility>

// Swapping every position with any position keeps the scatter a recorded
// game expects, though the result is not uniform.
static void Dissolve_Shuffle(uint16_t *order, int n)
{
    for (int i = 0; i < n; i++) order[i] = static_cast<uint16_t>(i);
    // Swapping keeps the list a permutation, so no column or row is lost or repeated.
    for (int i = 0; i < n; i++) std::swap(order[i], order[Random_LcgRange(0, static_cast<uint16_t>(n - 1))]);
}

void Draw_DissolveBlocks(int xSrc, int ySrc, int xDst, int yDst, int width, int height, ScreenId src, ScreenId dst)
{
    uint16_t cols[40], pairs[100];
    // The limits match the arrays: 40 columns, and 100 pairs of lines.
    width = std::clamp(width, 0, 40);
    height = std::clamp(height, 0, SCREEN_HEIGHT);
    int pairCount = height / 2;
    bool toDisplay = dst == 0 || (dst == -1 && GFX_IsSelectedScreen(0));
    if (toDisplay) Cursor_ShieldRect(xDst * 8, yDst, (xDst + width) * 8, yDst + height);
    Dissolve_Shuffle(cols, width);
    Dissolve_Shuffle(pairs, pairCount);
    for (int pass = 0; pass < pairCount; pass++) {
        for (int i = 0; i < width; i++) {
            // The row list wraps: with 100 pairs, pass 99 and column 1 use entry 0.
            int r = pairs[(pass + i) % pairCount];
            Draw_CopyScreenRegion(xSrc + cols[i], ySrc + 2 * r, xDst + cols[i], yDst + 2 * r, 1, 2, src, dst);
        }
        // One pause in four passes, so 100 passes pause 25 times.
        if (pass % 4 == 0) Timer_Sleep(1);
    }
    if (toDisplay) Cursor_UnshieldRect();
}

void Draw_DissolvePixels(int x, int y, int width, int height, ScreenId src, ScreenId dst, uint16_t delay, bool skipColour0)
{
    uint16_t xs[SCREEN_WIDTH], ys[SCREEN_HEIGHT];
    // Keep the rectangle on the screen; that also keeps it inside the orders.
    if (x < 0) { width += x; x = 0; }
    if (y < 0) { height += y; y = 0; }
    width = std::min(width, SCREEN_WIDTH - x);
    height = std::min(height, SCREEN_HEIGHT - y);
    if (width <= 0 || height <= 0) return;

    bool toDisplay = dst == 0 || (dst == -1 && GFX_IsSelectedScreen(0));
    if (toDisplay) Cursor_ShieldRect(x, y, x + width, y + height);
    Dissolve_Shuffle(xs, width);
    Dissolve_Shuffle(ys, height);
    ScreenId previous = GFX_SelectScreen(dst);
    // Yields the number of the screen now selected, even when dst is -1.
    ScreenId target = GFX_SelectScreen(-1);
    for (int pass = 0; pass < height; pass++) {
        int k = pass;
        for (int i = 0; i < width; i++) {
            int px = x + xs[i], py = y + ys[k];
            GFX_SelectScreen(src);
            uint8_t colour = GFX_ReadPixel(px, py);
            GFX_SelectScreen(target);
            if (!skipColour0 || colour != 0) GFX_PlotPixel(px, py, colour);
            if (++k == height) k = 0;
        }
        // Marked after each pass so that the scatter becomes visible step by step.
        GFX_MarkDirty(target, x, y, x + width, y + height);
        Timer_Sleep(delay);
    }
    if (toDisplay) Cursor_UnshieldRect();
    GFX_SelectScreen(previous);
}
