// Drawing layer: fills and copies between screens, palettes, fades, colour
// cycling, remap tables and dissolves.
#pragma once

#include <cstdint>

void Draw_FillRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t colour);
void Draw_CopyScreenRegion(int16_t xSrc, int16_t ySrc, int16_t xDst, int16_t yDst, int16_t width, int16_t height,
                           int16_t screenSrc, int16_t screenDst);
void Draw_FadeToPalette(const uint8_t *palette, uint16_t ticks);
void Draw_CyclePaletteColours();
void Draw_BuildBlendRemap(const uint8_t *palette, uint8_t *remap, uint8_t colour, uint16_t intensity);
void Draw_BuildHouseRemap(uint8_t house);
void Draw_DissolveBlocks(int16_t xSrc, int16_t ySrc, int16_t xDst, int16_t yDst, int16_t width, int16_t height,
                         int16_t screenSrc, int16_t screenDst);
