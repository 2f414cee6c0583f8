/*
 * Loads sprite files into one global table and decodes pictures into screen buffers. Sprites_Load
 * reads a file and Sprites_AddFromBytes appends its records, each decoded into its own block and
 * checked before it is stored, so the order of loading fixes the ids. Pictures pass from
 * Sprites_ReadPicture through Sprites_DecodePicture to Sprites_UnpackStored.
 * Sprites_PrepareRegionData builds on that path and lays its results out in screen 2.
 * Sprites_FreeAll releases the sprites and starts the ids at 0 again.
 */
#include "gui/sprites.h"

#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/ini.h"
#include "frame/log.h"
#include "frame/strings.h"
#include "gui/codec.h"
#include "gui/tiles.h"
#include "world/house.h"
#include "world/tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Owns every record in it; a slot may be null. Loading can move the table itself but not the
// records.
Sprite **g_spriteTable;
uint16_t g_spriteCount;

// These three point into screen 2's buffer: never free them, and anything drawn on that screen
// overwrites them.
uint8_t *g_regionClickMap;
char *g_regionIniText;
uint8_t *g_regionTable;

// Walks the whole stream as the drawer would. Bytes left after the last row are accepted.
bool Sprites_IsValidRecord(std::span<const uint8_t> record)
{
    if (record.size() < SPRITE_HEADER_SIZE) return false;
    uint16_t flags = Read_LE16(&record[0]);
    size_t start = SPRITE_HEADER_SIZE + ((flags & 1) ? 16 : 0);
    size_t size = Read_LE16(&record[6]);
    // Bit 1 must be set, since a packed record has no readable stream yet.
    if ((flags & 2) == 0 || size < start || size > record.size()) return false;
    uint32_t rows = record[2], width = Read_LE16(&record[3]);
    size_t p = start;
    for (uint32_t row = 0; row < rows; row++) {
        uint32_t column = 0;
        // At width 8 the bytes 5, 0, 7 fill a row exactly (1 + 7), while 5, 0, 8 reach column 9
        // and fail.
        while (column < width) {
            if (p >= size) return false;
            uint8_t b = record[p++];
            if (b != 0) {
                column++;
                continue;
            }
            if (p >= size) return false;
            column += record[p++];
        }
        if (column != width) return false;   // a transparent run crossed the row end
    }
    return true;
}

// One record of an SHP file, decoded into a new block; NULL with a message
// when it is damaged. A damaged packing is named once per file: *lzReported
// is the file's own.
static Sprite *Sprites_DecodeRecord(const char *name, uint16_t slot, std::span<const uint8_t> file, size_t at, bool *lzReported)
{
    // The first test keeps the subtraction in the second from wrapping.
    if (at > file.size() || file.size() - at < SPRITE_HEADER_SIZE) {
        Log_Error("Sprites_Load(%s): sprite %u lies outside the file\n", name, slot);
        return nullptr;
    }
    const uint8_t *header = &file[at];
    uint16_t flags = Read_LE16(header);
    size_t headerSize = SPRITE_HEADER_SIZE + ((flags & 1) ? 16 : 0);
    size_t storedSize = Read_LE16(header + 6);
    size_t decodedSize = Read_LE16(header + 8);
    if (storedSize < headerSize || storedSize > file.size() - at) {
        Log_Error("Sprites_Load(%s): sprite %u has a bad record size\n", name, slot);
        return nullptr;
    }

    // The stored size counts the header and colour table, the decoded size does not: 300 decoded
    // bytes with a colour table need 326.
    size_t size = (flags & 2) ? storedSize : decodedSize + headerSize;
    // The record keeps its own size in 16 bits.
    if (size > 0xFFFF) {
        Log_Error("Sprites_Load(%s): sprite %u is too large\n", name, slot);
        return nullptr;
    }
    Sprite *sprite = static_cast<Sprite *>(calloc(1, size));
    if (sprite == nullptr) {
        Log_Error("Sprites_Load(%s) failed to allocate %u bytes\n", name, static_cast<unsigned>(size));
        return nullptr;
    }
    if (flags & 2) {
        memcpy(sprite, header, size);
    } else {
        memcpy(sprite, header, headerSize);
        // The copy must describe its decoded form, because the check below and the drawer take
        // bytes 6 and 7 as the size of the whole record.
        Write_LE16(sprite, static_cast<uint16_t>(flags | 2));
        Write_LE16(sprite + 6, static_cast<uint16_t>(size));
        size_t written;
        {
            LogSource source(name, lzReported);
            written = Codec_LzDecompress(std::span<uint8_t>(sprite + headerSize, decodedSize),
                                         file.subspan(at + headerSize, storedSize - headerSize));
        }
        // A short result would leave zeros from calloc at the end, which read as empty runs and
        // not as pixels.
        if (written != decodedSize) {
            Log_Error("Sprites_Load(%s): sprite %u decodes short\n", name, slot);
            free(sprite);
            return nullptr;
        }
    }
    // Records stored unpacked and records just decoded both pass this check.
    if (!Sprites_IsValidRecord(std::span<const uint8_t>(sprite, size))) {
        Log_Error("Sprites_Load(%s): sprite %u has a damaged pixel stream\n", name, slot);
        free(sprite);
        return nullptr;
    }
    return sprite;
}

