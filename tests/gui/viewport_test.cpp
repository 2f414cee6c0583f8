#include "frame/file.h"
#include "frame/game.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/minimap.h"
#include "gui/spritedraw.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "tools/gamescreen_sprites.h"
#include "tools/gfx_fixtures.h"
#include "tools/temptree.h"
#include "tools/test_screens.h"
#include "tools/world_fixture.h"
#include "world/explosion.h"
#include "world/house.h"
#include "world/map.h"
#include "world/scenario.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kTiles = 8;

// Tile n paints every pixel in colour 0x20 + n, so the tile drawn at any
// place can be read back.
Bytes UniqueTiles()
{
    std::vector<Bytes> tiles, rows;
    Bytes rowOfTile;
    for (int n = 0; n < kTiles; n++) {
        tiles.push_back(Bytes(256, 1));
        Bytes row(16, 0);
        row[0] = 1;
        row[1] = static_cast<uint8_t>(0x20 + n);
        rows.push_back(row);
        rowOfTile.push_back(static_cast<uint8_t>(n));
    }
    return Icn_Write(2, 2, tiles, rowOfTile, rows);
}

uint8_t GroundOf(int x, int y) { return static_cast<uint8_t>((x + 3 * y) % kTiles); }

struct Viewport : testing::Test {
    TempTree tree;
    void SetUp() override
    {
        tree.write("data/ICON.ICN", UniqueTiles());
        std::vector<std::vector<uint16_t>> groups(11, std::vector<uint16_t>(20, 0));
        groups[7][16] = 0x7F;   // the fully veiled tile
        tree.write("data/ICON.MAP", IconMap_Write(groups));
        ASSERT_TRUE(File_Init());
        ASSERT_TRUE(TestScreens_Init());
        WorldFixture_Reset(0);
        Sprites_InvalidateIcons();
        Sprites_LoadIconFile();
        for (int t = 0; t < 4096; t++) {
            g_mapTiles[t].groundTileId = GroundOf(t % 64, t / 64);
            g_mapTiles[t].overlayTileId = 0;
        }
        memset(g_redrawTileBits, 0, 512);
        memset(g_redrawAreaBits, 0, 512);
        g_redrawTileCount = 0;
        g_tacticalPos = g_tacticalPosNext = static_cast<PackedTile>(2 * 64 + 1);
        Screen_FillCanary(0, 0xEE);
        Screen_FillCanary(1, 0xEE);
    }
    void TearDown() override
    {
        Sprites_FreeIcons();
        File_Uninit();
    }
    static uint8_t At(int x, int y) { return GFX_GetScreenBuffer(0)[y * 320 + x]; }
    // The tile colour expected at a view cell for a view origin.
    static uint8_t Expected(PackedTile origin, int col, int row)
    {
        return static_cast<uint8_t>(0x20 + GroundOf(origin % 64 + col, origin / 64 + row));
    }
    void FullDraw()
    {
        g_viewportRedrawAll = 1;
        GUI_FrameUpdate(0);
    }
    void ExpectView(PackedTile origin)
    {
        for (int row = 0; row < 10; row++) {
            for (int col = 0; col < 15; col++) {
                ASSERT_EQ(At(16 * col + 3, 40 + 16 * row + 5), Expected(origin, col, row)) << col << "," << row;
                ASSERT_EQ(At(16 * col + 15, 40 + 16 * row + 15), Expected(origin, col, row)) << col << "," << row;
            }
        }
    }
};

TEST_F(Viewport, FullDrawShowsEveryTileAndLeavesTheRestAlone)
{
    FullDraw();
    ExpectView(g_tacticalPos);
    EXPECT_EQ(At(245, 100), 0xEE);   // column 15 is never copied
    EXPECT_EQ(At(10, 39), 0xEE);
}

TEST_F(Viewport, NothingIsDrawnOutsideThePlayingModes)
{
    for (uint16_t mode : {0, 5, 6, 7}) {
        g_selectionType = mode;
        FullDraw();
        EXPECT_EQ(At(10, 50), 0xEE) << mode;
    }
}

