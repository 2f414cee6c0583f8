// Stand-in until the screens exist: screen 0 and its dirty rectangle only.
#include "gui/gfx.h"

#include <algorithm>

#include "video/video.h"

// Borrowed from Video_GetDisplayBuffer, so GFX_FreeScreens forgets the pointer and frees nothing.
static uint8_t *s_screen0;
static uint8_t s_displayDirty;
// Starts inside out so that the first mark replaces it through min and max.
static uint16_t s_displayDirtyRect[4] = {0xFFFF, 0xFFFF, 0, 0};

bool GFX_InitScreens()
{
    s_screen0 = Video_GetDisplayBuffer(64000);
    return s_screen0 != nullptr;
}

void GFX_FreeScreens()
{
    s_screen0 = nullptr;
}

uint8_t *GFX_GetScreenBuffer(ScreenId id)
{
    // With no selection to follow, -1 is taken as screen 0. Other ids give null, which callers
    // must not draw through.
    return (id == 0 || id == -1) ? s_screen0 : nullptr;
}

void GFX_MarkDirty(ScreenId id, int left, int top, int right, int bottom)
{
    if (id != 0 && id != -1) return;
    s_displayDirty = 1;
    // Clamping comes before the narrowing cast; a left of -1 would otherwise become 65535 and lose
    // every min.
    s_displayDirtyRect[0] = std::min<uint16_t>(s_displayDirtyRect[0], static_cast<uint16_t>(std::clamp(left, 0, 320)));
    s_displayDirtyRect[1] = std::min<uint16_t>(s_displayDirtyRect[1], static_cast<uint16_t>(std::clamp(top, 0, 200)));
    s_displayDirtyRect[2] = std::max<uint16_t>(s_displayDirtyRect[2], static_cast<uint16_t>(std::clamp(right, 0, 320)));
    s_displayDirtyRect[3] = std::max<uint16_t>(s_displayDirtyRect[3], static_cast<uint16_t>(std::clamp(bottom, 0, 200)));
}

uint8_t GFX_IsDirty(ScreenId id)
{
    return id == 0 ? s_displayDirty : 1;
}

const uint16_t *GFX_PeekDirtyRect(ScreenId id)
{
    // Points at the live rectangle, so later marks and GFX_ClearDirty change what the caller sees.
    return id == 0 ? s_displayDirtyRect : nullptr;
}

void GFX_ClearDirty(ScreenId id)
{
    if (id != 0) return;
    s_displayDirty = 0;
    s_displayDirtyRect[0] = 0xFFFF;
    s_displayDirtyRect[1] = 0xFFFF;
    s_displayDirtyRect[2] = 0;
    s_displayDirtyRect[3] = 0;
}
