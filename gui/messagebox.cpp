#include "gui/messagebox.h"

#include "frame/input.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/dialog.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/spritedraw.h"
#include "gui/sprites.h"
#include "gui/text.h"
#include "gui/viewport.h"
#include "gui/window.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static char s_messageText[768];

// Keeps the first `lines` lines of a broken text; the rest would fall off
// the screen.
static void MessageBox_CutLines(char *text, uint16_t lines)
{
    for (char *p = text; *p != '\0'; p++) {
        if (*p == 13 && --lines == 0) {
            *p = '\0';
            return;
        }
    }
}

uint16_t MessageBox_Show(const char *format, int spriteArg, ...)
{
    // Taken as an int: the last parameter before the variable arguments must
    // not be a promoted type.
    const uint16_t spriteId = static_cast<uint16_t>(spriteArg);
    va_list args;
    va_start(args, spriteArg);
    if (format != nullptr) vsnprintf(s_messageText, sizeof(s_messageText), format, args);
    else s_messageText[0] = '\0';
    va_end(args);

    Cursor_HideLocked();
    ScreenId oldScreen = GFX_SelectScreen(0);
    Text_Printf(nullptr, 0, 0, 0, 0, 0x22);
    uint16_t oldWindow = Window_Select(1);
    Window &box = g_windows[1];
    const Window saved = box;
    const bool withSprite = spriteId != 0xFFFF;

    int columns = withSprite ? box.width - 7 : box.width - 2;
    uint16_t maxWidth = static_cast<uint16_t>(std::max(columns * 8 - 6, 1));
    uint16_t lines = Text_BreakLines(s_messageText, maxWidth, 13);
    const int fontHeight = g_activeFont != nullptr ? g_activeFont->height : 0;
    // The box never grows beyond the bottom of the screen: lines that do not
    // fit are dropped.
    if (fontHeight > 0) {
        uint16_t fit = static_cast<uint16_t>(std::max((SCREEN_HEIGHT - box.y - 18) / fontHeight, 1));
        if (lines > fit) {
            MessageBox_CutLines(s_messageText, fit);
            lines = fit;
        }
    }
    box.height = static_cast<uint16_t>(std::max<int>(3, lines) * fontHeight + 18);
    const uint16_t height = box.height;
    Window_Select(1);

    const int areaX = box.x * 8, areaY = box.y, areaWidth = box.width * 8;
    uint8_t *background = static_cast<uint8_t *>(malloc(static_cast<size_t>(areaWidth) * height));
    if (background != nullptr) GFX_CopyDisplayToBuffer(areaX, areaY, areaWidth, height, background);

    Window_PaintFrame(1, 1, 1);

    if (withSprite) {
        Draw_Sprite(0, Sprites_Get(spriteId), 7, 8, 1, DRAWSPRITE_WINDOW_RELATIVE);
        box.x = static_cast<uint16_t>(box.x + 5);
        box.width = static_cast<uint16_t>(box.width - 7);
    } else {
        box.x = static_cast<uint16_t>(box.x + 1);
        box.width = static_cast<uint16_t>(box.width - 2);
    }
    box.y = static_cast<uint16_t>(box.y + 8);
    box.height = static_cast<uint16_t>(box.height - 16);
    Window_Select(1);

    // Drawn whole: the formatted printer would cut it at its own buffer.
    Text_DrawPlain(s_messageText, g_curWindowX * 8, g_curWindowY, g_curWindowFg, 0);

    GFX_SetPalette(g_palette1);
    Cursor_ShowLocked();

    // Keys pressed in the first half second are not taken.
    g_timerTimeout = 30;
    while (g_timerTimeout != 0) {
        Draw_CyclePaletteColours();
        Timer_WaitForTick();
    }

    Input_Flush();
    uint8_t c;
    do {
        Draw_CyclePaletteColours();
        c = Input_WaitForChar();
        Timer_WaitForTick();
    } while (c == 0);

    // Widgets that held a press let it go.
    Input_HandleInput(KEY_MOUSE_LEFT | INPUT_RELEASE);

    Cursor_HideLocked();
    box = saved;
    box.height = height;
    if (background != nullptr) {
        GFX_CopyBufferToDisplay(areaX, areaY, areaWidth, height, background);
        free(background);
    } else {
        g_viewportRedrawAll = 1;
    }
    Window_Select(oldWindow);
    GFX_SelectScreen(oldScreen);
    Cursor_ShowLocked();
    return c;
}