TEST_F(Viewport, ScrollsByCopyingAndDrawsOnlyTheNewTiles)
{
    FullDraw();
    const PackedTile before = g_tacticalPos;
    Map_ScrollViewport(2);   // east
    EXPECT_EQ(g_tacticalPosNext, before + 1);
    // The kept part comes from the display: a mark there shows that it was copied, not redrawn.
    GFX_GetScreenBuffer(0)[50 * 320 + 20] = 0x77;
    GUI_FrameUpdate(0);
    EXPECT_EQ(g_tacticalPos, before + 1);
    EXPECT_EQ(At(4, 50), 0x77);
    for (int row = 0; row < 10; row++) {
        for (int col = 0; col < 15; col++) {
            if (row == 0 && col == 0) continue;
            ASSERT_EQ(At(16 * col + 8, 40 + 16 * row + 8), Expected(g_tacticalPos, col, row)) << col << "," << row;
        }
    }
}

TEST_F(Viewport, JumpOfAWholeViewRedrawsEverything)
{
    FullDraw();
    g_tacticalPosNext = static_cast<PackedTile>(g_tacticalPos + 15);
    GUI_FrameUpdate(0);
    ExpectView(g_tacticalPos);
}

TEST_F(Viewport, AMarkedTileIsRedrawnOnceAndUnmarkedTilesStay)
{
    FullDraw();
    const PackedTile a = static_cast<PackedTile>(g_tacticalPos + 3 * 64 + 4);
    const PackedTile b = static_cast<PackedTile>(g_tacticalPos + 7 * 64 + 10);
    g_mapTiles[a].groundTileId = 7;
    g_mapTiles[b].groundTileId = 7;
    Map_InvalidateTile(a, 0, false);
    GFX_ClearDirty(0);
    GUI_FrameUpdate(0);
    EXPECT_EQ(At(16 * 4 + 8, 40 + 16 * 3 + 8), 0x27);
    EXPECT_NE(At(16 * 10 + 8, 40 + 16 * 7 + 8), 0x27);   // changed, but not marked
    const uint16_t *dirty = GFX_PeekDirtyRect(0);
    ASSERT_NE(dirty, nullptr);
    EXPECT_GE(dirty[1], 40 + 16 * 2);   // only the rows of the tile and its neighbours
    EXPECT_LE(dirty[3], 40 + 16 * 5);
    // The marks are consumed: a second frame draws nothing new.
    GFX_GetScreenBuffer(1)[(40 + 16 * 3 + 8) * 320 + 16 * 4 + 8] = 0x55;
    GUI_FrameUpdate(0);
    EXPECT_EQ(At(16 * 4 + 8, 40 + 16 * 3 + 8), 0x27);
}

TEST_F(Viewport, FogIsAFilledSquareUnlessTheScenarioIsDebugged)
{
    const PackedTile t = static_cast<PackedTile>(g_tacticalPos + 64 + 1);
    g_mapTiles[t].overlayTileId = 0x7F;
    FullDraw();
    EXPECT_EQ(At(16 + 8, 56 + 8), 12);
    g_debugScenario = 1;
    FullDraw();
    g_debugScenario = 0;
    EXPECT_EQ(At(16 + 8, 56 + 8), Expected(g_tacticalPos, 1, 1));
}

TEST_F(Viewport, DamagedCellsDrawWithoutFault)
{
    const PackedTile t = g_tacticalPos;
    g_mapTiles[t].groundTileId = 500;
    g_mapTiles[t].houseId = 7;
    FullDraw();
    EXPECT_EQ(At(8, 48), 0xEE);   // a tile beyond the set draws nothing
}

// An explosion is drawn when its tile is redrawn, once, and not again over
// a picture that nothing marked.
TEST_F(Viewport, AnExplosionShowsWithItsTileOnly)
{
    GameScreenSprites_Install();
    const PackedTile t = static_cast<PackedTile>(g_tacticalPos + 4 * 64 + 5);
    Explosion *e = Explosion_Get(0);
    e->program = g_explosionScripts[0];
    e->spriteId = 40;   // 8 by 8 of colour 140
    e->position = Tile_PackedToCentre(t);
    e->dueTime = 0xFFFFFFFF;   // its program waits
    e->isShown = 1;
    GUI_FrameUpdate(0);
    EXPECT_EQ(e->isShown, 0);
    const int x = 16 * 5 + 8, y = 40 + 16 * 4 + 8;
    EXPECT_EQ(GFX_GetScreenBuffer(1)[y * 320 + x], 140);

    GFX_GetScreenBuffer(1)[y * 320 + x] = 0x55;
    GUI_FrameUpdate(0);
    EXPECT_EQ(GFX_GetScreenBuffer(1)[y * 320 + x], 0x55);
    Map_InvalidateTile(t, 0, false);
    GUI_FrameUpdate(0);
    EXPECT_EQ(At(x, y), 140);
    EXPECT_EQ(e->isShown, 0);
    e->program = nullptr;
    Sprites_FreeAll();
}

