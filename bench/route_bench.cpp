// The route finder's worst case: 80 units on the far side of a long cup open
// away from them, all building their routes in the same pass, on the full
// 64 by 64 map. Both obstacle walks run their 100 steps for each unit.
#include "frame/game.h"
#include "gui/tiles.h"
#include "world/house.h"
#include "world/map.h"
#include "world/object.h"
#include "world/route.h"
#include "world/script.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <benchmark/benchmark.h>

#include <vector>

static constexpr uint16_t kSand = 300;
static constexpr uint16_t kWall = 41;

static PackedTile At(int x, int y)
{
    return static_cast<PackedTile>(y * 64 + x);
}

static std::vector<Unit *> SetUpCupWorld(int armLength)
{
    g_tileIdWallBase = 40;
    g_tileIdSlab = 250;
    g_tileIdTerrainBase = kSand;
    g_tileIdBloom = 200;
    g_enhancedRules = 1;
    Unit_PoolClear();
    Structure_PoolClear();
    House_PoolClear();
    for (MapTile &cell : g_mapTiles) {
        cell = MapTile{};
        cell.groundTileId = kSand;
    }
    for (int y = 10; y <= 52; y++) g_mapTiles[At(31, y)].groundTileId = kWall;
    for (int x = 31; x < 31 + armLength; x++) {
        g_mapTiles[At(x, 10)].groundTileId = kWall;
        g_mapTiles[At(x, 52)].groundTileId = kWall;
    }
    std::vector<Unit *> units;
    g_loadInProgress++;
    for (int i = 0; i < 80; i++) {
        Unit *u = Unit_PoolAllocate(0xFFFF, i < 40 ? UNIT_TANK : UNIT_QUAD, 0);
        if (u == nullptr) break;
        u->o.position = Tile_PackedToCentre(At(2 + i % 20, 11 + i / 20 * 10));
        units.push_back(u);
    }
    g_loadInProgress--;
    return units;
}

static void BM_RouteBuildCup(benchmark::State &bench)
{
    std::vector<Unit *> units = SetUpCupWorld(static_cast<int>(bench.range(0)));
    uint8_t steps[ROUTE_MAIN_BUFFER];
    for (auto _ : bench) {
        for (Unit *u : units) {
            g_scriptUnit = u;
            RoutePath path = {Tile_PackedFromPos(u->o.position), 0, 0, steps};
            Route_Build(At(40, 31), &path);
            benchmark::DoNotOptimize(path.cost);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(units.size()));
}
// Arms of 30 tiles: no walk gets round; 18: the walks just do.
BENCHMARK(BM_RouteBuildCup)->Arg(30)->Arg(18)->Unit(benchmark::kMillisecond);
