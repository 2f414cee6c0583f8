#include "world/random.h"

// s0, s1, s2 and a spare fourth byte that seeding writes and nothing reads.
static uint8_t s_shiftRandomState[4];
static uint32_t s_lcgState;

uint8_t Random_ShiftByte()
{
    uint8_t s0 = s_shiftRandomState[0];
    uint8_t s1 = s_shiftRandomState[1];
    uint8_t s2 = s_shiftRandomState[2];

    unsigned carry = (s0 >> 1) & 1;
    unsigned feedback = ((s0 ^ (s0 >> 2) ^ (s1 >> 7)) & 1) ^ 1;
    s0 = static_cast<uint8_t>((s0 >> 1) | (feedback << 7));
    uint8_t n1 = static_cast<uint8_t>((s1 << 1) | (s2 >> 7));
    uint8_t n2 = static_cast<uint8_t>((s2 << 1) | carry);

    s_shiftRandomState[0] = s0;
    s_shiftRandomState[1] = n1;
    s_shiftRandomState[2] = n2;
    return static_cast<uint8_t>(s0 ^ n1);
}

void Random_SeedShift(uint32_t seed)
{
    for (int i = 0; i < 4; i++) s_shiftRandomState[i] = static_cast<uint8_t>(seed >> (8 * i));
}

void Random_SeedLcg(uint16_t seed)
{
    s_lcgState = seed;
}

uint16_t Random_LcgRange(uint16_t a, uint16_t b)
{
    uint32_t lo = a < b ? a : b;
    uint32_t hi = a < b ? b : a;
    s_lcgState = s_lcgState * 22695477u + 1u;
    // 32-bit span and product: the full range 0..0xFFFF has a span of 0x10000.
    return static_cast<uint16_t>(lo + ((((s_lcgState >> 16) & 0x7FFF) * (hi - lo + 1)) >> 15));
}

uint32_t Random_ShiftState()
{
    return s_shiftRandomState[0] | s_shiftRandomState[1] << 8 | s_shiftRandomState[2] << 16;
}

uint32_t Random_LcgState()
{
    return s_lcgState;
}
