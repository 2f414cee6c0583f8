// The tile set and the tile group map through the data directory: the first
// two bytes give the length of "ICON.ICN", the rest is "ICON.MAP". Loaded the
// way the game loads them, then tiles drawn and group entries looked up.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "gui/gfx.h"
#include "gui/tiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_OpenScreens();
    FuzzInput in{data, size};
    size_t icnSize = in.word();
    if (icnSize > in.size) icnSize = in.size;
    Bytes icn(in.data, in.data + icnSize);
    in.data += icnSize;
    in.size -= icnSize;

    TempTree &tree = Fuzz_Tree();
    tree.write("data/ICON.ICN", icn);
    tree.write("data/ICON.MAP", in.rest());
    bool loaded = false;
    FUZZ_GUARDED({
        if (File_Init()) {
            Sprites_InvalidateIcons();
            Sprites_LoadIconFile();
            loaded = true;
        }
    });
    if (loaded) {
        GFX_SelectScreen(0);
        for (uint16_t tile = 0; tile < 40; tile++) GFX_DrawIconTile(tile, (tile * 16) % 320, (tile / 20) * 16, tile % 7);
        GFX_DrawIconTile(0xFFFF, 0, 0, 0);
        GFX_DrawIconTile(g_tileIdBloom, 300, 180, 1);
        for (uint16_t group = 0; group < 16; group++) {
            uint16_t tile;
            for (uint16_t k = 0; k < 20; k++) Sprites_TileGroupEntry(group, k, &tile);
            Sprites_IsClearTile(group);
        }
        Sprites_TileGroupEntry(0xFFFF, 0xFFFF, nullptr);
    }
    Sprites_FreeIcons();
    File_Uninit();
    return 0;
}