uint16_t Sprites_AddFromBytes(const char *name, std::span<const uint8_t> file)
{
    if (file.size() < 2) {
        Log_Error("Sprites_Load(%s): not a sprite file\n", name);
        return 0;
    }
    uint16_t count = Read_LE16(&file[0]);
    // Ids and the count are 16 bits wide.
    if (static_cast<uint32_t>(g_spriteCount) + count > 0xFFFF) {
        Log_Error("Sprites_Load(%s): too many sprites\n", name);
        return 0;
    }
    uint32_t total = g_spriteCount + count;
    // Asks for at least one slot, as realloc with size 0 may return null. On failure the old table
    // is still valid and stays in place.
    Sprite **grown = static_cast<Sprite **>(realloc(g_spriteTable, (total == 0 ? 1 : total) * sizeof(Sprite *)));
    if (grown == nullptr) {
        Log_Error("Sprites_Load(%s) failed to allocate %u bytes\n", name, static_cast<unsigned>(total * sizeof(Sprite *)));
        return 0;
    }
    g_spriteTable = grown;
    bool lzReported = false;
    for (uint16_t i = 0; i < count; i++) {
        Sprite *sprite = nullptr;
        // A 16-bit count is followed by 32-bit offsets: slot 3 has its entry at byte 14.
        size_t entry = 2 + 4u * i;
        if (entry + 4 > file.size()) {
            // A count of up to 65535 over a short table: one message, not one a slot.
            Log_Error("Sprites_Load(%s): sprites %u to %u have no offset\n", name, i, count - 1u);
            // realloc leaves new slots unset, so they must be cleared before the count covers
            // them.
            std::fill(g_spriteTable + g_spriteCount + i, g_spriteTable + total, nullptr);
            break;
        }
        uint32_t offset = Read_LE32(&file[entry]);
        // Offsets count from just after the count word, hence the 2. A zero offset or a damaged
        // record leaves a null slot, so later sprites keep their ids.
        if (offset != 0) sprite = Sprites_DecodeRecord(name, i, file, 2 + static_cast<size_t>(offset), &lzReported);
        g_spriteTable[g_spriteCount + i] = sprite;
    }
    // Raised after the loop, which uses the old count as its base.
    g_spriteCount = static_cast<uint16_t>(total);
    return count;
}

void Sprites_Load(const char *name)
{
    uint32_t size = 0;
    uint8_t *data = File_ReadWholeFile(name, &size);
    if (data == nullptr) return;
    Sprites_AddFromBytes(name, std::span<const uint8_t>(data, size));
    free(data);
}

void Sprites_LoadAll()
{
    // The order gives the ids, and a file named three times takes three ranges. A file that cannot
    // be read adds no slots, so the ids after it move down.
    static const char *const files[] = {
        "MOUSE.SHP", "BTTN", "SHAPES.SHP", "UNITS2.SHP", "UNITS1.SHP", "UNITS.SHP", "KAVEX", "ORAVIN",
        "ORVSHPH.SHP", "ORVSHPA.SHP", "ORVSHPO.SHP", "ORVSHPM.SHP", "ORVSHPM.SHP", "ORVSHPM.SHP",
        "PIECES.SHP", "ARROWS.SHP", "CREDIT1.SHP", "CREDIT2.SHP", "CREDIT3.SHP", "CREDIT4.SHP",
        "CREDIT5.SHP", "CREDIT6.SHP", "CREDIT7.SHP", "CREDIT8.SHP", "CREDIT9.SHP", "CREDIT10.SHP",
        "CREDIT11.SHP",
    };
    for (const char *file : files) {
        // The three language-dependent sets carry the language's extension.
        bool byLanguage = strchr(file, '.') == nullptr;
        Sprites_Load(byLanguage ? String_GenerateFilename(file) : file);
    }
}

void Sprites_FreeAll()
{
    // Empty slots are null, which free accepts.
    for (uint16_t i = 0; i < g_spriteCount; i++) free(g_spriteTable[i]);
    free(g_spriteTable);
    g_spriteTable = nullptr;
    g_spriteCount = 0;
    Sprites_FreeIcons();
}

Sprite *Sprites_Get(uint16_t id)
{
    return id < g_spriteCount ? g_spriteTable[id] : nullptr;
}

uint8_t Sprites_QueryWidth(const Sprite *sprite)
{
    // Gives the low byte of the 16-bit width, so the result is exact up to 255.
    return sprite == nullptr ? 0 : sprite[3];
}

uint8_t Sprites_QueryHeight(const Sprite *sprite)
{
    return sprite == nullptr ? 0 : sprite[2];
}

