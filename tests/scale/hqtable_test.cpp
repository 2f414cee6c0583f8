/*
 * Checks the rule tables as data, without running a filter. One group of tests turns and mirrors
 * patterns, pixels and neighbours together and expects each table to map onto itself. Another
 * writes cells back as text with Render and Row and compares chosen rows with expected ones. The
 * rest tie the tables to each other: the 3x corners are translated from the 2x cells, and the 4x
 * rows where a pair reaches into the next quadrant are counted from the 2x table.
 */
#include "scale/hqtable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// ---- The eight rotations and reflections of the square ----

struct Pos {
    int r, c;
};

// Mirror left-right when t & 4, then turn clockwise t & 3 times.
Pos Turn(int t, Pos p, int n)
{
    if (t & 4) p.c = n - 1 - p.c;
    // One clockwise turn sends (r, c) to (c, n - 1 - r): in a 3x3 square the top left (0, 0) goes
    // to (0, 2), the top right. The braces build the new position from the old values before
    // either is overwritten.
    for (int i = 0; i < (t & 3); i++) p = {p.c, n - 1 - p.r};
    return p;
}

// Neighbours count from 1, row by row, hence the 1 taken off and put back. One turn takes 2,
// above, to 6, on the right; 5, the centre, stays where it is.
int TurnNeighbour(int t, int k)
{
    Pos p = Turn(t, {(k - 1) / 3, (k - 1) % 3}, 3);
    return p.r * 3 + p.c + 1;
}

// The same for a pixel of an n by n block, but pixels count from 0.
int TurnPixel(int t, int pixel, int n)
{
    Pos p = Turn(t, {pixel / n, pixel % n}, n);
    return p.r * n + p.c;
}

// The neighbour each pattern bit stands for. The centre has none, so from bit 4 on the neighbour
// is the bit number plus 2.
const int kBitNeighbour[8] = {1, 2, 3, 4, 6, 7, 8, 9};

// Moves each set bit to the bit of the neighbour it is turned onto. Pattern 2 is neighbour 2
// alone; one turn makes that neighbour 6, which is bit 4, so the result is 16.
int TurnPattern(int t, int pattern)
{
    int out = 0;
    for (int bit = 0; bit < 8; bit++) {
        if (!(pattern & (1 << bit))) continue;
        int k = TurnNeighbour(t, kBitNeighbour[bit]);
        for (int b = 0; b < 8; b++)
            if (kBitNeighbour[b] == k) out |= 1 << b;
    }
    return out;
}

uint8_t TurnPair(int t, uint8_t pair)
{
    if (pair == 0) return 0;
    int a = TurnNeighbour(t, g_hqPairs[pair][0]), b = TurnNeighbour(t, g_hqPairs[pair][1]);
    // The order inside a pair does not matter, because a turn or mirror may swap its two ends. If
    // no pair fits, 0xFF is returned, which lies outside the pair numbers 0 to 4 and makes the
    // comparison in ExpectInvariant fail.
    for (uint8_t p = 1; p <= 4; p++)
        if ((g_hqPairs[p][0] == a && g_hqPairs[p][1] == b) || (g_hqPairs[p][0] == b && g_hqPairs[p][1] == a)) return p;
    return 0xFF;
}

// Weights travel with their neighbours, while the divisor stays the same.
HqMix TurnMix(int t, const HqMix &m)
{
    HqMix out{};
    out.shift = m.shift;
    for (int k = 1; k <= 9; k++) out.weight[TurnNeighbour(t, k)] = m.weight[k];
    return out;
}

TEST(HqSymmetry, PatternsFallIntoFiftyOneClasses) {
    std::set<int> classes;
    for (int p = 0; p < 256; p++) {
        int least = p;
        // The smallest pattern that can be reached stands for the whole class. The eight
        // transforms form a group, so two patterns share that value exactly when one can be turned
        // or mirrored into the other.
        for (int t = 0; t < 8; t++) least = std::min(least, TurnPattern(t, p));
        classes.insert(least);
    }
    EXPECT_EQ(classes.size(), 51u);
}

