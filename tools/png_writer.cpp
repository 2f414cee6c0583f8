/*
 * Expands palette pixels to RGB rows and writes them through libpng; Png_WriteScreen does this for
 * screen 0 at 320 by 200.
 */
#include "tools/png_writer.h"

#include "gui/gfx.h"
#include "gui/palette.h"

#include <cstdio>
#include <png.h>
#include <vector>

bool Png_WritePalettised(const std::string &path, const uint8_t *pixels, int width, int height, const uint8_t *palette)
{
    if (pixels == nullptr || palette == nullptr || width <= 0 || height <= 0) return false;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so later failures end in the same
    // cleanup as a failed creation. The info test comes first because png_jmpbuf needs a valid png
    // pointer.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const uint8_t *c = palette + 3 * pixels[static_cast<size_t>(y) * width + x];
            // Widens six bits to eight by repeating the top two at the bottom, so 0 stays 0, 32
            // becomes 130 and 63 becomes 255.
            for (int k = 0; k < 3; k++) row[3 * x + k] = static_cast<png_byte>(((c[k] & 63) << 2) | ((c[k] & 63) >> 4));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may go out only on closing, so a failed close counts as a failed write.
    return std::fclose(file) == 0;
}

bool Png_WriteScreen(const std::string &path)
{
    return Png_WritePalettised(path, GFX_GetScreenBuffer(0), 320, 200, g_displayedPalette);
}
