// Palettes: the one road of a palette to the display (GFX_SetPalette), timed
// fades, the colour cycling of the game loop and remap tables built from a
// palette. A palette is 256 entries of red, green, blue, each 0..63.
#pragma once

#include <cstdint>

extern uint8_t *g_palette1;          // the game palette; cycling changes it in place
extern uint8_t *g_palette2;
extern uint8_t *g_workPalette;
extern uint8_t g_displayedPalette[768];
extern uint8_t g_selectedStructureHealthy;
extern uint8_t g_houseRemap[256];

void GFX_SetPalette(const uint8_t *palette);
void Draw_FadeToPalette(const uint8_t *target, uint16_t ticks);
void Draw_CyclePaletteColours();
void Draw_BuildBlendRemap(const uint8_t *palette, uint8_t *out, uint8_t colour, uint16_t intensity);
void Draw_BuildHouseRemap(uint8_t house);