TEST_F(Viewport, MessageBlinksInOddPhases)
{
    // With no font the text draws nothing; the blink state still runs.
    g_viewportMessage = "x";
    g_viewportMessageFlags = 4;
    FullDraw();
    EXPECT_EQ(g_viewportMessageFlags, 3);
    GUI_FrameUpdate(0);
    EXPECT_EQ(g_viewportMessageFlags, 3);   // the next phase is 60 ticks later
    g_viewportMessage = nullptr;
    g_viewportMessageFlags = 0;
}

TEST(ViewportPosition, CentringAndScrollingStayInThePlayableArea)
{
    WorldFixture_Reset(0);
    for (uint16_t scale : {0, 1, 2}) {
        g_scenario.mapScale = scale;
        const MapPlayArea r = Map_PlayArea();
        Map_CentreViewportOn(static_cast<PackedTile>(r.y * 64 + r.x + 20 % r.width));
        EXPECT_EQ(g_tacticalPosNext / 64, r.y) << scale;
        g_tacticalPos = g_tacticalPosNext = static_cast<PackedTile>(r.y * 64 + r.x);
        Map_ScrollViewport(7);
        EXPECT_EQ(g_tacticalPosNext, g_tacticalPos) << scale;
        g_tacticalPos = static_cast<PackedTile>((r.y + r.height - 10) * 64 + r.x + r.width - 15);
        Map_ScrollViewport(3);
        EXPECT_EQ(g_tacticalPosNext, g_tacticalPos) << scale;
    }
    g_scenario.mapScale = 0;
}

struct SpriteCase {
    uint16_t drawMode;
    uint8_t orientation;
    int8_t animFrame;
    uint16_t sprite;
    uint16_t mirror;
};

// A unit of the type on a fresh world, with the type's table row restored
// when the test ends (the sprite tests rewrite it).
struct TypedUnit {
    Unit *unit;
    UnitTypeInfo &row;
    UnitTypeInfo saved;
    explicit TypedUnit(uint8_t type)
        : unit((WorldFixture_Reset(0), WorldFixture_Unit(type, 1, 10, 10))), row(g_unitTypeInfo[type]), saved(row)
    {
    }
    ~TypedUnit() { row = saved; }
};

TEST(ViewportSprites, GroundBodyByDrawModeDirectionAndFrame)
{
    TypedUnit fixture(UNIT_TANK);
    Unit *u = fixture.unit;
    ASSERT_NE(u, nullptr);
    UnitTypeInfo &t = fixture.row;
    t.spriteId = 100;
    t.altSpriteId = 0;
    t.turretSpriteId = 0xFFFF;
    const SpriteCase cases[] = {
        {0, 64, 0, 100, 0},
        {1, 0, 0, 100, 0}, {1, 64, 0, 102, 0}, {1, 128, 0, 104, 0}, {1, 160, 0, 103, 1}, {1, 224, 0, 101, 1},
        {3, 0, 1, 101, 0}, {3, 0, 3, 102, 0}, {3, 192, 0, 103, 1}, {3, 128, 2, 106, 0},
        {4, 64, 3, 107, 0}, {4, 128, 1, 109, 0},
    };
    ViewportSpriteCommand cmds[8];
    for (const SpriteCase &c : cases) {
        t.drawMode = c.drawMode;
        u->orientation[0].currentDirection = static_cast<int8_t>(c.orientation);
        u->animFrame = c.animFrame;
        ASSERT_GE(Viewport_GroundUnitSprites(u, cmds), 1);
        EXPECT_EQ(cmds[0].spriteId, c.sprite) << c.drawMode << " " << int(c.orientation);
        EXPECT_EQ(cmds[0].flags, c.mirror) << c.drawMode << " " << int(c.orientation);
    }
    // A dying vehicle: the alternative sprites, no mirroring; a huge id draws nothing.
    t.drawMode = 1;
    t.altSpriteId = 200;
    u->animFrame = -3;
    u->orientation[0].currentDirection = static_cast<int8_t>(192);
    Viewport_GroundUnitSprites(u, cmds);
    EXPECT_EQ(cmds[0].spriteId, 202);
    EXPECT_EQ(cmds[0].flags, 0);
    t.altSpriteId = 0xFFF0;
    u->animFrame = -128;
    Viewport_GroundUnitSprites(u, cmds);
    EXPECT_EQ(cmds[0].spriteId, 0xFFFF);
    // The turret at its offset, and smoke above.
    t.altSpriteId = 0;
    u->animFrame = 2;
    t.turretSpriteId = 126;
    u->orientation[0].currentDirection = 64;
    u->orientation[1].currentDirection = 64;
    u->o.flags.isSmoking = 1;
    ASSERT_EQ(Viewport_GroundUnitSprites(u, cmds), 3);
    EXPECT_EQ(cmds[1].spriteId, 128);
    EXPECT_EQ(cmds[1].dx, 2);
    EXPECT_EQ(cmds[1].dy, -3);
    EXPECT_EQ(cmds[2].spriteId, 182);
    EXPECT_EQ(cmds[2].dy, -14);
}