// Turning or mirroring a pattern gives the row whose pixels, and the
// neighbours their mixes and tests name, are turned or mirrored alike.
template <int N>
void ExpectInvariant(const HqEntries<N> &table, const char *name)
{
    int faults = 0;
    for (int t = 1; t < 8; t++) {
        for (int p = 0; p < 256; p++) {
            for (int i = 0; i < N * N; i++) {
                const HqEntry &e = table[p][i];
                // Pattern and pixel must be moved by the same transform; the entry found there has
                // to match this one with its pair and both mixes moved too.
                const HqEntry &turned = table[TurnPattern(t, p)][TurnPixel(t, i, N)];
                HqEntry expected{TurnPair(t, e.pair), TurnMix(t, e.ifDiffer), TurnMix(t, e.otherwise)};
                // Counts each mismatch but prints only the first five, so a damaged table does not
                // flood the log. The count goes up only when the entries differ, because && stops
                // early.
                if (!(turned == expected) && faults++ < 5)
                    ADD_FAILURE() << name << " pattern " << p << " pixel " << i << " transform " << t;
            }
        }
    }
    EXPECT_EQ(faults, 0) << name;
}

TEST(HqSymmetry, EveryTableIsUnchangedByTheEightSymmetries) {
    ExpectInvariant<2>(g_hq2xEntries, "hq2x");
    ExpectInvariant<3>(g_hq3xEntries, "hq3x");
    ExpectInvariant<4>(g_hq4xEntries, "hq4x");
}

// Counts how many patterns test no pair, one, two, three or four. A set is used because several
// cells of a row may test the same pair, which counts once.
template <int N>
std::vector<int> PairCounts(const HqCells<N> &cells)
{
    std::vector<int> counts(5);
    for (const auto &row : cells) {
        std::set<int> pairs;
        for (const HqCell &c : row)
            if (c.pair) pairs.insert(c.pair);
        counts[pairs.size()]++;
    }
    return counts;
}

TEST(HqTables, PairsTestedPerPattern) {
    // The five counts add up to 256, one for each pattern. They are the same for all three
    // factors, so a larger block splits the work more finely without testing more pairs in any
    // group of patterns.
    const std::vector<int> expected = {112, 88, 46, 4, 6};
    EXPECT_EQ(PairCounts<2>(g_hq2xCells), expected);
    EXPECT_EQ(PairCounts<3>(g_hq3xCells), expected);
    EXPECT_EQ(PairCounts<4>(g_hq4xCells), expected);
}

// ---- Cells written back in the tables' own notation ----

std::string Hq3xLabel(uint8_t rule)
{
    // The position in this list is the rule number stored in the cell, so the order must follow
    // the numbering of the rules.
    static const char *kLabels[] = {"0", "1", "2", "3", "4", "5", "6", "1M", "1U", "1D", "1L", "1R"};
    return kLabels[rule];
}

std::string Render(const HqCell &c, bool hq3x)
{
    auto label = [&](uint8_t r) { return hq3x ? Hq3xLabel(r) : std::to_string(r); };
    // Without a pair there is nothing to choose, and the single rule stands alone. With one, the
    // text reads like the expected rows below, such as "D(w4, w2) ? 10 : 20".
    if (c.pair == 0) return label(c.ifDiffer);
    return "D(w" + std::to_string(g_hqPairs[c.pair][0]) + ", w" + std::to_string(g_hqPairs[c.pair][1]) + ") ? " +
           label(c.ifDiffer) + " : " + label(c.otherwise);
}

template <int N>
std::vector<std::string> Row(const HqCells<N> &cells, int pattern, bool hq3x = false)
{
    std::vector<std::string> out;
    for (const HqCell &c : cells[pattern]) out.push_back(Render(c, hq3x));
    return out;
}

using Cells = std::vector<std::string>;

