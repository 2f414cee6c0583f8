// Stand-in for the drawing layer until it is built: nothing is drawn, the
// remap tables are left as identity, and fades and dissolves take no time.
#include "gui/draw.h"

#include "audio/sound.h"

void Draw_FillRect(int16_t, int16_t, int16_t, int16_t, uint8_t) {}
void Draw_CopyScreenRegion(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void Draw_FadeToPalette(const uint8_t *, uint16_t) {}

void Draw_CyclePaletteColours()
{
    Sound_PumpSpeechQueue();
}

void Draw_BuildBlendRemap(const uint8_t *palette, uint8_t *remap, uint8_t, uint16_t)
{
    if (palette == nullptr || remap == nullptr) return;
    for (int i = 0; i < 256; i++) remap[i] = static_cast<uint8_t>(i);
}

void Draw_BuildHouseRemap(uint8_t) {}
void Draw_DissolveBlocks(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
