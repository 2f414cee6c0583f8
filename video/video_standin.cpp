// Stand-in until the display back end exists: a frame buffer of the back
// end's size and a colour table that is filled but never presented.
#include "video/video.h"

#include <cstring>

static uint8_t s_frame[65280];
static uint32_t s_colours[256];

uint8_t *Video_GetDisplayBuffer(uint32_t size)
{
    (void)size;
    return s_frame;
}

void Video_LoadPaletteRange(const uint8_t *colours, uint16_t first, uint16_t count)
{
    if (colours == nullptr || first >= 256) return;
    if (count > 256 - first) count = static_cast<uint16_t>(256 - first);
    for (uint16_t i = 0; i < count; i++) {
        uint32_t r = (colours[3 * i] & 63u) * 65 / 16;
        uint32_t g = (colours[3 * i + 1] & 63u) * 65 / 16;
        uint32_t b = (colours[3 * i + 2] & 63u) * 65 / 16;
        s_colours[first + i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}
