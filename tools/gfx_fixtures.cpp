/*
 * Writes small graphics files in memory, byte by byte, so that tests can feed the loaders known
 * data. Sprites pass through three layers: Sprite_EncodeStream packs the transparent runs, the
 * record builders put a header in front, and Shp_Write gathers the records behind an offset table.
 * Fnt_Solid and Fnt_UseSolid build on Fnt_Write in the same way, and the latter also installs the
 * font. Sizes and offsets are mostly cast to 16 bits unchecked, so the images and fonts passed in
 * must stay small enough to fit.
 */
#include "tools/gfx_fixtures.h"

#include "gui/font.h"
#include "gui/gfx.h"
#include "tools/chunk.h"
#include "tools/codec_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

Bytes Sprite_EncodeStream(const SpriteImage &image)
{
    // Opaque pixels are copied and zeros become a pair of 0 and a count: the row 5 0 0 0 7 gives
    // 5, 0, 3, 7. A run ends with its row and at 255, so 300 zeros in one row give 0, 255, 0, 45.
    ByteWriter w;
    for (int row = 0; row < image.rows; row++) {
        const uint8_t *line = image.pixels.data() + row * image.width;
        for (int x = 0; x < image.width;) {
            if (line[x] != 0) {
                w.u8(line[x++]);
                continue;
            }
            int run = 0;
            while (x + run < image.width && line[x + run] == 0 && run < 255) run++;
            w.u8(0).u8(static_cast<uint8_t>(run));
            x += run;
        }
    }
    return w.out;
}

static Bytes Sprite_Header(const SpriteImage &image, uint16_t flags, size_t dataSize, size_t decodedSize)
{
    // The fixed fields take 10 bytes. With a 16-entry colour table and 100 bytes of data the
    // record size is 126, and bit 0 of the flags says that the table is there.
    size_t size = 10 + image.colourTable.size() + dataSize;
    return ByteWriter()
        .le16(static_cast<uint16_t>(flags | (image.colourTable.empty() ? 0 : 1)))
        .u8(image.rows)
        .le16(image.width)
        .u8(image.rows)
        .le16(static_cast<uint16_t>(size))
        .le16(static_cast<uint16_t>(decodedSize))
        .bytes(image.colourTable)
        .out;
}

Bytes Sprite_BuildRecord(const SpriteImage &image)
{
    Bytes stream = Sprite_EncodeStream(image);
    // Flag 2 marks a stream stored without LZ packing, so the stored and decoded sizes are the
    // same.
    Bytes record = Sprite_Header(image, 2, stream.size(), stream.size());
    record.insert(record.end(), stream.begin(), stream.end());
    return record;
}

Bytes Sprite_BuildFileRecord(const SpriteImage &image)
{
    if (!image.packed) return Sprite_BuildRecord(image);
    Bytes stream = Sprite_EncodeStream(image);
    Bytes packed = Lz_Compress(stream);
    Bytes record = Sprite_Header(image, 0, packed.size(), stream.size());
    record.insert(record.end(), packed.begin(), packed.end());
    return record;
}

Bytes Shp_Write(const std::vector<SpriteImage> &images)
{
    std::vector<Bytes> records;
    for (const SpriteImage &image : images) records.push_back(image.width == 0 ? Bytes{} : Sprite_BuildFileRecord(image));
    ByteWriter w;
    w.le16(static_cast<uint16_t>(images.size()));
    // Offsets count from just after the 2-byte image count. With three images the table takes 12
    // bytes, so the first record has offset 12 and lies at byte 14 of the file. An empty slot gets
    // offset 0 and takes no room.
    uint32_t offset = static_cast<uint32_t>(4 * images.size());
    for (const Bytes &r : records) {
        w.le32(r.empty() ? 0 : offset);
        offset += static_cast<uint32_t>(r.size());
    }
    for (const Bytes &r : records) w.bytes(r);
    return w.out;
}

Bytes Cps_Write(const Bytes &pixels, uint16_t compression, const Bytes &palette)
{
    Bytes body = compression == 4 ? Lz_Compress(pixels) : pixels;
    ByteWriter w;
    // The first word leaves out its own 2 bytes: of the 10 header bytes 8 are counted, so a stored
    // 64000-byte picture without a palette gives 64008. The 32-bit field holds the unpacked size
    // even when the body is packed.
    w.le16(static_cast<uint16_t>(8 + palette.size() + body.size()))
        .le16(compression)
        .le32(static_cast<uint32_t>(pixels.size()))
        .le16(static_cast<uint16_t>(palette.size()))
        .bytes(palette)
        .bytes(body);
    return w.out;
}

Bytes Palette_Test()
{
    Bytes p(768);
    for (int i = 0; i < 256; i++) {
        // All components stay within 0 to 63, and no two entries are alike. Entry 200, for
        // example, is (8, 50, 55).
        p[3 * i] = static_cast<uint8_t>(i & 63);
        p[3 * i + 1] = static_cast<uint8_t>((i >> 2) & 63);
        p[3 * i + 2] = static_cast<uint8_t>(63 - (i & 63));
    }
    return p;
}