TEST(HqTables, Hq2xTellingRows) {
    // Prefixes for the four pair tests, each named after its two neighbours, so that a row below
    // reads as one cell per pixel from left to right and top to bottom.
    const std::string d42 = "D(w4, w2) ? ", d26 = "D(w2, w6) ? ", d84 = "D(w8, w4) ? ", d68 = "D(w6, w8) ? ";
    const std::vector<std::pair<int, Cells>> rows = {
        {0, {"20", "20", "20", "20"}},
        {2, {"22", "21", "20", "20"}},
        {3, {"11", "21", "20", "20"}},
        {10, {d42 + "10 : 20", "21", "22", "20"}},
        {11, {d42 + "0 : 20", "21", "22", "20"}},
        {14, {d42 + "10 : 90", d42 + "12 : 61", "22", "20"}},
        {15, {d42 + "0 : 90", d42 + "12 : 61", "22", "20"}},
        {19, {d26 + "11 : 60", d26 + "10 : 90", "20", "21"}},
        {27, {d42 + "0 : 20", "10", "22", "21"}},
        {46, {d42 + "10 : 70", "12", "11", "20"}},
        {47, {d42 + "0 : 100", "12", "11", "20"}},
        {90, {d42 + "10 : 70", d26 + "10 : 70", d84 + "10 : 70", d68 + "10 : 70"}},
        {127, {d42 + "0 : 100", d26 + "0 : 20", d84 + "0 : 20", "10"}},
        {189, {"12", "11", "11", "12"}},
        {255, {d42 + "0 : 100", d26 + "0 : 100", d84 + "0 : 100", d68 + "0 : 100"}},
    };
    for (const auto &[pattern, cells] : rows) EXPECT_EQ(Row<2>(g_hq2xCells, pattern), cells) << pattern;
    // Every pattern of corner neighbours only takes the row of pattern 0.
    for (int p = 0; p < 256; p++)
        if ((p & 0x5A) == 0) {
            // The mask 0x5A holds bits 1, 3, 4 and 6, the neighbours 2, 4, 6 and 8 that share a
            // side with the pixel. Sixteen patterns have none of them, up to 0xA5 with all four
            // corners set.
            EXPECT_EQ(Row<2>(g_hq2xCells, p), rows[0].second) << p;
        }
}

TEST(HqTables, Hq3xTellingRows) {
    const std::string d42 = "D(w4, w2) ? ", d26 = "D(w2, w6) ? ", d84 = "D(w8, w4) ? ", d68 = "D(w6, w8) ? ";
    // Patterns listed together share one row. In 2, 34, 130 and 162 only bits 5 and 7 vary, the
    // two lower corners, and they have no effect on that row.
    const std::vector<std::pair<std::vector<int>, Cells>> rows = {
        {{0}, {"2", "1", "2", "1", "0", "1", "2", "1", "2"}},
        {{2, 34, 130, 162}, {"1M", "0", "1M", "1", "0", "1", "2", "1", "2"}},
        {{3, 35, 131, 163}, {"1L", "0", "1M", "1", "0", "1", "2", "1", "2"}},
        {{10, 138}, {d42 + "1M : 4", d42 + "0 : 3", "1M", d42 + "0 : 3", "0", "1", "1M", "1", "2"}},
        {{11, 139}, {d42 + "0 : 4", d42 + "0 : 3", "1M", d42 + "0 : 3", "0", "1", "1M", "1", "2"}},
        {{14, 142}, {d42 + "1M : 5", d42 + "0 : 6", d42 + "1R : 2", d42 + "0 : 1", "0", "1", "1M", "1", "2"}},
        {{26, 31}, {d42 + "0 : 4", "0", d26 + "0 : 4", d42 + "0 : 3", "0", d26 + "0 : 3", "1M", "1", "1M"}},
        {{46, 174}, {d42 + "1M : 2", "0", "1R", "0", "0", "1", "1D", "1", "2"}},
        {{47, 175}, {d42 + "0 : 2", "0", "1R", "0", "0", "1", "1D", "1", "2"}},
        {{90}, {d42 + "1M : 2", "0", d26 + "1M : 2", "0", "0", "0", d84 + "1M : 2", "0", d68 + "1M : 2"}},
        {{126}, {"1M", d26 + "0 : 3", d26 + "0 : 4", d84 + "0 : 3", "0", d26 + "0 : 3", d84 + "0 : 4", d84 + "0 : 3", "1M"}},
        {{127}, {d42 + "0 : 2", d42 + "0 : 3", d26 + "0 : 4", d42 + "0 : 3", "0", d26 + "0 : 3", d84 + "0 : 4", d84 + "0 : 3", "1M"}},
        {{223}, {d42 + "0 : 4", d26 + "0 : 3", d26 + "0 : 2", d42 + "0 : 3", "0", d26 + "0 : 3", "1M", d68 + "0 : 3", d68 + "0 : 4"}},
        {{255}, {d42 + "0 : 2", "0", d26 + "0 : 2", "0", "0", "0", d84 + "0 : 2", "0", d68 + "0 : 2"}},
    };
    for (const auto &[patterns, cells] : rows)
        for (int p : patterns) EXPECT_EQ(Row<3>(g_hq3xCells, p, true), cells) << p;
    for (int p = 0; p < 256; p++)
        if ((p & 0x5A) == 0) {
            EXPECT_EQ(Row<3>(g_hq3xCells, p, true), rows[0].second) << p;
        }
}

