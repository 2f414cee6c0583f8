/*
 * Replaces the loaded sprites with a generated set of solid blocks, packed into an SHP image in
 * memory and added without touching a file.
 */
#include "tools/gamescreen_sprites.h"

#include "gui/sprites.h"
#include "tools/gfx_fixtures.h"

#include <vector>

void GameScreenSprites_Install()
{
    Sprites_FreeAll();
    std::vector<SpriteImage> images;
    for (int id = 0; id <= 62; id++) {
        SpriteImage image;
        // Ids without a case of their own get colours from 100 to 162, clear of the special ones.
        uint8_t colour = static_cast<uint8_t>(100 + id);
        image.width = 8;
        image.rows = 8;
        if (id == 12) {
            image.width = 64;
            image.rows = 9;
            colour = 1;
        } else if (id == 13) {
            image.rows = 9;
            colour = 2;
        } else if (id >= 14 && id <= 23) {
            image.rows = 9;
            // Digit 7 is id 21 and gets colour 47.
            colour = GameScreenSprites_DigitColour(id - 14);
        }
        image.pixels = Bytes(static_cast<size_t>(image.width) * image.rows, colour);
        images.push_back(image);
    }
    Sprites_AddFromBytes("game.shp", Shp_Write(images));
}
