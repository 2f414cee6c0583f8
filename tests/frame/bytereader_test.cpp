/*
 * Checks byte swapping, bounded reads in both byte orders and the exact text of a formatted
 * warning.
 */
#include "frame/bytereader.h"
#include "frame/log.h"
#include "tools/bytes.h"

#include <gtest/gtest.h>

TEST(ByteOrder, SwapsReverseTheBytes) {
    EXPECT_EQ(Endian_Swap16(0x1234), 0x3412);
    EXPECT_EQ(Endian_Swap32(0x12345678u), 0x78563412u);
}

TEST(ByteReader, ReadsBothOrdersAndStopsAtTheEnd) {
    Bytes b = ByteWriter().le16(0x1234).be32(0xA1B2C3D4u).u8(7).out;
    ByteReader r(b);
    EXPECT_EQ(r.le16(), 0x1234);
    EXPECT_EQ(r.be32(), 0xA1B2C3D4u);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.le16(), 0);       // only one byte left
    EXPECT_FALSE(r.ok);
    // The failed two-byte read also uses up the single byte left, so 0 remain rather than 1.
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_TRUE(r.take(1).empty());
}

TEST(Log, WarningIsWrittenUnchanged) {
    testing::internal::CaptureStderr();
    Log_Warning("s_timer_count = %d\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "s_timer_count = 3\n");
}