size_t Sprites_UnpackStored(std::span<const uint8_t> stored, std::span<uint8_t> out)
{
    if (stored.size() < 8) return 0;
    uint16_t compression = Read_LE16(&stored[0]);
    size_t decoded = Read_LE32(&stored[2]);
    size_t paletteSize = Read_LE16(&stored[6]);
    // Keeps the subspan below within the stored bytes.
    if (paletteSize > stored.size() - 8) return 0;
    std::span<const uint8_t> body = stored.subspan(8 + paletteSize);
    size_t limit = std::min(decoded, out.size());
    if (compression == 0) {
        size_t n = std::min(limit, body.size());
        memmove(out.data(), body.data(), n);
        return n;
    }
    // Type 4 is LZ packed; types other than 0 and 4 decode to nothing.
    if (compression == 4) return Codec_LzDecompress(out.first(std::min<size_t>(limit, 0xFFFF)), body);
    return 0;
}

size_t Sprites_DecodePicture(std::span<const uint8_t> file, ScreenId screen, uint8_t *palette)
{
    // The length word and the 8 header bytes.
    if (file.size() < 10) return 0;
    // The length word does not count itself and is cut to the bytes really present.
    size_t length = std::min<size_t>(Read_LE16(&file[0]), file.size() - 2);
    size_t paletteSize = Read_LE16(&file[8]);
    if (length < 8 + paletteSize) {
        Log_Error("Picture header is damaged\n");
        return 0;
    }
    // At most 256 colours of three bytes; a shorter palette leaves the rest of the caller's buffer
    // as it was.
    if (palette != nullptr && paletteSize > 0) memcpy(palette, &file[10], std::min<size_t>(paletteSize, 768));
    // Decoded from the file's own buffer, so the output can never overtake
    // its input, and at most the screen's nominal size.
    return Sprites_UnpackStored(file.subspan(2, length),
                                std::span<uint8_t>(GFX_GetScreenBuffer(screen), GFX_GetScreenBytes(screen)));
}

uint32_t Sprites_ReadPicture(const char *name, ScreenId screen, uint8_t *palette)
{
    uint32_t size = 0;
    uint8_t *data = File_ReadWholeFile(name, &size);
    if (data == nullptr) return 0;
    LogSource source(name);
    size_t decoded = Sprites_DecodePicture(std::span<const uint8_t>(data, size), screen, palette);
    free(data);
    return static_cast<uint32_t>(decoded);
}

uint16_t Sprites_LoadPicture(const char *name, ScreenId screen, uint8_t *palette)
{
    // Counts blocks of 8000 bytes: a full 64000-byte picture gives 8, a failure 0.
    return static_cast<uint16_t>(Sprites_ReadPicture(name, screen, palette) / 8000);
}

void Sprites_PrepareRegionData()
{
    // The map takes 36480 bytes, which leaves 27520 for the text and the table.
    constexpr size_t MAP_BYTES = 304 * 120;
    constexpr size_t ROOM = 64000;
    uint8_t *buffer = GFX_GetScreenBuffer(2);
    g_regionClickMap = buffer;
    Sprites_ReadPicture("RGNCLK.CPS", 2, nullptr);
    // Packs rows 24 to 143, columns 8 to 311, to the front. Each target lies before its source, so
    // going upwards loses no unread row. This must be done before the text is read, which
    // overwrites part of the picture.
    for (int row = 0; row < 120; row++) memmove(buffer + row * 304, buffer + (24 + row) * 320 + 8, 304);

    char name[16];
    uint8_t house = g_playerHouseId < HOUSE_MAX ? static_cast<uint8_t>(g_playerHouseId) : 0;
    snprintf(name, sizeof(name), "REGION%c.INI", House_FileLetter(house));
    g_regionIniText = reinterpret_cast<char *>(buffer + MAP_BYTES);
    g_regionIniText[0] = '\0';
    uint32_t size = 0;
    // The extra 3 bytes are the terminator and the count word, so the text may hold up to 27517
    // bytes.
    const bool fits = File_Exists(FILE_DIR_DATA, name, &size) && size + 1 + 2 <= ROOM - MAP_BYTES;
    if (!fits) {
        Log_Error("%s is missing or does not fit\n", name);
        size = 0;
    } else {
        // From here size is the number of bytes read, which places the terminator and the table.
        size = File_ReadFile(name, g_regionIniText, size);
    }
    g_regionIniText[size] = '\0';

    // The table follows the text unaligned: it is read and written as bytes.
    g_regionTable = buffer + MAP_BYTES + size + 1;
    size_t room = ROOM - MAP_BYTES - size - 1;
    char value[80];
    unsigned short count = 0;
    if (Ini_GetString("INFO", "TOTAL REGIONS", nullptr, value, sizeof(value), g_regionIniText) == nullptr ||
        sscanf(value, "%hu", &count) != 1) {
        // A file that is missing or too large has been reported already.
        if (fits) {
            LogSource source(name);
            Log_Error("Region file holds no region count\n");
        }
        count = 0;
    }
    // 27 regions need 56 bytes. If they do not fit, the count becomes 0 and the table stays valid
    // but empty.
    if (2u + 2u * count > room) {
        Log_Error("%s: %u regions do not fit\n", name, count);
        count = 0;
    }
    Write_LE16(g_regionTable, count);
    for (unsigned i = 0; i < count; i++) Write_LE16(g_regionTable + 2 + 2 * i, 0xFFFF);
}
