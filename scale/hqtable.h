// The case tables of hq2x, hq3x and hq4x, built at compile time: hq2x and
// hq3x parsed from their texts (scale/hqcases.h), hq4x derived from hq2x
// quadrant by quadrant. A table row gives, for one pattern index, each output
// pixel of the block (row-major) as a cell: a rule, or a pair of edge
// neighbours and the two rules it chooses between. Each rule at each pixel
// stands for a fixed mix: weights on the neighbours w1..w9 totalling a power
// of two. The filters are generated from the mixes; the tests check the cells.
#pragma once

#include "scale/hqcases.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The pairs of edge neighbours a cell may test; pair 0 is no test.
inline constexpr uint8_t g_hqPairs[5][2] = {{0, 0}, {4, 2}, {2, 6}, {6, 8}, {8, 4}};

struct HqCell {
    uint8_t pair;       // 0: the cell is the rule `ifDiffer`
    uint8_t ifDiffer;   // rule when the pair's colours differ
    uint8_t otherwise;  // rule when they do not
    constexpr bool operator==(const HqCell &) const = default;
};

// Weights on w1..w9 (index 0 unused) that total 1 << shift.
struct HqMix {
    uint8_t weight[10];
    uint8_t shift;
    constexpr bool operator==(const HqMix &) const = default;
};

struct HqEntry {
    uint8_t pair;
    HqMix ifDiffer;
    HqMix otherwise;
    constexpr bool operator==(const HqEntry &) const = default;
};

template <int N>
using HqCells = std::array<std::array<HqCell, N * N>, 256>;
template <int N>
using HqEntries = std::array<std::array<HqEntry, N * N>, 256>;

// hq3x's labelled rules; hq2x and hq4x rules are their published numbers.
enum Hq3xRule : uint8_t { HQ3_0, HQ3_1, HQ3_2, HQ3_3, HQ3_4, HQ3_5, HQ3_6, HQ3_1M, HQ3_1U, HQ3_1D, HQ3_1L, HQ3_1R };

// Not constexpr on purpose: reaching it while building a table stops the
// compilation, so a malformed or inconsistent table cannot be built.
void HqTable_Invalid();

// A corner of the block, or a quadrant of the hq4x block: its corner
// neighbour C and its edge neighbours E1 (just before C going clockwise
// round w5) and E2 (just after), which form its own pair `pair`.
struct HqCorner {
    uint8_t c, e1, e2, pair;
};
// Top-left, top-right, bottom-left, bottom-right: the column order of hq2x.
inline constexpr HqCorner g_hqCorners[4] = {{1, 4, 2, 1}, {3, 2, 6, 2}, {7, 8, 4, 4}, {9, 6, 8, 3}};

constexpr HqMix HqTable_Mix(uint8_t shift, int n1, int k1, int n2 = 0, int k2 = 0, int n3 = 0, int k3 = 0)
{
    HqMix m{};
    m.weight[n1] += static_cast<uint8_t>(k1);
    m.weight[n2] += static_cast<uint8_t>(k2);
    m.weight[n3] += static_cast<uint8_t>(k3);
    m.weight[0] = 0;
    m.shift = shift;
    int total = 0;
    for (int n = 1; n <= 9; n++) total += m.weight[n];
    if (total != 1 << shift) HqTable_Invalid();
    return m;
}

// ---- Parsing the texts ----