TEST(ViewportSprites, AirBodyShadowAndCarrying)
{
    TypedUnit fixture(UNIT_CARRYALL);
    Unit *u = fixture.unit;
    ASSERT_NE(u, nullptr);
    UnitTypeInfo &t = fixture.row;
    t.spriteId = 50;
    t.drawMode = 1;
    t.o.typeFlags = 1;
    u->orientation[0].currentDirection = static_cast<int8_t>(160);   // south-west: D3 (1,3)
    u->o.flags.carrying = 1;
    ViewportSpriteCommand cmds[8];
    ASSERT_EQ(Viewport_AirUnitSprites(u, cmds), 2);
    EXPECT_EQ(cmds[0].spriteId, 54);
    EXPECT_EQ(cmds[0].dx, 1);
    EXPECT_EQ(cmds[0].dy, 3);
    EXPECT_EQ(cmds[1].spriteId, 54);
    EXPECT_EQ(cmds[1].flags, 3);
    t.drawMode = 2;
    t.o.typeFlags = 0;
    u->o.flags.carrying = 0;
    u->orientation[0].currentDirection = static_cast<int8_t>(144);   // 16-way entry 9
    ASSERT_EQ(Viewport_AirUnitSprites(u, cmds), 1);
    EXPECT_EQ(cmds[0].spriteId, 53);
    EXPECT_EQ(cmds[0].flags, 3);
}

// The unit types the drawing tests rewrite, restored when the test ends.
struct UnitRowsSaved {
    UnitTypeInfo rows[UNIT_MAX];
    UnitRowsSaved() { std::copy(g_unitTypeInfo, g_unitTypeInfo + UNIT_MAX, rows); }
    ~UnitRowsSaved()
    {
        std::copy(rows, rows + UNIT_MAX, g_unitTypeInfo);
        Sprites_FreeAll();
    }
};

// Sprites_FreeAll takes the tile set with it: it is read again.
void InstallSprites(const char *name, const std::vector<SpriteImage> &images)
{
    Sprites_FreeAll();
    ASSERT_EQ(Sprites_AddFromBytes(name, Shp_Write(images)), images.size());
    Sprites_InvalidateIcons();
    Sprites_LoadIconFile();
}

SpriteImage SolidImage(uint8_t colour)
{
    SpriteImage image;
    image.width = 4;
    image.rows = 4;
    image.pixels = Bytes(16, colour);
    return image;
}

