/*
 * Produces strategic map data in three forms: the region file's text, the click map as a picture,
 * and a sprite table with pieces and arrows. The general builders take whatever lists they are
 * given. The RegionFixture functions feed them one matching set of six regions, in which pieces,
 * arrows and click rectangles follow the same 40-pixel columns. RegionFixture_WriteFiles covers
 * the files and RegionFixture_InstallSprites the sprite table; neither calls the other.
 */
#include "tools/region_writer.h"

#include "gui/sprites.h"
#include "tools/temptree.h"
#include "world/tables.h"

#include <algorithm>

std::string RegionFile_Write(const RegionFile &regions)
{
    std::string out = "[INFO]\r\nTOTAL REGIONS=" + regions.totalRegions + "\r\n";
    for (const RegionStep &step : regions.steps) {
        out += "\r\n[GROUP" + std::to_string(step.step) + "]\r\n";
        for (const RegionOwners &owners : step.owners) {
            // Takes exactly three characters, so the house name must not be shorter.
            out += std::string(g_houseTypeInfo[owners.house].name, 3) + "=";
            for (size_t i = 0; i < owners.regions.size(); i++) {
                if (i > 0) out += ",";
                out += std::to_string(owners.regions[i]);
            }
            out += "\r\n";
        }
        for (const RegionText &text : step.texts) {
            out += regions.language + "TXT" + std::to_string(text.region) + "=" + text.text + "\r\n";
        }
        for (size_t i = 0; i < step.arrows.size(); i++) {
            const RegionArrowRow &a = step.arrows[i];
            out += "REG" + std::to_string(i + 1) + "=" + std::to_string(a.region) + "," + std::to_string(a.arrow) + "," +
                   std::to_string(a.x) + "," + std::to_string(a.y) + "\r\n";
        }
        out += step.extraLines;
    }
    out += "\r\n[PIECES]\r\n";
    for (const RegionPiece &piece : regions.pieces) {
        out += std::to_string(piece.region) + "=" + std::to_string(piece.x) + "," + std::to_string(piece.y) + "\r\n";
    }
    return out;
}

Bytes RegionClickMap_Build(const std::vector<RegionRect> &rects)
{
    constexpr int WIDTH = 304, HEIGHT = 120;
    Bytes map(WIDTH * HEIGHT, 0);
    for (const RegionRect &r : rects) {
        // The loops are clamped to the map, so a rectangle may reach over its edge: x = -5 with
        // width 10 fills columns 0 to 4.
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, HEIGHT); y++) {
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, WIDTH); x++) map[y * WIDTH + x] = r.region;
        }
    }
    return map;
}

Bytes RegionClickMap_Picture(const Bytes &clickMap, uint16_t compression, uint8_t border)
{
    // 64000 bytes are a 320 by 200 screen, and the map's first cell lands at 24 * 320 + 8 = 7688.
    // A click map shorter than 304 * 120 bytes makes at() throw.
    Bytes pixels(64000, border);
    for (int y = 0; y < 120; y++) {
        for (int x = 0; x < 304; x++) pixels[(24 + y) * 320 + 8 + x] = clickMap.at(y * 304 + x);
    }
    return Cps_Write(pixels, compression);
}

void RegionSprites_Install(const std::vector<SpriteImage> &pieces, const std::vector<SpriteImage> &arrows)
{
    // The old table goes first, so that an image's index in the new set is also its sprite number.
    Sprites_FreeAll();
    std::vector<SpriteImage> images(505 + arrows.size());
    // There is room for 28 pieces before the arrows begin at 505; further ones are dropped instead
    // of running into them.
    for (size_t r = 0; r < pieces.size() && 477 + r < 505; r++) images[477 + r] = pieces[r];
    for (size_t a = 0; a < arrows.size(); a++) images[505 + a] = arrows[a];
    Sprites_AddFromBytes("region.shp", Shp_Write(images));
}

SpriteImage RegionSprites_Block(uint16_t width, uint8_t rows, uint8_t colour)
{
    SpriteImage image;
    image.width = width;
    image.rows = rows;
    image.pixels = Bytes(static_cast<size_t>(width) * rows, colour);
    return image;
}

RegionArrowRow RegionFixture_Arrow(int region, int arrow)
{
    // For region 3 the column starts at 88, which puts the arrow at x = 100.
    return {region, arrow, RegionFixture_ColumnX(region) + 12, REGIONFIXTURE_ARROW_Y};
}

RegionFile RegionFixture_SixRegions()
{
    RegionFile regions;
    regions.totalRegions = "6";
    regions.steps = {
        {1, {{0, {1}}, {1, {2}}}, {{1, "Region one falls"}}, {RegionFixture_Arrow(3), RegionFixture_Arrow(4)}, ""},
        {2, {{0, {3}}, {4, {5}}}, {{3, "Region three falls"}},
         {RegionFixture_Arrow(4), RegionFixture_Arrow(6, 1), RegionFixture_Arrow(3)}, ""},
        {3, {{2, {4}}}, {{4, "Region four falls"}}, {RegionFixture_Arrow(2), RegionFixture_Arrow(6)}, ""},
    };
    for (int step = 4; step <= 8; step++) regions.steps.push_back({step, {}, {}, {RegionFixture_Arrow(5), RegionFixture_Arrow(1)}, ""});
    // Pieces are stored relative to the map area, which lies at (8, 24) of the display, hence the
    // subtractions: region 1 gets (5, 20).
    for (int r = 1; r <= 6; r++) regions.pieces.push_back({r, RegionFixture_ColumnX(r) + 5 - 8, REGIONFIXTURE_PIECE_Y - 24});
    return regions;
}

std::vector<RegionRect> RegionFixture_SixColumns()
{
    std::vector<RegionRect> rects;
    // These rectangles are relative to the map area, so the columns start at 0 and not at
    // RegionFixture_ColumnX. Six of them end at x = 240; the map's remaining 64 columns stay 0,
    // belonging to no region.
    for (int r = 1; r <= 6; r++) rects.push_back({static_cast<uint8_t>(r), 40 * (r - 1), 0, 40, 120});
    return rects;
}

void RegionFixture_WriteFiles(const TempTree &tree, const std::string &regionFile, const RegionFile &regions,
                              const std::vector<RegionRect> &clickMap)
{
    struct Picture { const char *name; uint8_t colour; } pictures[] = {
        {"data/MAPMACH.CPS", REGIONFIXTURE_MAPMACH}, {"data/PLANET.CPS", REGIONFIXTURE_PLANET},
        {"data/TOLMMAP.CPS", REGIONFIXTURE_TOLMMAP}, {"data/TOLMRGN.CPS", REGIONFIXTURE_TOLMRGN},
    };
    for (const Picture &p : pictures) tree.write(p.name, Cps_Write(Bytes(64000, p.colour), 4));
    tree.write(regionFile, RegionFile_Write(regions));
    tree.write("data/RGNCLK.CPS", RegionClickMap_Picture(RegionClickMap_Build(clickMap)));
}

void RegionFixture_InstallSprites()
{
    // Regions count from 1, so the vector has seven slots and slot 0 is emptied again; the image
    // at 477 then has no picture.
    std::vector<SpriteImage> pieces(7, RegionSprites_Block(20, 10, 144));
    pieces[0] = SpriteImage{};
    RegionSprites_Install(pieces, {RegionSprites_Block(16, 16, REGIONFIXTURE_ARROW_COLOUR),
                                   RegionSprites_Block(16, 16, REGIONFIXTURE_ARROW_COLOUR + 1)});
}
