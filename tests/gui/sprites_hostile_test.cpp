// Sprite sets whose header promises more slots than the file's offset table holds.
#include "gui/sprites.h"
#include "tools/capture.h"
#include "tools/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(SpritesHostile, ShortOffsetTableGivesEmptySlotsAndOneMessage) {
    // Minimized from the fuzzer: a count of 65535 and no offset table at all.
    Bytes file = {0xFF, 0xFF};

    StderrCapture capture;
    EXPECT_EQ(Sprites_AddFromBytes("short.shp", file), 0xFFFFu);
    std::string err = capture.text();
    EXPECT_EQ(g_spriteCount, 0xFFFFu);
    for (uint32_t id = 0; id < 0xFFFF; id++) ASSERT_EQ(Sprites_Get(static_cast<uint16_t>(id)), nullptr) << id;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err.substr(0, 300);
    EXPECT_NE(err.find("have no offset"), std::string::npos) << err.substr(0, 300);
    Sprites_FreeAll();
}
