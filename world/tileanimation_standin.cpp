// Stand-in until the tile animations exist: there are no programs, nothing
// starts and nothing stops; the tiles keep what their writers put there.
#include "world/tileanimation.h"

const TileAnimCommand *const g_structureAnimScripts[TILEANIM_STRUCTURE_ROWS] = {};

void TileAnimation_Start(const TileAnimCommand *program, WorldPos position, uint16_t layout, uint8_t houseId,
                         uint8_t tileGroup)
{
    (void)program;
    (void)position;
    (void)layout;
    (void)houseId;
    (void)tileGroup;
}

void TileAnimation_StopAtTile(PackedTile tile)
{
    (void)tile;
}
