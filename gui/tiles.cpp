/*
 * Loads the map's tile pixels, colour rows and tile group map, and draws single tiles from them on
 * the selected screen. Drawing takes a tile's row number from one table, copies that row of 16
 * colours, shifts the house colours in the copy and expands two pixels from each byte. The loader
 * fills the shared blocks and sizes that drawing checks against, and the tile geometry must be set
 * before anything is drawn. Loading also reads the unit script program, which is freed together
 * with the tiles.
 */
#include "gui/tiles.h"

#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/file_chunk.h"
#include "frame/game.h"
#include "frame/log.h"
#include "frame/sys.h"
#include "gui/gfx.h"
#include "gui/sprites.h"
#include "world/script.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

uint16_t *g_tileGroupMap;
uint16_t g_tileGroupMapCount;
uint16_t g_tileIdWallBase;
uint16_t g_tileIdVeiled;
uint16_t g_tileIdSlab;
uint16_t g_tileIdTerrainBase;
uint16_t g_tileIdBloom;

static uint8_t *s_tilePixels;
static uint32_t s_tilePixelsSize;
// One byte per tile: the number of its 16-byte row in s_tileColourRows.
static uint8_t *s_tileRowTable;
static uint32_t s_tileRowTableSize;
static uint8_t *s_tileColourRows;
static uint32_t s_tileColourRowsSize;
static bool s_iconsLoaded;

static struct {
    int size;            // pixels a side; 0 = not drawable
    int bytesPerRow;
    int bytesPerTile;
} s_tileGeometry;

void GFX_SetTileGeometry(int width, int height)
{
    // Any shape other than 1 by 1 or 2 by 2 leaves size at 0, which makes GFX_DrawIconTile draw
    // nothing. For 2 by 2, a tile is 16 pixels a side, with 8 bytes a row and 128 in total.
    s_tileGeometry = {0, 0, 0};
    if (width != height || (width != 1 && width != 2)) return;
    s_tileGeometry.size = width * 8;
    s_tileGeometry.bytesPerRow = width * 4;
    s_tileGeometry.bytesPerTile = width * width * 32;
}

void GFX_DrawIconTile(uint16_t tile, int x, int y, uint8_t house)
{
    const int size = s_tileGeometry.size;
    if (size == 0 || s_tilePixels == nullptr || s_tileRowTable == nullptr || s_tileColourRows == nullptr) return;
    // Tile numbers come from map cells and rows from the file: both checked.
    if ((static_cast<uint32_t>(tile) + 1) * s_tileGeometry.bytesPerTile > s_tilePixelsSize || tile >= s_tileRowTableSize) return;
    uint32_t row = s_tileRowTable[tile];
    if ((row + 1) * 16 > s_tileColourRowsSize) return;
    if (x < 0 || y < 0 || x + size > SCREEN_WIDTH || y + size > SCREEN_HEIGHT) return;

    uint8_t colours[16];
    memcpy(colours, s_tileColourRows + row * 16, 16);
    if (house != 0) {
        for (uint8_t &c : colours) {
            // Colours 0x90 to 0x9F move up 16 per house, so house 2 turns 0x93 into 0xB3. Under
            // the enhanced rules the range ends at 0x96, and the rest keep their colour.
            if ((c & 0xF0) == 0x90 && (c < 0x97 || g_enhancedRules == 0)) c = static_cast<uint8_t>(c + 16 * house);
        }
    }
    // The first colour of the row decides for the whole tile: if it is 0, pixels of colour 0 keep
    // what is below, as an overlay needs; otherwise they are written too.
    bool transparent = colours[0] == 0;
    const uint8_t *src = s_tilePixels + tile * s_tileGeometry.bytesPerTile;
    uint8_t *dst = GFX_GetScreenBuffer(-1) + y * SCREEN_WIDTH + x;
    for (int r = 0; r < size; r++, dst += SCREEN_WIDTH) {
        for (int b = 0; b < s_tileGeometry.bytesPerRow; b++) {
            uint8_t left = colours[*src >> 4], right = colours[*src & 15];
            src++;
            if (!transparent || left != 0) dst[2 * b] = left;
            if (!transparent || right != 0) dst[2 * b + 1] = right;
        }
    }
}

bool Sprites_IsClearTile(uint16_t tile)
{
    // The 16 tile numbers that end at g_tileIdVeiled are the ones that are not clear.
    return !(tile + 15 >= g_tileIdVeiled && tile <= g_tileIdVeiled);
}

bool Sprites_TileGroupEntry(uint16_t group, uint16_t k, uint16_t *tile)
{
    if (g_tileGroupMap == nullptr || group >= g_tileGroupMapCount) return false;
    // The map begins with one word per group, giving the index in this same array where the
    // group's tiles start. k is checked against the end of the map, not the end of the group.
    uint32_t at = static_cast<uint32_t>(g_tileGroupMap[group]) + k;
    if (at >= g_tileGroupMapCount) return false;
    *tile = g_tileGroupMap[at];
    return true;
}

