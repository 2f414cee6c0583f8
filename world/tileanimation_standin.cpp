// Stand-in for the tile animations until they are built: every row is an
// immediate stop and nothing starts or stops.
#include "world/tileanimation.h"

const uint16_t g_unitAnimScripts[32][5] = {};
const uint16_t g_structureAnimScripts[29][17] = {};

void TileAnimation_Start(const uint16_t *program, WorldPos pos, uint16_t layout, uint8_t houseId, uint16_t tileGroup)
{
    (void)program;
    (void)pos;
    (void)layout;
    (void)houseId;
    (void)tileGroup;
}

void TileAnimation_StopAtTile(PackedTile tile)
{
    (void)tile;
}

// Nothing runs, so nothing advances.
void TileAnimation_Tick() {}
