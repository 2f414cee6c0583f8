#include "scale/yuv.h"

#include <cstdlib>
#include <limits>

// The table's values depend on extended precision: white must come out as
// Y 254 and grey 65 as Y 64, which plain double arithmetic does not give.
// This file is built without contraction of multiply-adds and never with
// fast-math.
static_assert(std::numeric_limits<long double>::digits == 64, "the YUV table needs the x87 extended format");

static uint32_t *s_yuvTable = nullptr;

// The filters' palette comparisons, for the palette they last saw: valid
// from its first use after the table was built until the table is freed.
static HqColours s_hqColours;
static bool s_hqColoursValid = false;

// Truncation toward zero without the control-word switches that a plain
// conversion costs on the x87 (they made building the table ten times
// slower): adding and removing 1.5 x 2^63 rounds to an integer under the
// default rounding, then one step toward zero corrects it. Exact for the
// small values here; the integer is then converted without rounding.
static int32_t Truncate(long double x)
{
    const long double big = 13835058055282163712.0L;
    long double r = (x + big) - big;
    if (x >= 0 ? r > x : r < x) r += x >= 0 ? -1 : 1;
    return static_cast<int32_t>(static_cast<double>(r));
}

static uint32_t YuvOf(uint32_t index)
{
    long double R = ((index >> 12) * 65) >> 4;
    long double G = (((index >> 6) & 63) * 65) >> 4;
    long double B = ((index & 63) * 65) >> 4;
    // Double coefficients widened, every step in the extended format.
    long double Y = ((long double)0.299 * R + (long double)0.587 * G) + (long double)0.114 * B;
    long double U = ((long double)-0.169 * R - (long double)0.331 * G) + (long double)0.5 * B;
    long double V = ((long double)0.5 * R - (long double)0.419 * G) - (long double)0.081 * B;
    int32_t y = Truncate(Y), u = Truncate(U), v = Truncate(V);
    return static_cast<uint32_t>((y << 16) + ((u + 128) << 8) + (v + 128));
}

int Scale_BuildYuvTable()
{
    if (s_yuvTable != nullptr) return 1;
    auto *table = static_cast<uint32_t *>(std::malloc(0x40000 * sizeof(uint32_t)));
    if (table == nullptr) return 0;
    for (uint32_t i = 0; i < 0x40000; i++) table[i] = YuvOf(i);
    s_yuvTable = table;
    return 1;
}

void Scale_FreeYuvTable()
{
    s_hqColoursValid = false;
    std::free(s_yuvTable);
    s_yuvTable = nullptr;
}

uint32_t Scale_LookupYuv(uint32_t colour)
{
    uint32_t r = (colour >> 18) & 63, g = (colour >> 10) & 63, b = (colour >> 2) & 63;
    return s_yuvTable[r << 12 | g << 6 | b];
}

void Scale_HqPrepareColours(const uint32_t *palette, HqColours *out)
{
    for (int i = 0; i < 256; i++) {
        out->colour[i] = palette[i];
        out->yuv[i] = Scale_LookupYuv(palette[i]);
    }
    for (int i = 0; i < 256; i++)
        for (int j = 0; j < 256; j++) out->differ[i][j] = Scale_YuvDiffer(out->yuv[i], out->yuv[j]);
}

const HqColours *Scale_HqColoursOf(const uint32_t *palette)
{
    if (!s_hqColoursValid) {
        Scale_HqPrepareColours(palette, &s_hqColours);
        s_hqColoursValid = true;
        return &s_hqColours;
    }
    for (int i = 0; i < 256; i++) {
        if (palette[i] == s_hqColours.colour[i]) continue;
        s_hqColours.colour[i] = palette[i];
        uint32_t yuv = Scale_LookupYuv(palette[i]);
        s_hqColours.yuv[i] = yuv;
        for (int j = 0; j < 256; j++) {
            uint8_t differ = Scale_YuvDiffer(yuv, s_hqColours.yuv[j]);
            s_hqColours.differ[i][j] = differ;
            s_hqColours.differ[j][i] = differ;
        }
    }
    return &s_hqColours;
}
