// Sprite sets and pictures.
#pragma once

#include <cstdint>

void Sprites_LoadAll();
void Sprites_FreeAll();
void Sprites_SetPointerShape(uint16_t hotX, uint16_t hotY, const uint8_t *sprite);
uint16_t Sprites_LoadPicture(const char *filename, int16_t screen, uint8_t *palette);
void Sprites_LoadIconFile();