Bytes Fnt_Write(uint8_t height, const std::vector<FntGlyph> &glyphs)
{
    const size_t count = glyphs.size();
    // The header takes 20 bytes, with the info block in its last 6. The tables follow: 2 bytes of
    // offset, 1 of width and 2 of line data per glyph. For 128 glyphs the widths start at 276, the
    // lines at 404 and the pixels at 660.
    const size_t info = 14, offsets = 20, widths = offsets + 2 * count, lines = widths + count;
    size_t data = lines + 2 * count;
    uint8_t maxWidth = 0;
    Bytes glyphData;
    std::vector<uint16_t> glyphOffsets;
    for (const FntGlyph &g : glyphs) {
        maxWidth = std::max(maxWidth, g.width);
        // Offset 0 stands for a glyph without pixels; its width is still written and still counts
        // towards the maximum.
        if (g.rows.empty()) {
            glyphOffsets.push_back(0);
            continue;
        }
        glyphOffsets.push_back(static_cast<uint16_t>(data + glyphData.size()));
        for (const Bytes &row : g.rows) {
            for (int x = 0; x < g.width; x += 2) {
                // Two pixels share a byte, the left one in the low four bits. An odd width is
                // filled up with 0, so a row 5 wide takes 3 bytes.
                uint8_t left = row[x] & 15, right = x + 1 < g.width ? row[x + 1] & 15 : 0;
                glyphData.push_back(static_cast<uint8_t>(left | (right << 4)));
            }
        }
    }
    ByteWriter w;
    w.le16(static_cast<uint16_t>(data + glyphData.size())).u8(0).u8(5)
        .le16(static_cast<uint16_t>(info)).le16(static_cast<uint16_t>(offsets))
        .le16(static_cast<uint16_t>(widths)).le16(static_cast<uint16_t>(lines)).le16(static_cast<uint16_t>(lines));
    w.fill(4).u8(height).u8(maxWidth);
    for (uint16_t o : glyphOffsets) w.le16(o);
    for (const FntGlyph &g : glyphs) w.u8(g.width);
    for (const FntGlyph &g : glyphs) w.u8(g.top).u8(static_cast<uint8_t>(g.rows.size()));
    w.bytes(glyphData);
    return w.out;
}

Bytes Icn_Write(int8_t unitsWide, int8_t unitsHigh, const std::vector<Bytes> &tiles,
                const Bytes &rowOfTile, const std::vector<Bytes> &colourRows)
{
    Bytes pixels;
    for (const Bytes &tile : tiles) {
        // Here the left pixel goes into the high four bits, the reverse of the font format. A tile
        // of 256 pixels takes 128 bytes.
        for (size_t i = 0; i + 1 < tile.size(); i += 2) pixels.push_back(static_cast<uint8_t>((tile[i] << 4) | (tile[i + 1] & 15)));
    }
    Bytes rpal;
    for (const Bytes &row : colourRows) rpal.insert(rpal.end(), row.begin(), row.end());
    Bytes sinf = ByteWriter().u8(static_cast<uint8_t>(unitsWide)).u8(static_cast<uint8_t>(unitsHigh)).u8(0).u8(0).out;
    Bytes sset = ByteWriter().le16(0).le32(static_cast<uint32_t>(pixels.size())).le16(0).bytes(pixels).out;
    return ChunkWriter("FORM", "ICON").chunk("SINF", sinf).chunk("SSET", sset).chunk("RTBL", rowOfTile).chunk("RPAL", rpal).build();
}

Bytes IconMap_Write(const std::vector<std::vector<uint16_t>> &groups)
{
    ByteWriter w;
    // Group starts are counted in 16-bit words from the start of the file, past the table itself.
    // Eleven groups of 20 tiles start at 11, 31, 51 and so on.
    size_t index = groups.size();
    for (const auto &g : groups) {
        w.le16(static_cast<uint16_t>(index));
        index += g.size();
    }
    for (const auto &g : groups) {
        for (uint16_t t : g) w.le16(t);
    }
    return w.out;
}

void Screen_FillCanary(int screen, uint8_t value)
{
    memset(GFX_GetScreenBuffer(static_cast<ScreenId>(screen)), value, GFX_GetScreenBytes(static_cast<ScreenId>(screen)));
}

std::string Screen_Dump(int screen, int x, int y, int width, int height)
{
    const uint8_t *s = GFX_GetScreenBuffer(static_cast<ScreenId>(screen));
    std::string out;
    char cell[4];
    for (int row = y; row < y + height; row++) {
        for (int col = x; col < x + width; col++) {
            // Rows are read 320 bytes apart whatever the width asked for, and the rectangle has to
            // lie within the screen's buffer.
            snprintf(cell, sizeof(cell), "%02X", s[row * 320 + col]);
            if (col > x) out += ' ';
            out += cell;
        }
        out += '\n';
    }
    return out;
}

Bytes Fnt_Solid(uint8_t height, uint8_t width, uint8_t count)
{
    std::vector<FntGlyph> glyphs(count);
    for (FntGlyph &g : glyphs) {
        g.width = width;
        g.rows.assign(height, Bytes(width, 1));
    }
    // The blank loses its rows but keeps its width, so text still advances over it. A font of 32
    // glyphs or fewer has no blank to clear.
    if (count > ' ') glyphs[' '].rows.clear();
    return Fnt_Write(height, glyphs);
}

Font *Fnt_UseSolid(uint8_t height, uint8_t width)
{
    Font *font = Font_Parse("solid.fnt", Fnt_Solid(height, width));
    // When parsing fails, the main and the current font stay as they were.
    if (font == nullptr) return nullptr;
    g_mainFont = font;
    Font_SetCurrent(font);
    return font;
}