constexpr int HqTable_Number(const char *s, size_t &i)
{
    if (s[i] < '0' || s[i] > '9') HqTable_Invalid();
    int n = 0;
    while (s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
    return n;
}

constexpr void HqTable_Expect(const char *s, size_t &i, const char *text)
{
    for (; *text; text++, i++)
        if (s[i] != *text) HqTable_Invalid();
}

constexpr uint8_t HqTable_PairOf(int a, int b)
{
    for (uint8_t p = 1; p <= 4; p++)
        if ((g_hqPairs[p][0] == a && g_hqPairs[p][1] == b) || (g_hqPairs[p][0] == b && g_hqPairs[p][1] == a)) return p;
    HqTable_Invalid();
    return 0;
}

constexpr uint8_t HqTable_Hq2xRule(const char *s, size_t &i)
{
    int n = HqTable_Number(s, i);
    for (int rule : {0, 10, 11, 12, 20, 21, 22, 60, 61, 70, 90, 100})
        if (n == rule) return static_cast<uint8_t>(n);
    HqTable_Invalid();
    return 0;
}

constexpr uint8_t HqTable_Hq3xRule(const char *s, size_t &i)
{
    int n = HqTable_Number(s, i);
    if (n == 1) {
        switch (s[i]) {
        case 'M': i++; return HQ3_1M;
        case 'U': i++; return HQ3_1U;
        case 'D': i++; return HQ3_1D;
        case 'L': i++; return HQ3_1L;
        case 'R': i++; return HQ3_1R;
        default: return HQ3_1;
        }
    }
    if (n > 6) HqTable_Invalid();
    return static_cast<uint8_t>(n);
}

// A line per pattern: its number, then N x N tab-separated cells. The first
// line holds the column names.
template <int N, class Rule>
consteval HqCells<N> HqTable_Parse(const char *s, Rule rule)
{
    HqCells<N> cells{};
    size_t i = 0;
    while (s[i] != '\n') i++;
    i++;
    for (int pattern = 0; pattern < 256; pattern++) {
        if (HqTable_Number(s, i) != pattern) HqTable_Invalid();
        for (int k = 0; k < N * N; k++) {
            HqTable_Expect(s, i, "\t");
            HqCell &cell = cells[pattern][k];
            if (s[i] == 'D') {
                HqTable_Expect(s, i, "D(w");
                int a = HqTable_Number(s, i);
                HqTable_Expect(s, i, ", w");
                int b = HqTable_Number(s, i);
                HqTable_Expect(s, i, ") ? ");
                cell.pair = HqTable_PairOf(a, b);
                cell.ifDiffer = rule(s, i);
                HqTable_Expect(s, i, " : ");
                cell.otherwise = rule(s, i);
            } else {
                cell.ifDiffer = cell.otherwise = rule(s, i);
            }
        }
        HqTable_Expect(s, i, "\n");
    }
    if (s[i] != '\0') HqTable_Invalid();
    return cells;
}

inline constexpr HqCells<2> g_hq2xCells = HqTable_Parse<2>(g_hq2xCaseText, HqTable_Hq2xRule);
inline constexpr HqCells<3> g_hq3xCells = HqTable_Parse<3>(g_hq3xCaseText, HqTable_Hq3xRule);

// ---- hq4x from hq2x ----

// Quadrants of the 4x4 block in the order of g_hqCorners, each as its corner
// pixel, the side pixel after it and the one before it (clockwise round the
// block's border), and its inner pixel.
struct HqQuadrant {
    uint8_t corner, after, before, inner;
};
inline constexpr HqQuadrant g_hq4xQuadrants[4] = {{0, 1, 4, 5}, {3, 7, 2, 6}, {12, 8, 13, 9}, {15, 14, 11, 10}};

constexpr bool HqTable_InPair(uint8_t pair, uint8_t neighbour)
{
    return g_hqPairs[pair][0] == neighbour || g_hqPairs[pair][1] == neighbour;
}

consteval HqCells<4> HqTable_DeriveHq4x(const HqCells<2> &hq2x)
{
    HqCells<4> cells{};
    for (int pattern = 0; pattern < 256; pattern++) {
        for (int q = 0; q < 4; q++) {
            const HqCorner &corner = g_hqCorners[q];
            const HqQuadrant &at = g_hq4xQuadrants[q];
            HqCell h = hq2x[pattern][q];
            uint8_t d = h.pair;
            auto set = [&](uint8_t pixel, uint8_t a, uint8_t b) { cells[pattern][pixel] = {d, a, b}; };
            auto fixed = [&](uint8_t pixel, uint8_t rule) { cells[pattern][pixel] = {0, rule, rule}; };
            auto four = [&](uint8_t c, uint8_t after, uint8_t before, uint8_t inner) {
                fixed(at.corner, c), fixed(at.after, after), fixed(at.before, before), fixed(at.inner, inner);
            };
            if (d == 0) {
                switch (h.ifDiffer) {
                case 20: four(20, 60, 60, 70); break;
                case 10: four(80, 10, 10, 30); break;
                case 11: four(81, 31, 81, 31); break;
                case 12: four(82, 82, 32, 32); break;
                case 21: four(80, 61, 10, 30); break;
                case 22: four(80, 10, 61, 30); break;
                default: HqTable_Invalid();
                }
                continue;
            }
            if (d != corner.pair) {
                // Decided by the pair of the quadrant beside this one.
                if (h.ifDiffer == 11 && h.otherwise == 60) {
                    set(at.corner, 81, 12), set(at.after, 31, 14), fixed(at.before, 81), fixed(at.inner, 31);
                } else if (h.ifDiffer == 12 && h.otherwise == 61) {
                    set(at.corner, 82, 11), fixed(at.after, 82), set(at.before, 32, 13), fixed(at.inner, 32);
                } else {
                    HqTable_Invalid();
                }
                continue;
            }
            // Rule 90's side pixels: 83 against the side shared with the
            // quadrant whose entry this same pair decides, 21 on the other.
            uint8_t x = 0, y = 0;
            if (h.otherwise == 90) {
                int partners = 0;
                for (int other = 0; other < 4; other++) {
                    if (other == q || hq2x[pattern][other].pair != d) continue;
                    uint8_t side = g_hqCorners[other].pair;
                    x = HqTable_InPair(side, corner.e2) ? 83 : 21;
                    y = HqTable_InPair(side, corner.e1) ? 83 : 21;
                    partners++;
                }
                if (partners != 1 || x == y) HqTable_Invalid();
            }
            int kind = h.ifDiffer * 1000 + h.otherwise;
            switch (kind) {
            case 10020: set(at.corner, 80, 50), set(at.after, 10, 50), set(at.before, 10, 50), set(at.inner, 30, 0); break;
            case 10070: set(at.corner, 80, 20), set(at.after, 10, 12), set(at.before, 10, 11), set(at.inner, 30, 0); break;
            case 10090: set(at.corner, 80, 50), set(at.after, 10, x), set(at.before, 10, y), set(at.inner, 30, 70); break;
            case 20: set(at.corner, 0, 50), set(at.after, 0, 50), set(at.before, 0, 50), fixed(at.inner, 0); break;
            case 90: set(at.corner, 0, 50), set(at.after, 0, x), set(at.before, 0, y), set(at.inner, 0, 70); break;
            case 100: set(at.corner, 0, 20), fixed(at.after, 0), fixed(at.before, 0), fixed(at.inner, 0); break;
            default: HqTable_Invalid();
            }
        }
    }
    return cells;
}

inline constexpr HqCells<4> g_hq4xCells = HqTable_DeriveHq4x(g_hq2xCells);

// ---- What each rule mixes at each output pixel ----

constexpr HqMix HqTable_Hq2xMix(uint8_t rule, int pixel)
{
    const HqCorner &k = g_hqCorners[pixel];
    switch (rule) {
    case 0: return HqTable_Mix(0, 5, 1);
    case 10: return HqTable_Mix(2, 5, 3, k.c, 1);
    case 11: return HqTable_Mix(2, 5, 3, k.e1, 1);
    case 12: return HqTable_Mix(2, 5, 3, k.e2, 1);
    case 20: return HqTable_Mix(2, 5, 2, k.e1, 1, k.e2, 1);
    case 21: return HqTable_Mix(2, 5, 2, k.c, 1, k.e2, 1);
    case 22: return HqTable_Mix(2, 5, 2, k.c, 1, k.e1, 1);
    case 60: return HqTable_Mix(3, 5, 5, k.e2, 2, k.e1, 1);
    case 61: return HqTable_Mix(3, 5, 5, k.e1, 2, k.e2, 1);
    case 70: return HqTable_Mix(3, 5, 6, k.e1, 1, k.e2, 1);
    case 90: return HqTable_Mix(3, 5, 2, k.e1, 3, k.e2, 3);
    case 100: return HqTable_Mix(4, 5, 14, k.e1, 1, k.e2, 1);
    default: HqTable_Invalid(); return {};
    }
}

constexpr HqMix HqTable_Hq3xMix(uint8_t rule, int pixel)
{
    if (pixel == 4) {
        if (rule != HQ3_0) HqTable_Invalid();
        return HqTable_Mix(0, 5, 1);
    }
    if (pixel % 2 == 1) {
        // Side pixels 01, 10, 12, 21 with the edge neighbour on their side.
        int n = pixel == 1 ? 2 : pixel == 3 ? 4 : pixel == 5 ? 6 : 8;
        switch (rule) {
        case HQ3_0: return HqTable_Mix(0, 5, 1);
        case HQ3_1: return HqTable_Mix(2, 5, 3, n, 1);
        case HQ3_3: return HqTable_Mix(3, 5, 7, n, 1);
        case HQ3_6: return HqTable_Mix(2, n, 3, 5, 1);
        default: HqTable_Invalid(); return {};
        }
    }
    const HqCorner &k = g_hqCorners[pixel == 0 ? 0 : pixel == 2 ? 1 : pixel == 6 ? 2 : 3];
    auto toward = [&](int n) {
        if (n != k.e1 && n != k.e2) HqTable_Invalid();
        return HqTable_Mix(2, 5, 3, n, 1);
    };
    switch (rule) {
    case HQ3_0: return HqTable_Mix(0, 5, 1);
    case HQ3_1M: return HqTable_Mix(2, 5, 3, k.c, 1);
    case HQ3_1U: return toward(2);
    case HQ3_1D: return toward(8);
    case HQ3_1L: return toward(4);
    case HQ3_1R: return toward(6);
    case HQ3_2: return HqTable_Mix(2, 5, 2, k.e1, 1, k.e2, 1);
    case HQ3_4: return HqTable_Mix(4, 5, 2, k.e1, 7, k.e2, 7);
    case HQ3_5: return HqTable_Mix(1, k.e1, 1, k.e2, 1);
    default: HqTable_Invalid(); return {};
    }
}

constexpr HqMix HqTable_Hq4xMix(uint8_t rule, int pixel)
{
    int q = 0;
    while (q < 3 && g_hq4xQuadrants[q].corner != pixel && g_hq4xQuadrants[q].after != pixel &&
           g_hq4xQuadrants[q].before != pixel && g_hq4xQuadrants[q].inner != pixel)
        q++;
    const HqCorner &k = g_hqCorners[q];
    const HqQuadrant &at = g_hq4xQuadrants[q];
    if (rule == 0) return HqTable_Mix(0, 5, 1);
    if (pixel == at.corner) {
        switch (rule) {
        case 11: return HqTable_Mix(2, 5, 3, k.e1, 1);
        case 12: return HqTable_Mix(2, 5, 3, k.e2, 1);
        case 20: return HqTable_Mix(2, 5, 2, k.e1, 1, k.e2, 1);
        case 50: return HqTable_Mix(1, k.e1, 1, k.e2, 1);
        case 80: return HqTable_Mix(3, 5, 5, k.c, 3);
        case 81: return HqTable_Mix(3, 5, 5, k.e1, 3);
        case 82: return HqTable_Mix(3, 5, 5, k.e2, 3);
        default: HqTable_Invalid(); return {};
        }
    }
    if (pixel == at.inner) {
        switch (rule) {
        case 30: return HqTable_Mix(3, 5, 7, k.c, 1);
        case 31: return HqTable_Mix(3, 5, 7, k.e1, 1);
        case 32: return HqTable_Mix(3, 5, 7, k.e2, 1);
        case 70: return HqTable_Mix(3, 5, 6, k.e1, 1, k.e2, 1);
        default: HqTable_Invalid(); return {};
        }
    }
    bool after = pixel == at.after;
    int n = after ? k.e2 : k.e1, f = after ? k.e1 : k.e2;
    switch (rule) {
    case 10: return HqTable_Mix(2, 5, 3, k.c, 1);
    case 21: return HqTable_Mix(2, n, 2, 5, 1, f, 1);
    case 50: return HqTable_Mix(1, n, 1, 5, 1);
    case 60: return HqTable_Mix(3, 5, 5, n, 2, f, 1);
    case 61: return HqTable_Mix(3, 5, 5, n, 2, k.c, 1);
    case 83: return HqTable_Mix(3, n, 5, f, 3);
    default: break;
    }
    if (after) {
        switch (rule) {
        case 12: return HqTable_Mix(2, 5, 3, k.e2, 1);
        case 14: return HqTable_Mix(2, k.e2, 3, 5, 1);
        case 31: return HqTable_Mix(3, 5, 7, k.e1, 1);
        case 82: return HqTable_Mix(3, 5, 5, k.e2, 3);
        default: break;
        }
    } else {
        switch (rule) {
        case 11: return HqTable_Mix(2, 5, 3, k.e1, 1);
        case 13: return HqTable_Mix(2, k.e1, 3, 5, 1);
        case 32: return HqTable_Mix(3, 5, 7, k.e2, 1);
        case 81: return HqTable_Mix(3, 5, 5, k.e1, 3);
        default: break;
        }
    }
    HqTable_Invalid();
    return {};
}

template <int N, class MixOf>
consteval HqEntries<N> HqTable_Resolve(const HqCells<N> &cells, MixOf mixOf)
{
    HqEntries<N> entries{};
    for (int pattern = 0; pattern < 256; pattern++) {
        for (int pixel = 0; pixel < N * N; pixel++) {
            const HqCell &c = cells[pattern][pixel];
            entries[pattern][pixel] = {c.pair, mixOf(c.ifDiffer, pixel), mixOf(c.otherwise, pixel)};
        }
    }
    return entries;
}

inline constexpr HqEntries<2> g_hq2xEntries = HqTable_Resolve<2>(g_hq2xCells, HqTable_Hq2xMix);
inline constexpr HqEntries<3> g_hq3xEntries = HqTable_Resolve<3>(g_hq3xCells, HqTable_Hq3xMix);
inline constexpr HqEntries<4> g_hq4xEntries = HqTable_Resolve<4>(g_hq4xCells, HqTable_Hq4xMix);