bool Sprites_SetTileGroupMap(uint16_t *map, uint16_t count)
{
    // Takes ownership: map must come from malloc and must not be the block already held. The
    // checks below stop at the first missing entry, so the later tile numbers then keep their old
    // values.
    free(g_tileGroupMap);
    g_tileGroupMap = map;
    g_tileGroupMapCount = count;
    return Sprites_TileGroupEntry(6, 0, &g_tileIdWallBase) && Sprites_TileGroupEntry(7, 16, &g_tileIdVeiled) &&
           Sprites_TileGroupEntry(8, 2, &g_tileIdSlab) && Sprites_TileGroupEntry(9, 0, &g_tileIdTerrainBase) &&
           Sprites_TileGroupEntry(10, 0, &g_tileIdBloom);
}

// A chunk in a new zero-filled block of its length; the block it replaces is freed.
// A stored length may claim up to 4 GiB: the block never outgrows the file.
static void Icons_ReadChunk(uint8_t handle, const char *tag, uint32_t length, uint8_t *&block, uint32_t &size)
{
    free(block);
    length = std::min(length, File_GetSize(handle));
    block = length == 0 ? nullptr : static_cast<uint8_t *>(calloc(1, length));
    size = 0;
    if (block == nullptr) return;
    size = File_ReadChunk(handle, tag, block, length);
}

void Sprites_LoadIconFile()
{
    if (s_iconsLoaded) return;
    s_iconsLoaded = true;

    uint8_t handle = File_OpenChunkFile(FILE_DIR_DATA, "ICON.ICN");
    if (handle == FILE_HANDLE_NONE) {
        Log_Error("ICON.ICN is not a chunked file\n");
        Sys_Exit(1);
    }
    uint32_t ssetLength = File_FindChunk(handle, "SSET");
    uint32_t rtblLength = File_FindChunk(handle, "RTBL");
    uint32_t rpalLength = File_FindChunk(handle, "RPAL");
    // Zeroed so that a missing SINF chunk gives a 0 by 0 geometry, with which no tile is drawn.
    uint8_t sinf[4] = {};
    File_ReadChunk(handle, "SINF", sinf, sizeof(sinf));
    GFX_SetTileGeometry(static_cast<int8_t>(sinf[0]), static_cast<int8_t>(sinf[1]));

    Icons_ReadChunk(handle, "SSET", ssetLength, s_tilePixels, s_tilePixelsSize);
    if (s_tilePixels != nullptr) {
        // Stored tiles move to the block's start; the count is bounded by the chunk.
        if (s_tilePixelsSize >= 2 && Read_LE16(s_tilePixels) != 0) {
            Log_Error("ICON.ICN: packed tiles are not supported\n");
            // With a size of 0 the bounds test in GFX_DrawIconTile rejects every tile.
            s_tilePixelsSize = 0;
        } else {
            std::span<uint8_t> block(s_tilePixels, s_tilePixelsSize);
            s_tilePixelsSize = static_cast<uint32_t>(Sprites_UnpackStored(block, block));
        }
    }
    Icons_ReadChunk(handle, "RTBL", rtblLength, s_tileRowTable, s_tileRowTableSize);
    Icons_ReadChunk(handle, "RPAL", rpalLength, s_tileColourRows, s_tileColourRowsSize);
    File_CloseChunkFile(handle);

    uint32_t mapSize = 0;
    uint16_t *map = reinterpret_cast<uint16_t *>(File_ReadWholeFileLE16("ICON.MAP", &mapSize));
    // The count is held in 16 bits, so a larger map is cut to 65535 entries rather than wrapping
    // round.
    uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(mapSize / 2, 0xFFFF));
    // The file's words are little-endian; kept in native order here.
    for (uint16_t i = 0; map != nullptr && i < count; i++) map[i] = Read_LE16(reinterpret_cast<uint8_t *>(map + i));
    if (!Sprites_SetTileGroupMap(map, count)) {
        Log_Error("ICON.MAP is damaged\n");
        Sys_Exit(1);
    }
    // The unit program has its own memory rather than work screen 2's buffer,
    // so that a picture drawn there can never become unit code.
    Script_LoadProgram("UNIT.EMC", g_unitScript, g_unitCommandTable);
}

void Sprites_InvalidateIcons()
{
    // The old data stays usable; the next Sprites_LoadIconFile replaces it.
    s_iconsLoaded = false;
}

void Sprites_FreeIcons()
{
    free(s_tilePixels);
    free(s_tileRowTable);
    free(s_tileColourRows);
    free(g_tileGroupMap);
    // The cleared pointers keep later draws from reading freed memory and let the next load call
    // free on them again.
    s_tilePixels = s_tileRowTable = s_tileColourRows = nullptr;
    s_tilePixelsSize = s_tileRowTableSize = s_tileColourRowsSize = 0;
    g_tileGroupMap = nullptr;
    g_tileGroupMapCount = 0;
    Script_FreeProgram(g_unitScript);
    // Freed, the set is loaded again by the next request.
    s_iconsLoaded = false;
}
