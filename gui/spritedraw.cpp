/*
 * Draws one sprite record into a screen's pixel buffer, clipped to a window. Draw_SpriteArgs takes
 * the extra arguments in flag order, works out placing, mode and clipping, then walks the pixel
 * stream forward row by row. A PixelCursor holds the place in the stream, and a DrawState carries
 * the tables and the blur counters to the run routine chosen for the mode. Only the blur index
 * outlives a call.
 */
#include "gui/spritedraw.h"

#include "frame/bytereader.h"
#include "frame/log.h"
#include "gui/window.h"

#include <algorithm>

// Steps on before use at every blur draw, even one that is then clipped away, so successive draws
// read the background at changing distances.
static uint16_t s_blurIndex;
static constexpr uint8_t s_blurOffsets[8] = {1, 3, 2, 5, 4, 3, 2, 1};

namespace {

// Reads the pixel stream once, never past its end; a run of 0, n yields n
// transparent pixels.
struct PixelCursor {
    const uint8_t *p;
    const uint8_t *end;
    // Transparent pixels still owed from the last 0, n pair. Keeping them here lets one run be
    // split between skipped and drawn pixels.
    uint32_t run = 0;
    // Set when the stream ends too early; the row loop in Draw_SpriteArgs stops on it.
    bool broken = false;

    // Passes over k pixels.
    void skip(uint32_t k)
    {
        // With run 5 and k 3 the loop leaves run at 2 for the next call. A pair 0, 0 adds nothing
        // and the loop reads on.
        while (k > 0 && !broken) {
            if (run > 0) {
                uint32_t d = std::min(run, k);
                run -= d;
                k -= d;
                continue;
            }
            if (p >= end) { broken = true; return; }
            uint8_t b = *p++;
            if (b == 0) {
                if (p >= end) { broken = true; return; }
                run = *p++;
                continue;
            }
            k--;
        }
    }
};

struct DrawState {
    uint16_t mode;
    const uint8_t *remap;     // the caller's 256 entries, or the sprite's own 16
    bool remapIs16;
    const uint8_t *table;
    uint16_t count;
    uint16_t amount;
    // Blur remainder, kept from row to row within one draw, so the pattern does not restart at
    // each row.
    uint16_t acc;
    uint8_t offset;
};

inline uint8_t Sprite_Remap(const DrawState &s, uint8_t p)
{
    // The sprite's own table has just 16 entries, so higher colours pass unchanged instead of
    // reading beyond it.
    if (s.remapIs16) return p < 16 ? s.remap[p] : p;
    return s.remap[p];
}

inline uint8_t Sprite_ApplyTable(const DrawState &s, uint8_t p)
{
    // Each pass looks up the previous result: a count of 2 gives table[table[p]].
    for (uint16_t i = 0; i < s.count; i++) p = s.table[p];
    return p;
}

template <uint16_t MODE>
inline void Sprite_Plot(DrawState &s, uint8_t *d, uint8_t p)
{
    // In modes 0x300 and 0x700 the source colour is ignored: the pixel marks where the background
    // goes through the table, which gives a shadow.
    if constexpr (MODE == 0x000) {
        *d = p;
    } else if constexpr (MODE == 0x100) {
        *d = Sprite_ApplyTable(s, p);
    } else if constexpr (MODE == 0x200 || MODE == 0x600) {
        // An amount of 128 reaches 256 at every second opaque pixel, which then copies the
        // background from offset pixels to the right. At 256 every opaque pixel does so.
        s.acc = static_cast<uint16_t>(s.acc + s.amount);
        if (s.acc >= 256) {
            s.acc &= 255;
            *d = d[s.offset];
        } else {
            *d = MODE == 0x600 ? Sprite_Remap(s, p) : p;
        }
    } else if constexpr (MODE == 0x300 || MODE == 0x700) {
        *d = Sprite_ApplyTable(s, *d);
    } else if constexpr (MODE == 0x400) {
        *d = Sprite_Remap(s, p);
    } else if constexpr (MODE == 0x500) {
        *d = Sprite_ApplyTable(s, Sprite_Remap(s, p));
    }
}

// Draws `count` source pixels from the cursor, moving d by step per pixel.
template <uint16_t MODE>
void Sprite_DrawRun(DrawState &s, PixelCursor &c, uint8_t *d, int step, uint32_t count)
{
    uint32_t i = 0;
    while (i < count) {
        if (c.run > 0) {
            // Just the part of the run inside `count` is used; the rest stays in the cursor for
            // the skip that follows.
            uint32_t n = std::min(c.run, count - i);
            c.run -= n;
            i += n;
            d += static_cast<int>(n) * step;
            continue;
        }
        if (c.p >= c.end) { c.broken = true; return; }
        uint8_t b = *c.p++;
        if (b == 0) {
            if (c.p >= c.end) { c.broken = true; return; }
            c.run = *c.p++;
            continue;
        }
        Sprite_Plot<MODE>(s, d, b);
        d += step;
        i++;
    }
}

using DrawRunProc = void (*)(DrawState &, PixelCursor &, uint8_t *, int, uint32_t);

// Modes 0x000 to 0x700; the mode is chosen once per call, not per pixel.
constexpr DrawRunProc s_drawRuns[8] = {
    Sprite_DrawRun<0x000>, Sprite_DrawRun<0x100>, Sprite_DrawRun<0x200>, Sprite_DrawRun<0x300>,
    Sprite_DrawRun<0x400>, Sprite_DrawRun<0x500>, Sprite_DrawRun<0x600>, Sprite_DrawRun<0x700>,
};

}  // namespace

