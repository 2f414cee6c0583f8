// Stand-in for sprite sets and pictures until they are built: nothing is
// loaded, and a picture decodes to nothing.
#include "gui/sprites.h"

void Sprites_LoadAll() {}
void Sprites_FreeAll() {}
void Sprites_SetPointerShape(uint16_t, uint16_t, const uint8_t *) {}
uint16_t Sprites_LoadPicture(const char *, int16_t, uint8_t *) { return 0; }
void Sprites_LoadIconFile() {}
