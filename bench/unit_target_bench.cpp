// Target search on a busy battlefield: a full unit pool of three houses, all
// seen by everyone, and a ring of structures; every unit looks for its best
// target once, as the unit scripts do in one pass.
#include "frame/game.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <benchmark/benchmark.h>

static void SetUpBattlefield()
{
    Unit_PoolClear();
    Structure_PoolClear();
    House_PoolClear();
    for (MapTile &cell : g_mapTiles) {
        cell = MapTile{};
        cell.isUnveiled = 1;
    }
    for (uint8_t h = 0; h < HOUSE_MAX; h++) House_PoolAllocate(h)->unitCountMax = 100;
    g_playerHouseId = 0;
    const uint8_t types[] = {UNIT_TANK, UNIT_TRIKE, UNIT_QUAD, UNIT_SOLDIER, UNIT_LAUNCHER, UNIT_THOPTER};
    g_loadInProgress++;
    for (int i = 0; i < 200 && g_unitCount < UNIT_POOL_SIZE; i++) {
        PackedTile tile = static_cast<PackedTile>((4 + (i * 7) % 56) * 64 + 4 + (i * 13) % 56);
        Unit *u = Unit_New(0xFFFF, types[i % 6], static_cast<uint8_t>(i % 3), Tile_PackedToCentre(tile), 0);
        if (u != nullptr) u->o.seenByHouses = 0xFF;
    }
    for (int i = 0; i < 60; i++) {
        Structure *s = Structure_PoolAllocate(0xFFFF, STRUCTURE_SILO);
        if (s == nullptr) break;
        s->o.houseId = static_cast<uint8_t>(i % 3);
        s->o.flags.allocated = 1;
        s->o.seenByHouses = 0xFF;
        s->o.position = WorldPos{static_cast<uint16_t>((2 + i) << 8), static_cast<uint16_t>((2 + (i * 11) % 60) << 8)};
    }
    g_loadInProgress--;
}

static void BM_UnitFindBestTarget(benchmark::State &bench)
{
    SetUpBattlefield();
    uint16_t mode = static_cast<uint16_t>(bench.range(0));
    for (auto _ : bench) {
        uint32_t found = 0;
        for (uint16_t i = 0; i < g_unitCount; i++) found += Unit_FindBestTarget(g_unitList[i], mode);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_UnitFindBestTarget)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
