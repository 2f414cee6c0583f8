// The unit loop over a full pool: 102 units (vehicles, soldiers, aircraft)
// that start a new one-tile step whenever the last one ended, for one minute
// of game ticks, with the drawing order sorted every tick as the drawer does.
#include "frame/game.h"
#include "frame/timer.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <benchmark/benchmark.h>

static void SetUpWorld()
{
    Unit_PoolClear();
    Structure_PoolClear();
    House_PoolClear();
    Team_PoolClear();
    for (MapTile &cell : g_mapTiles) {
        cell = MapTile{};
        cell.isUnveiled = 1;
    }
    for (uint8_t h = 0; h < HOUSE_MAX; h++) House_PoolAllocate(h)->unitCountMax = 100;
    g_playerHouseId = 0;
    Random_SeedShift(0x2468AC);
    const uint8_t types[] = {UNIT_TANK, UNIT_TRIKE, UNIT_QUAD, UNIT_SOLDIER, UNIT_HARVESTER, UNIT_SIEGE_TANK};
    g_loadInProgress++;
    for (int i = 0; i < 200 && g_unitCount < UNIT_POOL_SIZE; i++) {
        uint8_t type = i < 11 ? static_cast<uint8_t>(UNIT_CARRYALL) : types[i % 6];
        PackedTile tile = static_cast<PackedTile>((4 + (i * 7) % 56) * 64 + 4 + (i * 13) % 56);
        Unit_New(0xFFFF, type, static_cast<uint8_t>(i % 3), Tile_PackedToCentre(tile), static_cast<uint8_t>(i * 37));
    }
    g_loadInProgress--;
}

static void BM_UnitUpdateAll(benchmark::State &bench)
{
    for (auto _ : bench) {
        bench.PauseTiming();
        SetUpWorld();
        bench.ResumeTiming();
        for (int tick = 0; tick < 3600; tick++) {
            g_timerGame++;
            Unit_UpdateAll();
            Unit_SortForDrawing();
            for (uint16_t i = 0; i < g_unitCount; i++) {
                Unit *u = g_unitList[i];
                if (u->stepGoal == WorldPos{0, 0}) {
                    u->orientation[0].currentDirection = static_cast<int8_t>(Random_ShiftByte());
                    Unit_StartTileMove(u);
                }
            }
        }
        benchmark::DoNotOptimize(g_unitCount);
    }
}
BENCHMARK(BM_UnitUpdateAll)->Unit(benchmark::kMillisecond);
