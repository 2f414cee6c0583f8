// Tile sets whose chunk lengths claim more than the file holds.
#include "frame/file.h"
#include "gui/gfx.h"
#include "gui/tiles.h"
#include "tools/test_screens.h"
#include "tools/chunk.h"
#include "tools/gfx_fixtures.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <cstddef>

// The sanitizer's allocator counts the heap; the tests always build with it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define TILES_COUNT_HEAP 1
#endif

TEST(TilesHostile, ChunkLengthPastTheFileAllocatesNoMoreThanTheFile) {
    TempTree tree;
    // One 16 by 16 tile of value 1; the colour rows claim almost 4 GiB and hold 16 bytes.
    Bytes sset = ByteWriter().le16(0).le32(128).le16(0).fill(128, 0x11).out;
    Bytes row(16);
    for (int i = 0; i < 16; i++) row[i] = static_cast<uint8_t>(0x60 + i);
    tree.write("data/ICON.ICN", ChunkWriter("FORM", "ICON")
                                    .chunk("SINF", Bytes{2, 2, 0, 0})
                                    .chunk("SSET", sset)
                                    .chunk("RTBL", Bytes{0})
                                    .chunk("RPAL", row, 0xFFFFFF00u)
                                    .build());
    std::vector<std::vector<uint16_t>> groups(11, std::vector<uint16_t>(20, 0));
    tree.write("data/ICON.MAP", IconMap_Write(groups));
    ASSERT_TRUE(File_Init());
    ASSERT_TRUE(TestScreens_Init());

#ifdef TILES_COUNT_HEAP
    size_t before = __sanitizer_get_current_allocated_bytes();
#endif
    Sprites_InvalidateIcons();
    Sprites_LoadIconFile();
#ifdef TILES_COUNT_HEAP
    EXPECT_LT(__sanitizer_get_current_allocated_bytes() - before, 1u << 20);
#endif
    GFX_SelectScreen(0);
    GFX_DrawIconTile(0, 0, 0, 0);
    EXPECT_EQ(GFX_GetScreenBuffer(0)[0], 0x61);

    Sprites_FreeIcons();
    GFX_FreeScreens();
    File_Uninit();
}