// The corner pixels of hq3x follow hq2x's entry for the same corner.
TEST(HqTables, Hq3xCornersTranslateHq2x) {
    // The corners of a 3x3 block in the order of the four 2x pixels: top left, top right, bottom
    // left, bottom right.
    const int kCorner3[4] = {0, 2, 6, 8};
    // Turns a side neighbour into the 3x rule that leans towards it; the last case is for
    // neighbour 6, on the right.
    auto toward = [](int n) { return n == 2 ? HQ3_1U : n == 8 ? HQ3_1D : n == 4 ? HQ3_1L : HQ3_1R; };
    for (int p = 0; p < 256; p++) {
        for (int q = 0; q < 4; q++) {
            HqCell h = g_hq2xCells[p][q], c = g_hq3xCells[p][kCorner3[q]];
            const HqCorner &k = g_hqCorners[q];
            // The pair is copied unchanged, so a corner must test the same two neighbours in both
            // tables; only the rules are translated.
            HqCell expected{h.pair, 0, 0};
            auto set = [&](uint8_t a, uint8_t b) { expected.ifDiffer = a, expected.otherwise = b; };
            // Packs both rules into one number: 10020 means rule 10 if the pair differs and 20
            // otherwise, and plain 20 means rule 0, then 20. A cell that uses one rule either way
            // shows it twice, as in 20020.
            switch (h.ifDiffer * 1000 + h.otherwise) {
            case 20020: set(HQ3_2, HQ3_2); break;
            // Three different 2x rules end in the same 3x corner rule, so the translation cannot
            // be run backwards.
            case 10010: case 21021: case 22022: set(HQ3_1M, HQ3_1M); break;
            case 11011: set(toward(k.e1), toward(k.e1)); break;
            case 12012: set(toward(k.e2), toward(k.e2)); break;
            case 20: set(HQ3_0, HQ3_4); break;
            case 90: set(HQ3_0, HQ3_5); break;
            case 100: set(HQ3_0, HQ3_2); break;
            case 10020: set(HQ3_1M, HQ3_4); break;
            case 10070: set(HQ3_1M, HQ3_2); break;
            case 10090: set(HQ3_1M, HQ3_5); break;
            case 11060: set(toward(k.e1), HQ3_2); break;
            case 12061: set(toward(k.e2), HQ3_2); break;
            // A combination without a translation is reported here, so a new kind of 2x cell
            // cannot slip through.
            default: ADD_FAILURE() << "hq2x entry " << Render(h, false);
            }
            EXPECT_EQ(c, expected) << "pattern " << p << " corner " << q << ": " << Render(h, false) << " -> " << Render(c, true);
        }
    }
}

