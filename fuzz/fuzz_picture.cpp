// Full-screen pictures from memory: the input is a CPS file decoded into a
// work screen with its palette, and its stored image unpacked on its own.
#include "fuzz/fuzz_common.h"

#include "gui/gfx.h"
#include "gui/sprites.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_OpenScreens();
    uint8_t palette[768];
    std::span<const uint8_t> file(data, size);
    Sprites_DecodePicture(file, 2, palette);
    Sprites_DecodePicture(file, 3, nullptr);
    if (size > 2) {
        std::vector<uint8_t> out(size * 3);
        Sprites_UnpackStored(file.subspan(2), out);
    }
    return 0;
}