void Draw_SpriteArgs(ScreenId screen, const Sprite *sprite, int x, int y, uint16_t windowIndex,
                     uint16_t flags, std::span<const SpriteArg> args)
{
    if (sprite == nullptr) return;

    DrawState s{};
    // Without DRAWSPRITE_BLUR_AMOUNT a blur shifts every opaque pixel.
    s.amount = 256;
    uint16_t scaleX = 256, scaleY = 256;
    size_t next = 0;
    bool argsOk = true;
    // Both takers check the kind of the next argument and give null or 0 on a mismatch. Nothing is
    // drawn until argsOk has been tested, so the order of these calls must match the order
    // documented for SpriteArg.
    auto takeTable = [&]() -> const uint8_t * {
        if (next >= args.size() || !args[next].isTable) { argsOk = false; return nullptr; }
        return args[next++].table;
    };
    auto takeValue = [&]() -> uint16_t {
        if (next >= args.size() || args[next].isTable) { argsOk = false; return 0; }
        return args[next++].value;
    };
    const uint8_t *callerRemap = nullptr;
    if (flags & DRAWSPRITE_CALLER_REMAP) callerRemap = takeTable();
    if (flags & DRAWSPRITE_TABLE) {
        s.table = takeTable();
        s.count = takeValue();
    }
    if (flags & DRAWSPRITE_BLUR) {
        s_blurIndex = (s_blurIndex + 1) % 8;
        s.offset = s_blurOffsets[s_blurIndex];
    }
    if (flags & DRAWSPRITE_BLUR_AMOUNT) s.amount = takeValue();
    if (flags & DRAWSPRITE_SCALE) {
        scaleX = takeValue();
        scaleY = takeValue();
    }
    // Arguments left over are refused as well as missing ones.
    if (!argsOk || next != args.size()) {
        Log_Error("Draw_Sprite: the extra arguments do not match the flags 0x%04X\n", flags);
        return;
    }
    if (windowIndex >= WINDOW_COUNT) return;

    // The sprite's record: header, optional table, stream up to its size.
    uint16_t spriteFlags = Read_LE16(sprite);
    uint32_t rows = sprite[2];
    uint32_t width = Read_LE16(sprite + 3);
    size_t recordSize = Read_LE16(sprite + 6);
    size_t streamStart = SPRITE_HEADER_SIZE + ((spriteFlags & 1) ? 16 : 0);
    // A smaller size would put the cursor's end before its start.
    if (recordSize < streamStart) return;

    const Window &w = g_windows[windowIndex];
    // Window x and width count 8-pixel columns, while y and height are pixels: x 5 starts at pixel
    // 40.
    int winLeft = w.x * 8;
    int winTop = w.y;
    int winRight = std::min(winLeft + w.width * 8, SCREEN_WIDTH);
    int winBottom = std::min(winTop + static_cast<int>(w.height), SCREEN_HEIGHT);
    int winWidth = winRight - winLeft;
    if (winWidth <= 0 || winBottom <= winTop) return;

    // From here x is relative to the window and y to the screen. With a window at pixel 40, a
    // screen x of 50 becomes 10, and a window-relative x stays as it is.
    if (flags & DRAWSPRITE_WINDOW_RELATIVE) y += winTop;
    else x -= winLeft;

    int H = static_cast<int>(rows), W = static_cast<int>(width);
    if (flags & DRAWSPRITE_SCALE) {
        H = static_cast<int>(rows * scaleY / 256);
        W = static_cast<int>(width * scaleX / 256);
    }
    if (H == 0 || W == 0) return;
    // Halves the scaled size, so this must follow the scaling.
    if (flags & DRAWSPRITE_CENTRED) {
        x -= W / 2;
        y -= H / 2;
    }

    s.mode = flags & 0x0F00;
    // A table with no passes would change nothing, so the bit goes: 0x300 becomes 0x200.
    if ((s.mode & 0x100) && (s.count == 0 || s.table == nullptr)) s.mode &= ~0x100;
    if (spriteFlags & 1) s.mode |= 0x400;
    // Bit 0x800 has no routine; this test keeps the index into s_drawRuns below 8.
    if (s.mode >= 0x800) return;
    // The caller's table wins over the sprite's own, but bit 0x400 decides whether either is used.
    if (callerRemap != nullptr) {
        s.remap = callerRemap;
    } else if (spriteFlags & 1) {
        s.remap = sprite + SPRITE_HEADER_SIZE;
        s.remapIs16 = true;
    } else if (s.mode & 0x400) {
        s.mode &= ~0x400;   // nothing to remap with: drawn plain
    }

    // Vertical clipping: source rows cut from the start of the stream.
    uint32_t skipRows = 0;
    bool mirrorY = (flags & DRAWSPRITE_MIRROR_Y) != 0;
    if (!mirrorY) {
        if (y < winTop) {
            // With winTop 0, y -5 and H 20, five rows are passed over and 15 remain.
            skipRows = static_cast<uint32_t>(winTop - y);
            H -= winTop - y;
            if (H <= 0) return;
            y = winTop;
        }
        H = std::min(H, winBottom - y);
        if (H <= 0) return;
    } else {
        // Mirrored rows are drawn upwards, so the stream's first rows land at the bottom. The
        // bottom cut therefore becomes skipRows, and the top cut just shortens H.
        if (y + H > winBottom) {
            int cut = y + H - winBottom;
            H -= cut;
            skipRows = static_cast<uint32_t>(std::max(cut, 0));
            if (H <= 0) return;
        }
        if (y < winTop) {
            H -= winTop - y;
            y = winTop;
            if (H <= 0) return;
        }
    }

    // Horizontal clipping in window pixels.
    int leftSkip = 0, visible = W;
    // An x of -3 with W 16 gives leftSkip 3 and 13 visible pixels.
    if (x < 0) {
        leftSkip = -x;
        if (W <= leftSkip) return;
        visible = W - leftSkip;
        x = 0;
    }
    int space = winWidth - x;
    if (space <= 0) return;
    int rightSkip = 0;
    if (visible > space) {
        rightSkip = visible - space;
        visible = space;
    }

    GFX_MarkDirty(screen, winLeft + x, y, winLeft + x + visible, y + H);

    // The row walk consumes the sprite's real width per source row, whatever
    // the placing width was.
    bool mirrorX = (flags & DRAWSPRITE_MIRROR_X) != 0;
    // A mirrored row starts at its right end, so the right cut is what comes first in the stream.
    // before, drawn and after always add up to width, which leaves the cursor on a row boundary.
    uint32_t before = static_cast<uint32_t>(mirrorX ? rightSkip : leftSkip);
    before = std::min(before, width);
    uint32_t drawn = std::min(static_cast<uint32_t>(visible), width - before);
    uint32_t after = width - before - drawn;

    uint8_t *screenBuffer = GFX_GetScreenBuffer(screen);
    int step = mirrorX ? -1 : 1;
    int firstColumn = winLeft + x + (mirrorX ? visible - 1 : 0);
    int rowStep = mirrorY ? -SCREEN_WIDTH : SCREEN_WIDTH;
    uint8_t *rowStart = screenBuffer + (mirrorY ? y + H - 1 : y) * SCREEN_WIDTH + firstColumn;

    PixelCursor cursor{sprite + streamStart, sprite + recordSize};
    cursor.skip(skipRows * width);

    const DrawRunProc drawRun = s_drawRuns[s.mode >> 8];
    uint32_t accY = 0;
    int drawnRows = 0;
    while (drawnRows < H && !cursor.broken) {
        // A scaleY of 256 draws each row once, 512 twice, and 128 every second row; undrawn rows
        // must still be consumed from the stream.
        accY += scaleY;
        if (accY < 256) {
            cursor.skip(width);
            continue;
        }
        // Each repeat of a row starts again from the saved cursor, which moves on after the last
        // copy.
        PixelCursor rowCursor = cursor;
        while (accY >= 256 && drawnRows < H) {
            accY -= 256;
            rowCursor = cursor;
            rowCursor.skip(before);
            drawRun(s, rowCursor, rowStart, step, drawn);
            rowCursor.skip(after);
            rowStart += rowStep;
            drawnRows++;
        }
        cursor = rowCursor;
    }
}
