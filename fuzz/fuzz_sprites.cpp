// Sprite sets from memory: the input is an SHP file; every slot it gives is
// checked, measured and drawn (plain, flipped, clipped at the screen's edges).
#include "fuzz/fuzz_common.h"

#include "gui/gfx.h"
#include "gui/spritedraw.h"
#include "gui/sprites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_OpenScreens();
    uint16_t added = Sprites_AddFromBytes("fuzz.shp", std::span<const uint8_t>(data, size));
    for (uint16_t id = 0; id < added; id++) {
        Sprite *sprite = Sprites_Get(id);
        if (sprite == nullptr) continue;
        Sprites_QueryWidth(sprite);
        Sprites_QueryHeight(sprite);
        Draw_Sprite(2, sprite, 10, 10, 0, 0);
        Draw_Sprite(2, sprite, -5, 190, 0, 3);
        Draw_Sprite(2, sprite, 315, -3, 0, 1);
    }
    Sprites_FreeAll();
    return 0;
}
