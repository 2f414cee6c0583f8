// Stand-in for loading sprite sets and pictures until it is built: nothing is
// loaded, no sprite exists, and a picture decodes to nothing.
#include "gui/sprites.h"

void Sprites_LoadAll() {}
void Sprites_FreeAll() {}
uint16_t Sprites_LoadPicture(const char *, ScreenId, uint8_t *) { return 0; }
Sprite *Sprites_Get(uint16_t) { return nullptr; }
