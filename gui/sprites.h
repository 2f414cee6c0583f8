// Sprite sets (SHP files) in one global table whose index is the SpriteId,
// and full-screen pictures (CPS files) decoded straight into a screen.
//
// A Sprite in memory is a decoded record: a 10-byte header (u16 flags with
// bit 1 set, u8 rows, u16 width, u8 height, u16 record size, u16 decoded
// size), an optional 16-byte colour table (flags bit 0), then the pixel
// stream, in which 0, n stands for n transparent pixels.
#pragma once

#include "gui/gfx.h"

#include <cstddef>
#include <cstdint>
#include <span>

typedef uint8_t Sprite;
typedef uint16_t SpriteId;

constexpr size_t SPRITE_HEADER_SIZE = 10;

extern Sprite **g_spriteTable;
extern uint16_t g_spriteCount;

// The strategic map's region data, all inside screen 2: a 304 by 120 click
// map, the region file's text, then a u16 count and one u16 per region
// (unaligned: read them with Read_LE16).
extern uint8_t *g_regionClickMap;
extern char *g_regionIniText;
extern uint8_t *g_regionTable;

// Parses one SHP image and appends its slots; `name` is for messages.
// Returns the number of slots appended.
uint16_t Sprites_AddFromBytes(const char *name, std::span<const uint8_t> file);
void Sprites_Load(const char *name);
void Sprites_LoadAll();
void Sprites_FreeAll();
// NULL past the table's end or for an empty slot.
Sprite *Sprites_Get(uint16_t id);
uint8_t Sprites_QueryWidth(const Sprite *sprite);
uint8_t Sprites_QueryHeight(const Sprite *sprite);
// Checks that a decoded record is whole: sizes, and a stream of exactly
// rows x width pixels with no transparent run crossing a row end.
bool Sprites_IsValidRecord(std::span<const uint8_t> record);

// Decodes a stored image (the 8 CPS header bytes after the length word:
// compression, decoded size, palette size) into out; returns the bytes decoded.
size_t Sprites_UnpackStored(std::span<const uint8_t> stored, std::span<uint8_t> out);
// Decodes a whole CPS file into the screen; copies its palette when asked.
size_t Sprites_DecodePicture(std::span<const uint8_t> file, ScreenId screen, uint8_t *palette);
uint32_t Sprites_ReadPicture(const char *name, ScreenId screen, uint8_t *palette);
uint16_t Sprites_LoadPicture(const char *name, ScreenId screen, uint8_t *palette);
void Sprites_PrepareRegionData();