// A sprite set is outside input: a sprite with its own colour table whose
// pixels go beyond the table's 16 entries draws those pixels as they are.
TEST_F(Viewport, ATableSpritesLargerPixelsAreDrawnAsThemselves)
{
    UnitRowsSaved saved;
    SpriteImage hostile = SolidImage(1);
    hostile.pixels[5] = 200;
    hostile.pixels[6] = 16;
    hostile.colourTable = Bytes(16, 0);
    hostile.colourTable[1] = 0x90;
    InstallSprites("hostile.shp", {hostile});
    UnitTypeInfo &t = g_unitTypeInfo[UNIT_CARRYALL];
    t.spriteId = 0;
    t.drawMode = 0;
    t.o.typeFlags = 0;
    ASSERT_NE(WorldFixture_Unit(UNIT_CARRYALL, 1, 5, 6), nullptr);   // view cell (4, 4): centre (72, 112)
    FullDraw();
    const uint8_t *s1 = GFX_GetScreenBuffer(1);
    EXPECT_EQ(s1[110 * 320 + 70], 0xA0);   // entry 1 in the colours of house 1
    EXPECT_EQ(s1[111 * 320 + 71], 200);
    EXPECT_EQ(s1[111 * 320 + 72], 16);
}

// An aircraft's shadow darkens the ground it falls on, whatever colour the
// aircraft is.
TEST_F(Viewport, AnAircraftsShadowDarkensTheGroundUnderIt)
{
    UnitRowsSaved saved;
    Bytes shade(256);
    for (int i = 0; i < 256; i++) shade[i] = static_cast<uint8_t>(i + 0x40);
    uint8_t *oldShade = g_shadeRemap;
    g_shadeRemap = shade.data();
    InstallSprites("air.shp", {SolidImage(0x90)});
    UnitTypeInfo &t = g_unitTypeInfo[UNIT_CARRYALL];
    t.spriteId = 0;
    t.drawMode = 0;
    t.o.typeFlags = 1;   // casts a shadow
    ASSERT_NE(WorldFixture_Unit(UNIT_CARRYALL, 0, 5, 6), nullptr);
    ASSERT_NE(WorldFixture_Unit(UNIT_CARRYALL, 0, 8, 6), nullptr);
    FullDraw();
    g_shadeRemap = oldShade;
    const uint8_t *s1 = GFX_GetScreenBuffer(1);
    // The body is centred at (72, 112) and (120, 112); the shadow 1 right and 3 down.
    for (int col : {4, 7}) {
        const int x = 16 * col + 8, ground = Expected(g_tacticalPos, col, 4);
        EXPECT_EQ(s1[112 * 320 + x], 0x90) << col;
        EXPECT_EQ(s1[116 * 320 + x + 2], static_cast<uint8_t>(ground + 0x40)) << col;
        EXPECT_EQ(s1[116 * 320 + x - 1], static_cast<uint8_t>(ground + 0x40)) << col;
        EXPECT_EQ(s1[117 * 320 + x + 2], ground) << col;   // below the shadow
    }
}

TEST(ViewportRemap, HouseColoursShiftTheHouseRange)
{
    SpriteImage image;
    image.width = 1;
    image.rows = 1;
    image.pixels = {1};
    image.colourTable = Bytes(16, 0);
    image.colourTable[1] = 0x90;
    image.colourTable[2] = 0x98;
    image.colourTable[3] = 0x99;
    const Bytes record = Sprite_BuildRecord(image);
    uint8_t table[256];
    ASSERT_TRUE(Viewport_MakeHouseRemap(record.data(), table, 2));
    EXPECT_EQ(table[1], 0xB0);
    EXPECT_EQ(table[2], 0xB8);
    EXPECT_EQ(table[3], 0x99);
    EXPECT_EQ(table[16], 16);
    EXPECT_EQ(table[0xFF], 0xFF);
    EXPECT_FALSE(Viewport_MakeHouseRemap(nullptr, table, 2));
}

TEST(Minimap, PlotRulesAtScaleZero)
{
    ASSERT_TRUE(TestScreens_Init());   // the minimap draws on the display
    WorldFixture_Reset(0);
    const MapPlayArea r = Map_PlayArea();
    const int x = r.x + 5, y = r.y + 5;
    WorldFixture_Structure(STRUCTURE_WINDTRAP, 0, x, y);
    WorldFixture_Structure(STRUCTURE_WINDTRAP, 1, x + 2, y);
    GFX_SelectScreen(0);
    House *player = House_PoolGet(0);
    ASSERT_NE(player, nullptr);
    auto plot = [&](int tx, int ty) {
        const PackedTile t = WorldFixture_Tile(tx, ty);
        EXPECT_TRUE(Minimap_PlotTile(t));
        return GFX_GetScreenBuffer(0)[(136 + ty - r.y) * 320 + 256 + tx - r.x];
    };
    player->flags.radarOn = 0;
    EXPECT_EQ(plot(x, y), g_houseTypeInfo[0].colourBase);
    EXPECT_EQ(plot(x + 2, y), 12);
    EXPECT_EQ(plot(x + 4, y), 12);
    player->flags.radarOn = 1;
    EXPECT_EQ(plot(x + 2, y), g_houseTypeInfo[1].colourBase);
    EXPECT_EQ(plot(x + 4, y), g_terrainTypeInfo[Map_TerrainTypeAt(WorldFixture_Tile(x + 4, y))].minimapColour);
    ASSERT_NE(WorldFixture_Unit(UNIT_SANDWORM, 6 % HOUSE_MAX, x + 6, y), nullptr);
    EXPECT_EQ(plot(x + 6, y), 255);
    EXPECT_FALSE(Minimap_PlotTile(0x1000));
}