TEST(HqTables, Hq4xTellingRows) {
    const std::string d42 = "D(w4, w2) ? ", d26 = "D(w2, w6) ? ", d84 = "D(w8, w4) ? ", d68 = "D(w6, w8) ? ";
    // Sixteen cells per row, read line by line, so the top left quadrant is cells 0, 1, 4 and 5.
    // In pattern 10 the pair of w4 and w2 decides just those four; in pattern 14 it decides cells
    // 2 and 3 as well.
    const std::vector<std::pair<std::vector<int>, Cells>> rows = {
        {{0}, {"20", "60", "60", "20", "60", "70", "70", "60", "60", "70", "70", "60", "20", "60", "60", "20"}},
        {{2, 34, 130, 162}, {"80", "10", "10", "80", "61", "30", "30", "61", "60", "70", "70", "60", "20", "60", "60", "20"}},
        {{3, 35, 131, 163}, {"81", "31", "10", "80", "81", "31", "30", "61", "60", "70", "70", "60", "20", "60", "60", "20"}},
        {{10, 138},
         {d42 + "80 : 50", d42 + "10 : 50", "10", "80", d42 + "10 : 50", d42 + "30 : 0", "30", "61", "10", "30", "70", "60",
          "80", "61", "60", "20"}},
        {{14, 142},
         {d42 + "80 : 50", d42 + "10 : 83", d42 + "32 : 13", d42 + "82 : 11", d42 + "10 : 21", d42 + "30 : 70", "32", "82",
          "10", "30", "70", "60", "80", "61", "60", "20"}},
        {{90},
         {d42 + "80 : 20", d42 + "10 : 12", d26 + "10 : 11", d26 + "80 : 20", d42 + "10 : 11", d42 + "30 : 0", d26 + "30 : 0",
          d26 + "10 : 12", d84 + "10 : 12", d84 + "30 : 0", d68 + "30 : 0", d68 + "10 : 11", d84 + "80 : 20", d84 + "10 : 11",
          d68 + "10 : 12", d68 + "80 : 20"}},
        {{127},
         {d42 + "0 : 20", "0", d26 + "0 : 50", d26 + "0 : 50", "0", "0", "0", d26 + "0 : 50", d84 + "0 : 50", "0", "30", "10",
          d84 + "0 : 50", d84 + "0 : 50", "10", "80"}},
        {{255},
         {d42 + "0 : 20", "0", "0", d26 + "0 : 20", "0", "0", "0", "0", "0", "0", "0", "0", d84 + "0 : 20", "0", "0",
          d68 + "0 : 20"}},
    };
    for (const auto &[patterns, cells] : rows)
        for (int p : patterns) EXPECT_EQ(Row<4>(g_hq4xCells, p), cells) << p;
    for (int p = 0; p < 256; p++)
        if ((p & 0x5A) == 0) {
            EXPECT_EQ(Row<4>(g_hq4xCells, p), rows[0].second) << p;
        }
}

// The 40 rows in which one quadrant's pair also decides two pixels of the
// quadrant beside it.
TEST(HqTables, Hq4xNeighbourQuadrantDecisions) {
    // One pair, the two pixels it decides outside its own quadrant with their expected rules, and
    // the five patterns where this happens.
    struct Case {
        uint8_t pair;
        int pixelA;
        const char *a;
        int pixelB;
        const char *b;
        int patterns[5];
    };
    // Eight cases of five patterns give the 40 rows. Pair 1 belongs to the top left, yet its first
    // case names pixels 2 and 3, the top of the right-hand quadrant.
    const Case cases[] = {
        {1, 2, "32 : 13", 3, "82 : 11", {14, 15, 142, 143, 207}},
        {1, 8, "31 : 14", 12, "81 : 12", {42, 43, 170, 171, 187}},
        {2, 0, "81 : 12", 1, "31 : 14", {19, 23, 51, 55, 119}},
        {2, 11, "32 : 13", 15, "82 : 11", {146, 150, 178, 182, 190}},
        {3, 3, "81 : 12", 7, "31 : 14", {84, 85, 212, 213, 221}},
        {3, 12, "82 : 11", 13, "32 : 13", {112, 113, 240, 241, 243}},
        {4, 0, "82 : 11", 4, "32 : 13", {73, 77, 105, 109, 125}},
        {4, 14, "31 : 14", 15, "81 : 12", {200, 204, 232, 236, 238}},
    };
    int rowsWithForeignPairs = 0;
    for (int p = 0; p < 256; p++) {
        for (int q = 0; q < 4; q++) {
            // Looks for a 2x pixel that tests a pair other than its own corner's, as in pattern
            // 14, where w4 and w2 also decide the top right. The break counts a row once, however
            // many such pixels it has.
            if (g_hq2xCells[p][q].pair && g_hq2xCells[p][q].pair != g_hqCorners[q].pair) {
                rowsWithForeignPairs++;
                break;
            }
        }
    }
    EXPECT_EQ(rowsWithForeignPairs, 40);
    for (const Case &c : cases) {
        std::string d = "D(w" + std::to_string(g_hqPairs[c.pair][0]) + ", w" + std::to_string(g_hqPairs[c.pair][1]) + ") ? ";
        for (int p : c.patterns) {
            EXPECT_EQ(Render(g_hq4xCells[p][c.pixelA], false), d + c.a) << p;
            EXPECT_EQ(Render(g_hq4xCells[p][c.pixelB], false), d + c.b) << p;
        }
    }
}

}  // namespace
