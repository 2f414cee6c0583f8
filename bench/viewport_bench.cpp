// The per-frame map drawing: a forced redraw of the whole view with about
// sixty units and a few explosions in it, and a one-tile scroll, which
// copies the kept part and draws one new column.
#include "frame/file.h"
#include "frame/game.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/sprites.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "world/explosion.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"
#include "video/video.h"
#include "bench/bench_files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

using bench::Bytes;
using bench::Put16;
using bench::Put32;

// A sprite file of `count` decoded 16 by 16 records, each a disc of its own
// colour, so that every unit, turret, shadow and explosion id draws.
Bytes SpriteFile(uint16_t count)
{
    Bytes file;
    Put16(file, count);
    std::vector<Bytes> records;
    for (uint16_t id = 0; id < count; id++) {
        Bytes r;
        Put16(r, 2);
        r.push_back(16);
        Put16(r, 16);
        r.push_back(16);
        Put16(r, 0);   // size, patched below
        Put16(r, 256);
        for (int y = 0; y < 16; y++) {
            const int edge = y < 4 ? 4 - y : (y > 11 ? y - 11 : 0);
            if (edge > 0) { r.push_back(0); r.push_back(static_cast<uint8_t>(edge)); }
            for (int x = edge; x < 16 - edge; x++) r.push_back(static_cast<uint8_t>(1 + (id + x) % 250));
            if (edge > 0) { r.push_back(0); r.push_back(static_cast<uint8_t>(edge)); }
        }
        r[6] = static_cast<uint8_t>(r.size());
        r[7] = static_cast<uint8_t>(r.size() >> 8);
        records.push_back(r);
    }
    uint32_t offset = 4u * count;
    for (const Bytes &r : records) {
        Put32(file, offset);
        offset += static_cast<uint32_t>(r.size());
    }
    for (const Bytes &r : records) file.insert(file.end(), r.begin(), r.end());
    return file;
}

// The tile set, sprites, map and units in a throw-away data directory.
struct World {
    bench::TempDir temp{"viewportbench"};
    bool ready = false;
    World()
    {
        // The special tiles of the group map land on 12..15, above every
        // ground tile the map uses.
        bench::WriteTileSet(temp.dir + "/data", [](int i) -> uint16_t { return static_cast<uint16_t>(15 - i % 4); });
        if (chdir(temp.dir.c_str()) != 0) return;
        // Screen 0 is the display's frame: the dummy video driver gives one.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ready = Video_Open(1, 0) && GFX_InitScreens();
        if (!ready) return;
        File_Init();
        Sprites_LoadIconFile();
        const Bytes sprites = SpriteFile(400);
        Sprites_AddFromBytes("bench.shp", sprites);
        Populate();
    }
    ~World()
    {
        Sprites_FreeAll();
        Sprites_FreeIcons();
        File_Uninit();
        GFX_FreeScreens();
        Video_Close();
    }
    static void Populate()
    {
        Unit_PoolClear();
        Structure_PoolClear();
        House_PoolClear();
        Team_PoolClear();
        Explosion_Reset();
        memset(&g_scenario, 0, sizeof(g_scenario));
        for (int t = 0; t < 4096; t++) {
            g_mapTiles[t] = MapTile{};
            g_mapTiles[t].groundTileId = static_cast<uint16_t>(t % 11);
            g_mapTiles[t].isUnveiled = 1;
        }
        for (uint8_t h = 0; h < HOUSE_MAX; h++) House_PoolAllocate(h)->unitCountMax = 100;
        g_playerHouseId = 0;
        House_PoolGet(0)->flags.radarOn = 1;
        Random_SeedShift(0x13579B);
        const uint8_t types[] = {UNIT_TANK, UNIT_TRIKE, UNIT_QUAD, UNIT_SOLDIER, UNIT_HARVESTER, UNIT_SIEGE_TANK,
                                 UNIT_LAUNCHER, UNIT_INFANTRY};
        const int left = 20, top = 20;
        g_loadInProgress++;
        for (int i = 0; i < 60; i++) {
            const uint8_t type = i < 4 ? static_cast<uint8_t>(UNIT_CARRYALL) : types[i % 8];
            const PackedTile tile = static_cast<PackedTile>((top + (i / 15) * 2 + i % 2) * 64 + left + i % 15);
            Unit *u = Unit_New(0xFFFF, type, static_cast<uint8_t>(i % 3), Tile_PackedToCentre(tile), static_cast<uint8_t>(i * 37));
            if (u != nullptr && i % 5 == 0) u->o.flags.isSmoking = 1;
        }
        g_loadInProgress--;
        for (int i = 0; i < 4; i++) {
            Explosion_Start(static_cast<uint16_t>(i), Tile_PackedToCentre(static_cast<PackedTile>((top + 2 + i) * 64 + left + 3 * i)));
        }
        g_tacticalPos = g_tacticalPosNext = static_cast<PackedTile>(top * 64 + left);
        g_selectionType = 4;
        g_viewportDissolveIn = 0;
    }
};

World &TheWorld()
{
    static World world;
    return world;
}

void BM_FullRedraw(benchmark::State &state)
{
    if (!TheWorld().ready) {
        state.SkipWithError("the display does not open");
        return;
    }
    for (auto _ : state) {
        g_viewportRedrawAll = 1;
        GUI_FrameUpdate(0);
        benchmark::ClobberMemory();
    }
    state.counters["units"] = g_unitCount;
}
BENCHMARK(BM_FullRedraw);

void BM_ScrollOneTile(benchmark::State &state)
{
    if (!TheWorld().ready) {
        state.SkipWithError("the display does not open");
        return;
    }
    g_viewportRedrawAll = 1;
    GUI_FrameUpdate(0);
    int step = 1;
    for (auto _ : state) {
        g_tacticalPosNext = static_cast<PackedTile>(g_tacticalPos + step);
        step = -step;
        GUI_FrameUpdate(0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScrollOneTile);

}  // namespace