// In radar view a tile takes its terrain's colour (scale 0) or minimap sprite
// for the scale; a hidden tile (no radar, or not unveiled) colour 12 or the
// unknown-tile sprite, terrain 6's sprite for the scale.
TEST(Minimap, RadarAndHiddenTilesAtEveryScale)
{
    GameScreenSprites_Install();   // sprite n is 8 by 8 of colour 100 + n
    for (uint16_t scale : {0, 1, 2}) {
        WorldFixture_Reset(0);
        g_scenario.mapScale = scale;
        const MapPlayArea r = Map_PlayArea();
        const PackedTile t = WorldFixture_Tile(r.x + 4, r.y + 4);
        const TerrainTypeInfo &terrain = g_terrainTypeInfo[Map_TerrainTypeAt(t)];
        const int at = (136 + 4 * (scale + 1)) * 320 + 256 + 4 * (scale + 1);
        for (uint8_t radar : {0, 1}) {
            House_PoolGet(0)->flags.radarOn = radar;
            for (uint8_t unveiled : {0, 1}) {
                g_mapTiles[t].isUnveiled = unveiled;
                Screen_FillCanary(0, 0xEE);
                GFX_SelectScreen(0);
                EXPECT_TRUE(Minimap_PlotTile(t));
                const bool seen = radar != 0 && unveiled != 0;
                const int expected = scale == 0 ? (seen ? terrain.minimapColour : 12)
                                                : 100 + (seen ? terrain.minimapSprite : g_terrainTypeInfo[6].minimapSprite) + scale - 1;
                EXPECT_EQ(GFX_GetScreenBuffer(0)[at], expected) << "scale " << scale << " radar " << int(radar) << " unveiled " << int(unveiled);
            }
        }
    }
    g_scenario.mapScale = 0;
    Sprites_FreeAll();
}

TEST(Minimap, FrameStaysWholeAndTheQueueDrains)
{
    ASSERT_TRUE(TestScreens_Init());   // the minimap draws on the display
    WorldFixture_Reset(0);
    House_PoolGet(0)->flags.radarOn = 1;
    const MapPlayArea r = Map_PlayArea();
    g_tacticalPos = static_cast<PackedTile>(r.y * 64 + r.x);
    GFX_SelectScreen(0);
    Minimap_RenderAll(0);
    uint8_t *s0 = GFX_GetScreenBuffer(0);
    EXPECT_EQ(s0[136 * 320 + 256], 15);
    EXPECT_EQ(s0[(136 + 9) * 320 + 256 + 14], 15);
    // A unit under the frame does not overwrite it.
    ASSERT_NE(WorldFixture_Unit(UNIT_TANK, 1, r.x + 3, r.y), nullptr);
    EXPECT_FALSE(Minimap_PlotTile(WorldFixture_Tile(r.x + 3, r.y)));
    // 250 changes: 200 now, the rest at the next drain.
    g_minimapDirtyCount = 0;
    memset(g_minimapDirtyBits, 0, 512);
    for (int i = 0; i < 250; i++) Map_QueueMinimapTile(static_cast<PackedTile>((r.y + 20 + i / 40) * 64 + r.x + i % 40));
    EXPECT_EQ(g_minimapDirtyCount, 200);
    Minimap_DrainQueue(false);
    EXPECT_EQ(g_minimapDirtyCount, 50);
    Minimap_DrainQueue(false);
    EXPECT_EQ(g_minimapDirtyCount, 0);
}

} // namespace
