/*
 * Checks two random generators and the game speed scaling against exact numbers. Both generators
 * keep global state, so a test seeds first and then depends on the order and number of its draws.
 * The scaling reads g_gameOptions.gameSpeed, which has to be set before the call.
 */
#include "frame/settings.h"
#include "world/random.h"
#include "world/speed.h"

#include <gtest/gtest.h>

TEST(RandomShift, ReplaySeedSequence) {
    Random_SeedShift(0x12344321);
    const uint8_t expected[] = {0x96, 0x04, 0x9D, 0x71};
    for (uint8_t e : expected) EXPECT_EQ(Random_ShiftByte(), e);
}

TEST(RandomShift, SpareSeedByteChangesNothing) {
    Random_SeedShift(0x00344321);
    uint8_t a = Random_ShiftByte(), b = Random_ShiftByte();
    Random_SeedShift(0xFF344321);
    EXPECT_EQ(Random_ShiftByte(), a);
    EXPECT_EQ(Random_ShiftByte(), b);
}

TEST(RandomLcg, SequenceAndRanges) {
    Random_SeedLcg(0x1234);
    // state 0x1234 * 22695477 + 1, and so on; the value uses bits 16-30.
    uint32_t state = 0x1234;
    // Works the formula out independently. The first state has 8151 in bits 16 to 30, and for 0 to
    // 99 that gives 8151 * 100 >> 15 = 24.
    auto next = [&](uint32_t lo, uint32_t hi) {
        state = state * 22695477u + 1u;
        return static_cast<uint16_t>(lo + ((((state >> 16) & 0x7FFF) * (hi - lo + 1)) >> 15));
    };
    // The braced list is evaluated left to right, so the three draws come in a fixed order.
    const uint16_t first[] = {Random_LcgRange(0, 99), Random_LcgRange(0, 0xFFFF), Random_LcgRange(10, 20)};
    EXPECT_EQ(first[0], next(0, 99));
    EXPECT_EQ(first[1], next(0, 0xFFFF));
    EXPECT_EQ(first[2], next(10, 20));
    // Literal values from the seed, so that a change of the formula above shows too.
    EXPECT_EQ(first[0], 24);
    EXPECT_EQ(first[1], 22354);
    EXPECT_EQ(first[2], 12);
}

TEST(RandomLcg, EqualAndSwappedBounds) {
    Random_SeedLcg(0x1234);
    EXPECT_EQ(Random_LcgRange(5, 5), 5);
    uint16_t afterEqual = Random_LcgRange(2, 9);
    Random_SeedLcg(0x1234);
    Random_LcgRange(0, 0);
    EXPECT_EQ(Random_LcgRange(9, 2), afterEqual);     // the equal call advanced the state

    Random_SeedLcg(7);
    for (int i = 0; i < 1000; i++) {
        uint16_t v = Random_LcgRange(0xFFFF, 0);
        uint16_t w = Random_LcgRange(3, 6);
        EXPECT_TRUE(w >= 3 && w <= 6);
        (void)v;
    }
}

TEST(SpeedScale, EveryGameSpeed) {
    struct Case { uint16_t normal, minimum, maximum; bool inverse; uint16_t bySpeed[5]; };
    const Case cases[] = {
        {30, 15, 60, true, {60, 45, 30, 23, 15}},
        {30, 15, 60, false, {15, 23, 30, 45, 60}},
        {4, 1, 8, true, {8, 6, 4, 3, 2}},          // minimum raised to half the normal value
        {10, 1, 255, false, {5, 8, 10, 15, 20}},   // maximum lowered to twice the normal value
    };
    // For 30 within 15 to 60, speed 2 gives 30 itself, speeds 0 and 4 the limits, and speeds 1 and
    // 3 the halfway values, such as 30 - 15 / 2 = 23 in whole numbers.
    for (const Case &c : cases) {
        for (uint16_t speed = 0; speed <= 4; speed++) {
            g_gameOptions.gameSpeed = speed;
            EXPECT_EQ(Speed_Scale(c.normal, c.minimum, c.maximum, c.inverse), c.bySpeed[speed]) << c.normal << " speed " << speed;
        }
    }
    // Speed 7 is past the last setting and leaves the normal value unchanged.
    g_gameOptions.gameSpeed = 7;
    EXPECT_EQ(Speed_Scale(30, 15, 60, true), 30);
}
