/*
 * Builds small WSA animations from known frames, writes them to a temporary data directory, opens
 * them with WSA_Open and compares what WSA_ShowFrame leaves on screen 0 with the source frames.
 * The tests cover frames kept in memory or streamed, a private frame or drawing straight onto the
 * screen, the choice of steps, clipping and damaged files. The fixture first fills screen 0 with
 * 0xEE and clears its dirty mark, so untouched pixels can be told apart; Put must then write and
 * index a file before it is opened. Screens, file index and windows are global state shared with
 * the code under test.
 */
#include "frame/file.h"
#include "gui/gfx.h"
#include "gui/window.h"
#include "gui/wsa.h"
#include "tools/test_screens.h"
#include "tools/capture.h"
#include "tools/gfx_fixtures.h"
#include "tools/temptree.h"
#include "tools/wsa_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The sizes hang together: in the last frame, k = 9, the bar covers columns 18 to 21, which still
// fits the width of 24. With more frames or a narrower picture the bar would leave the frame and
// those deltas would lose their fills.
constexpr uint16_t W = 24, H = 10, COUNT = 10;

// Frame k: a background shared by all frames (skips in the deltas), a bar of
// one colour that moves with k (fills) and a noisy row (literals). No pixel
// is 0, so the first frame covers whatever a screen held.
Bytes Frame(int k)
{
    Bytes f(W * H);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            // The order of the three rules matters, as a later one wins: the noisy row overwrites
            // the bar where they cross. The background gives 1 to 7, the bar 100 to 109 and the
            // noise 1 to 250; the added 1 is what keeps 0 out.
            uint8_t v = static_cast<uint8_t>(1 + (x + 2 * y) % 7);
            if (x >= 2 * k && x < 2 * k + 4) v = static_cast<uint8_t>(100 + k);
            if (y == k % H) v = static_cast<uint8_t>(1 + (x * 31 + k * 17) % 250);
            f[y * W + x] = v;
        }
    }
    return f;
}

WsaFixture TenFrames()
{
    WsaFixture f;
    f.width = W;
    f.height = H;
    for (int k = 0; k < COUNT; k++) f.frames.push_back(Frame(k));
    return f;
}

// Copies a rectangle row by row out of the 320-byte screen lines into one tightly packed block, so
// it compares directly with a frame. It does no clipping: the rectangle must lie wholly on the
// screen.
Bytes Region(ScreenId screen, int x, int y, int width, int height)
{
    const uint8_t *s = GFX_GetScreenBuffer(screen);
    Bytes out;
    for (int row = y; row < y + height; row++) out.insert(out.end(), s + row * 320 + x, s + row * 320 + x + width);
    return out;
}

// Delta i lies between entry i and entry i + 1. Delta 0 builds the first frame, delta k leads from
// frame k - 1 to frame k, and delta COUNT is the loop delta. Ten frames therefore need twelve
// entries, the last one marking the end of the loop delta.
uint32_t Entry(const Bytes &file, size_t index)
{
    size_t at = Wsa_OffsetEntryAt(index);
    // The entry is little-endian. The top byte is made unsigned before its shift, because a byte
    // of 0x80 or more would otherwise be shifted into the sign bit of an int.
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
}

// Takes the file by value and returns the changed copy, so the caller's intact file can be reused
// for the next case and calls can be nested to change two entries.
Bytes SetEntry(Bytes file, size_t index, uint32_t value)
{
    for (int i = 0; i < 4; i++) file[Wsa_OffsetEntryAt(index) + i] = static_cast<uint8_t>(value >> (8 * i));
    return file;
}

// The four values are left, top, right and bottom, with right and bottom exclusive: a 24 by 10
// frame at 40, 30 gives 40, 30, 64, 40. They are copied because later drawing may change the
// rectangle behind the pointer.
std::vector<uint16_t> Dirty()
{
    const uint16_t *r = GFX_PeekDirtyRect(0);
    return {r[0], r[1], r[2], r[3]};
}

struct Animations : testing::Test {
    TempTree tree;
    void SetUp() override
    {
        tree.mkdir("data");
        // The screens must exist before the canary is written, and the dirty mark is cleared last
        // so that a test sees only what its own drawing marked.
        ASSERT_TRUE(TestScreens_Init());
        Screen_FillCanary(0, 0xEE);
        GFX_ClearDirty(0);
    }
    void TearDown() override
    {
        File_Uninit();
        GFX_FreeScreens();
    }
    // Writes the file and indexes the data directory again.
    void Put(const char *name, const Bytes &file)
    {
        tree.write(std::string("data/") + name, file);
        // The index is dropped and rebuilt after the write, since a file added to the directory
        // has to be indexed before WSA_Open looks for it. Tests that want to change a file behind
        // an open animation write through the tree instead.
        File_Uninit();
        ASSERT_TRUE(File_Init());
    }
};

}  // namespace

TEST_F(Animations, FramesShownInAnyOrderEqualTheFramesTheyWereMadeFrom) {
    // The mode field is the storage flag expected after the open, not an input. With privateFrame
    // false the deltas are applied on the screen itself, so the screen has to keep the previous
    // frame between two calls.
    struct Case { const char *name; uint32_t size; bool lend; bool privateFrame; bool loop; bool palette; uint32_t mode; };
    const Case cases[] = {
        {"in memory", WSA_SIZE_FULL, false, true, true, false, WSA_FLAG_IN_MEMORY},
        {"streamed", WSA_SIZE_MINIMUM, false, true, true, true, WSA_FLAG_STREAMED},
        {"in memory, straight to the screen", WSA_SIZE_FULL, false, false, true, true, WSA_FLAG_IN_MEMORY},
        {"streamed, straight to the screen", WSA_SIZE_MINIMUM, false, false, true, false, WSA_FLAG_STREAMED},
        {"no loop delta", WSA_SIZE_FULL, false, true, false, true, WSA_FLAG_IN_MEMORY},
        {"no loop delta, streamed to the screen", WSA_SIZE_MINIMUM, false, false, false, false, WSA_FLAG_STREAMED},
        {"in screen 2's buffer", WSA_SIZE_FULL, true, true, true, true, WSA_FLAG_IN_MEMORY},
        {"streamed in screen 2's buffer", WSA_SIZE_MINIMUM, true, false, true, false, WSA_FLAG_STREAMED},
    };
    for (const Case &c : cases) {
        WsaFixture f = TenFrames();
        f.loop = c.loop;
        if (c.palette) f.palette = Palette_Test();
        Put("TEN.WSA", Wsa_Write(f));
        // Screen 2 does not start on an 8-byte boundary.
        uint8_t *buffer = c.lend ? GFX_GetScreenBuffer(2) : nullptr;
        WSAObject *wsa = WSA_Open("TEN.WSA", buffer, c.lend ? GFX_GetScreenBytes(2) : 0, c.size, c.privateFrame);
        ASSERT_NE(wsa, nullptr) << c.name;
        EXPECT_EQ(wsa->flags & c.mode, c.mode) << c.name;
        EXPECT_EQ((wsa->flags & WSA_FLAG_NO_LOOP) != 0, !c.loop) << c.name;
        EXPECT_EQ((wsa->flags & WSA_FLAG_PALETTE) != 0, c.palette) << c.name;
        EXPECT_EQ(WSA_CountFrames(wsa), COUNT);

        uint32_t seed = 12345;
        for (int step = 0; step < 40; step++) {
            // A linear congruential generator with a fixed seed gives the same jumps in each run
            // and for each case, so a failing step can be reproduced. The frame is taken from the
            // high half, as the low bits of such a generator repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            uint16_t frame = static_cast<uint16_t>((seed >> 16) % COUNT);
            ASSERT_EQ(WSA_ShowFrame(wsa, frame, 40, 30, 0), 1) << c.name;
            // The comparison is with the source frame, so one delta that is left out, applied
            // twice or taken in the wrong order shows up at the step where it happens and does not
            // merely make two modes agree.
            ASSERT_EQ(Region(0, 40, 30, W, H), f.frames[frame]) << c.name << ", step " << step << ", frame " << frame;
            EXPECT_EQ(wsa->frameCurrent, frame);
        }
        EXPECT_EQ(Dirty(), (std::vector<uint16_t>{40, 30, 40 + W, 30 + H})) << c.name;
        WSA_Close(wsa);
    }
}

TEST_F(Animations, StepsTakeTheShorterWayAndOnlyALoopDeltaWraps) {
    // The loop delta leads to frame 0 with one pixel flipped, so every step
    // through it leaves the marker behind.
    WsaFixture f = TenFrames();
    // Deltas combine by XOR, so a flipped pixel in the loop target stays flipped in whichever
    // frame the walk ends, and it does so for both directions through the loop. Pixel 5 thus tells
    // which way was taken while the other pixels still have to match.
    f.loopTarget = f.frames[0];
    f.loopTarget[5] ^= 0x55;
    Put("TRACER.WSA", Wsa_Write(f));
    f.loop = false;
    Put("NOLOOP.WSA", Wsa_Write(f));
    auto marked = [&](int k) { Bytes b = f.frames[k]; b[5] ^= 0x55; return b; };

    struct Case { const char *name; const char *file; std::vector<uint16_t> walk; bool throughLoop; };
    const Case cases[] = {
        {"1 to 9 goes back through the loop", "TRACER.WSA", {1, 9}, true},
        {"1 to 9 without a loop goes forward", "NOLOOP.WSA", {1, 9}, false},
        {"8 to 2 goes forward through the loop", "TRACER.WSA", {1, 2, 3, 4, 5, 6, 7, 8, 2}, true},
        {"8 to 2 without a loop goes back", "NOLOOP.WSA", {1, 2, 3, 4, 5, 6, 7, 8, 2}, false},
        {"0 to 5, equal ways, keeps the direct one", "TRACER.WSA", {0, 5}, false},
        {"5 to 0, equal ways, keeps the direct one", "TRACER.WSA", {5, 0}, false},
        {"0 to 8 goes back through the loop", "TRACER.WSA", {0, 8}, true},
    };
    // Going from 1 to 9 takes eight deltas directly but two through the loop: back to 0, then the
    // loop delta. From 8 to 2 it is six against four. From 0 to 5 it is five either way, and the
    // tie goes to the direct way.
    for (const Case &c : cases) {
        WSAObject *wsa = WSA_Open(c.file, nullptr, 0, WSA_SIZE_FULL, true);
        ASSERT_NE(wsa, nullptr);
        // The long walks go up one frame at a time, so the steps before the last jump never gain
        // from the loop. The marker can then only come from the final jump.
        for (uint16_t frame : c.walk) ASSERT_EQ(WSA_ShowFrame(wsa, frame, 0, 0, 0), 1);
        uint16_t last = c.walk.back();
        EXPECT_EQ(Region(0, 0, 0, W, H), c.throughLoop ? marked(last) : f.frames[last]) << c.name;
        WSA_Close(wsa);
    }
}

TEST_F(Animations, TheSizeOnOfferChoosesMemoryOrStreaming) {
    WsaFixture fixture = TenFrames();
    Bytes file = Wsa_Write(fixture);
    Put("TEN.WSA", file);
    // The header's work size counts 7 more than the bytes reserved for the work area. The smallest
    // object holds the WSAObject, one private frame of 240 bytes and that work area.
    uint32_t work = (file[6] | file[7] << 8) - 7;
    uint32_t firstDelta = Entry(file, 1) - Entry(file, 0);
    uint32_t minimum = static_cast<uint32_t>(sizeof(WSAObject)) + W * H + work;
    // Keeping the frames in memory adds the file without its 10 header bytes and without the first
    // delta, so the offset table and the remaining deltas are counted. The cases below test this
    // sum to the byte: full is in memory, full - 1 streams.
    uint32_t full = minimum + static_cast<uint32_t>(file.size()) - 10 - firstDelta;

    struct Case { uint32_t size; uint32_t flags; };   // flags 0: refused
    const Case allocated[] = {
        {WSA_SIZE_FULL, WSA_FLAG_ALLOCATED | WSA_FLAG_IN_MEMORY},
        {WSA_SIZE_MINIMUM, WSA_FLAG_ALLOCATED | WSA_FLAG_STREAMED},
        {2, 0},
        {minimum - 1, 0},
        {minimum, WSA_FLAG_ALLOCATED | WSA_FLAG_STREAMED},
        {full - 1, WSA_FLAG_ALLOCATED | WSA_FLAG_STREAMED},
        {full, WSA_FLAG_ALLOCATED | WSA_FLAG_IN_MEMORY},
        {full + 1000, WSA_FLAG_ALLOCATED | WSA_FLAG_IN_MEMORY},
    };
    for (const Case &c : allocated) {
        WSAObject *wsa = WSA_Open("TEN.WSA", nullptr, 0, c.size, true);
        EXPECT_EQ(wsa == nullptr, c.flags == 0) << c.size;
        if (wsa == nullptr) continue;
        // The low four bits are enough to compare who owns the memory and where the deltas come
        // from; higher flags, whatever the file sets there, stay out of the comparison.
        EXPECT_EQ(wsa->flags & 0x0F, c.flags) << c.size;
        WSA_ShowFrame(wsa, 3, 0, 0, 0);
        EXPECT_EQ(Region(0, 0, 0, W, H), fixture.frames[3]) << c.size;
        WSA_Close(wsa);
    }

    // A lent buffer: its capacity bounds every mode, and exactly the full
    // size keeps the frames in memory. The vector's storage is aligned, so
    // there is no padding before the object.
    std::vector<uint8_t> buffer(full + 16, 0xCC);
    // An explicit size and WSA_SIZE_FULL differ when room is short. With full - 1 bytes the
    // explicit size falls back to streaming, while WSA_SIZE_FULL is refused. The last case has
    // room for streaming, but asks for more than its capacity and is refused too.
    const struct { uint32_t capacity, size, flags; } lent[] = {
        {full, WSA_SIZE_FULL, WSA_FLAG_CALLER_BUFFER | WSA_FLAG_IN_MEMORY},
        {full, full, WSA_FLAG_CALLER_BUFFER | WSA_FLAG_IN_MEMORY},
        {full, WSA_SIZE_MINIMUM, WSA_FLAG_CALLER_BUFFER | WSA_FLAG_STREAMED},
        {full - 1, WSA_SIZE_FULL, 0},
        {full - 1, full - 1, WSA_FLAG_CALLER_BUFFER | WSA_FLAG_STREAMED},
        {minimum - 1, WSA_SIZE_MINIMUM, 0},
        {minimum, full, 0},
    };
    for (const auto &c : lent) {
        std::fill(buffer.begin(), buffer.end(), 0xCC);
        StderrCapture quiet;
        WSAObject *wsa = WSA_Open("TEN.WSA", buffer.data(), c.capacity, c.size, true);
        std::string err = quiet.text();
        EXPECT_EQ(wsa == nullptr, c.flags == 0) << c.capacity << " " << c.size;
        for (size_t i = c.capacity; i < buffer.size(); i++) ASSERT_EQ(buffer[i], 0xCC) << c.capacity << " " << c.size;
        if (wsa == nullptr) {
            EXPECT_NE(err.find("do not fit"), std::string::npos) << err;
            continue;
        }
        EXPECT_EQ(reinterpret_cast<uint8_t *>(wsa), buffer.data());
        EXPECT_EQ(wsa->flags & 0x0F, c.flags);
        WSA_ShowFrame(wsa, 7, 0, 0, 0);
        EXPECT_EQ(Region(0, 0, 0, W, H), fixture.frames[7]);
        WSA_Close(wsa);   // lent: nothing to free
        for (size_t i = c.capacity; i < buffer.size(); i++) ASSERT_EQ(buffer[i], 0xCC);
    }
}

TEST_F(Animations, ShowingRefusesFramesPastTheCountAndRepeatsNothing) {
    Put("TEN.WSA", Wsa_Write(TenFrames()));
    EXPECT_EQ(WSA_ShowFrame(nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(WSA_CountFrames(nullptr), 0);
    WSA_Close(nullptr);

    WSAObject *wsa = WSA_Open("TEN.WSA", nullptr, 0, WSA_SIZE_FULL, false);
    ASSERT_NE(wsa, nullptr);
    // Frame numbers run from 0 to COUNT - 1, so COUNT is the first one refused. Refusal returns 0
    // and leaves both the pixels and the dirty mark alone.
    EXPECT_EQ(WSA_ShowFrame(wsa, COUNT, 8, 8, 0), 0);
    EXPECT_EQ(GFX_IsDirty(0), 0);
    EXPECT_EQ(Region(0, 8, 8, W, H), Bytes(W * H, 0xEE));
    // A frameCurrent equal to the frame count stands for nothing shown yet. The refused number
    // happens to be the same value, so this also shows that the marker is not mistaken for a frame
    // already on display.
    EXPECT_EQ(wsa->frameCurrent, COUNT);   // still nothing shown

    ASSERT_EQ(WSA_ShowFrame(wsa, 0, 8, 8, 0), 1);
    Bytes once = Region(0, 8, 8, W, H);
    EXPECT_EQ(once, Frame(0));
    // Asking for the frame already shown still succeeds with 1, but the pixels must stay as they
    // are.
    ASSERT_EQ(WSA_ShowFrame(wsa, 0, 8, 8, 0), 1);
    EXPECT_EQ(Region(0, 8, 8, W, H), once);
    WSA_Close(wsa);
}

TEST_F(Animations, StraightOntoTheScreenOnlyThePartOnTheScreenChanges) {
    Put("TEN.WSA", Wsa_Write(TenFrames()));
    // With a frame of 24 by 10, the places cut it at the left and bottom, then at the right and
    // top, put it wholly left of the screen, fit it exactly into the lower right corner, and put
    // it wholly below.
    const int places[][2] = {{-5, 195}, {320 - W + 3, -4}, {-30, 50}, {320 - W, 200 - H}, {100, 250}};
    for (const auto &at : places) {
        for (uint32_t mode : {WSA_SIZE_FULL, WSA_SIZE_MINIMUM}) {
            Screen_FillCanary(0, 0xEE);
            GFX_ClearDirty(0);
            WSAObject *wsa = WSA_Open("TEN.WSA", nullptr, 0, mode, false);
            ASSERT_NE(wsa, nullptr);
            // Several jumps are needed: a delta must skip its clipped pixels without losing its
            // place, or the visible part would drift from the frame. The order mixes steps forward
            // and back.
            for (uint16_t frame : {3, 7, 1, 9, 0, 6}) {
                ASSERT_EQ(WSA_ShowFrame(wsa, frame, at[0], at[1], 0), 1);
                Bytes expected = Frame(frame);
                const uint8_t *screen = GFX_GetScreenBuffer(0);
                for (int i = 0; i < 64000; i++) {
                    // The screen position is turned back into frame coordinates, so all 64000
                    // pixels are checked: those in the frame against the source, the rest against
                    // the canary. A pixel wrapped onto the neighbouring line would be caught here.
                    int fx = i % 320 - at[0], fy = i / 320 - at[1];
                    bool inFrame = fx >= 0 && fx < W && fy >= 0 && fy < H;
                    ASSERT_EQ(screen[i], inFrame ? expected[fy * W + fx] : 0xEE) << at[0] << "," << at[1] << " frame " << frame;
                }
            }
            // These two places have no pixel on the screen. Showing still returns 1, but nothing
            // may be marked dirty. For the others the mark is cut: at -5, 195 it starts at column
            // 0 and ends at row 200.
            if (at[0] == -30 || at[1] == 250) {
                EXPECT_EQ(GFX_IsDirty(0), 0);
            } else {
                const uint16_t *r = GFX_PeekDirtyRect(0);
                EXPECT_EQ(r[0], std::max(at[0], 0));
                EXPECT_EQ(r[3], std::min(at[1] + H, 200));
            }
            WSA_Close(wsa);
        }
    }
}

TEST_F(Animations, AFirstFrameStoredOnTheScreenKeepsWhatItSkips) {
    WsaFixture f = TenFrames();
    for (int k = 0; k < COUNT; k++) {
        for (int x = 4; x < 8; x++) f.frames[k][x] = 0;   // a run of 0 is skipped by the delta
    }
    Put("HOLES.WSA", Wsa_Write(f));
    WSAObject *wsa = WSA_Open("HOLES.WSA", nullptr, 0, WSA_SIZE_FULL, false);
    ASSERT_NE(wsa, nullptr);
    ASSERT_EQ(WSA_ShowFrame(wsa, 0, 100, 50, 0), 1);
    Bytes expected = f.frames[0];
    // The visible pixels equal frame 0 although the screen held 0xEE, so the first delta is stored
    // and not XORed onto the old content. Only its skipped run lets the canary through.
    for (int x = 4; x < 8; x++) expected[x] = 0xEE;
    EXPECT_EQ(Region(0, 100, 50, W, H), expected);
    WSA_Close(wsa);
}

TEST_F(Animations, WithoutAFirstFrameTheTargetIsFrameZero) {
    WsaFixture f = TenFrames();
    f.firstFrame = false;
    Put("NOFIRST.WSA", Wsa_Write(f));
    // A private frame starts zeroed.
    WSAObject *wsa = WSA_Open("NOFIRST.WSA", nullptr, 0, WSA_SIZE_MINIMUM, true);
    ASSERT_NE(wsa, nullptr);
    EXPECT_NE(wsa->flags & WSA_FLAG_NO_FIRST_FRAME, 0u);
    ASSERT_EQ(WSA_ShowFrame(wsa, 0, 0, 0, 0), 1);
    // Without a first delta nothing is drawn into the private frame for frame 0, so the zeroed
    // buffer itself is shown.
    EXPECT_EQ(Region(0, 0, 0, W, H), Bytes(W * H, 0));
    ASSERT_EQ(WSA_ShowFrame(wsa, 2, 0, 0, 0), 1);
    Bytes expected(W * H);
    // The deltas from 0 to 1 and from 1 to 2 add up by XOR to frame 0 XOR frame 2, and on a zeroed
    // start that sum is what remains. The right picture needs frame 0 already in the target.
    for (int i = 0; i < W * H; i++) expected[i] = f.frames[0][i] ^ f.frames[2][i];
    EXPECT_EQ(Region(0, 0, 0, W, H), expected);
    WSA_Close(wsa);

    // Straight onto a screen that already shows frame 0.
    wsa = WSA_Open("NOFIRST.WSA", nullptr, 0, WSA_SIZE_FULL, false);
    ASSERT_NE(wsa, nullptr);
    for (int y = 0; y < H; y++) memcpy(GFX_GetScreenBuffer(0) + (60 + y) * 320 + 60, &f.frames[0][y * W], W);
    ASSERT_EQ(WSA_ShowFrame(wsa, 6, 60, 60, 0), 1);
    EXPECT_EQ(Region(0, 60, 60, W, H), f.frames[6]);
    WSA_Close(wsa);
}

TEST_F(Animations, APrivateFrameIsCutToWindowZeroAndTheDirtyMarkToTheScreen) {
    Put("TEN.WSA", Wsa_Write(TenFrames()));
    WSAObject *wsa = WSA_Open("TEN.WSA", nullptr, 0, WSA_SIZE_FULL, true);
    ASSERT_NE(wsa, nullptr);
    // At -10, 195 the frame loses its first 10 columns and its last 5 rows. What remains is 14
    // columns from the left edge and rows 195 to 199, hence the dirty rectangle 0, 195, 14, 200.
    ASSERT_EQ(WSA_ShowFrame(wsa, 2, -10, 195, 0), 1);
    Bytes frame = Frame(2);
    for (int y = 0; y < 5; y++) {
        Bytes row(frame.begin() + y * W + 10, frame.begin() + y * W + W);
        EXPECT_EQ(Region(0, 0, 195 + y, W - 10, 1), row) << y;
    }
    EXPECT_EQ(Region(0, W - 10, 195, 1, 5), Bytes(5, 0xEE));
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{0, 195, W - 10, 200}));

    // A narrower window 0: columns 2..4 (pixels 16..39), rows 10..29.
    Window saved = g_windows[0];
    g_windows[0] = Window{2, 10, 3, 20, 15, 12, 0};
    Screen_FillCanary(0, 0xEE);
    // The frame at 8, 5 covers pixels 8 to 31 and rows 5 to 14, so the window lets through only
    // frame columns 8 to 23 and frame rows 5 to 9.
    ASSERT_EQ(WSA_ShowFrame(wsa, 3, 8, 5, 0), 1);
    g_windows[0] = saved;
    frame = Frame(3);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            bool inside = 8 + x >= 16 && 8 + x < 40 && 5 + y >= 10 && 5 + y < 30;
            ASSERT_EQ(GFX_GetScreenBuffer(0)[(5 + y) * 320 + 8 + x], inside ? frame[y * W + x] : 0xEE) << x << "," << y;
        }
    }
    WSA_Close(wsa);
}

TEST_F(Animations, DamagedFilesAreRefusedAtOpen) {
    const Bytes good = Wsa_Write(TenFrames());
    const uint32_t size = static_cast<uint32_t>(good.size());
    // Patches one little-endian header field in a copy of the good file: the frame count is at 0,
    // the width at 2, the height at 4, the work size at 6 and the flags at 8.
    auto patch16 = [&](size_t at, uint16_t v) { Bytes b = good; b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); return b; };
    uint32_t largestDelta = 0;
    // The loop runs up to and including COUNT so that the loop delta is measured as well. A work
    // area one byte below the largest delta must be refused.
    for (size_t i = 0; i <= COUNT; i++) largestDelta = std::max(largestDelta, Entry(good, i + 1) - Entry(good, i));
    Bytes swapped = SetEntry(SetEntry(good, 2, Entry(good, 3)), 3, Entry(good, 2));

    struct Case { const char *name; Bytes file; const char *message; };
    const Case cases[] = {
        {"shorter than the header", Bytes(good.begin(), good.begin() + 9), "too short"},
        {"no frames", patch16(0, 0x8000), "header"},
        {"work size below 7", patch16(6, 6), "header"},
        {"zero width", patch16(2, 0), "header"},
        {"wider than the screen", patch16(2, 321), "header"},
        {"taller than the screen", patch16(4, 201), "header"},
        {"absurd width", patch16(2, 0xFFFF), "header"},
        {"a count whose table runs past the file", patch16(0, 0x7FFF), "too short for its offset table"},
        {"cut inside the table", Bytes(good.begin(), good.begin() + 10 + 4 * (COUNT + 2) - 1), "too short for its offset table"},
        {"a palette flag without the palette", patch16(8, 1), "offset table"},
        {"first delta not after the table", SetEntry(good, 0, Entry(good, 0) + 1), "offset table"},
        {"decreasing offsets", swapped, "offset table"},
        {"offset past the file", SetEntry(good, COUNT, size + 1), "offset table"},
        {"loop delta past the file", SetEntry(good, COUNT + 1, size + 1), "offset table"},
        {"loop delta ending before it starts", SetEntry(good, COUNT + 1, Entry(good, COUNT) - 1), "offset table"},
        {"a delta larger than the work area", patch16(6, uint16_t(7 + largestDelta - 1)), "offset table"},
    };
    for (const Case &c : cases) {
        Put("BAD.WSA", c.file);
        // Both modes must refuse the file with the same message, so the checks cannot depend on
        // whether the deltas are loaded at the open.
        for (uint32_t mode : {WSA_SIZE_FULL, WSA_SIZE_MINIMUM}) {
            StderrCapture capture;
            WSAObject *wsa = WSA_Open("BAD.WSA", nullptr, 0, mode, true);
            std::string err = capture.text();
            EXPECT_EQ(wsa, nullptr) << c.name;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
            WSA_Close(wsa);
        }
    }
    StderrCapture capture;
    // The name has thirteen characters and no such file is written; the message shows that it is
    // refused for its length and not because it is absent.
    EXPECT_EQ(WSA_Open("THIRTEEN.WSA1", nullptr, 0, WSA_SIZE_FULL, true), nullptr);
    EXPECT_NE(capture.text().find("too long"), std::string::npos);
}

TEST_F(Animations, AStreamedDeltaThatCannotBeReadLeavesTheFrame) {
    WsaFixture f = TenFrames();
    Bytes file = Wsa_Write(f);
    Put("TEN.WSA", file);
    WSAObject *wsa = WSA_Open("TEN.WSA", nullptr, 0, WSA_SIZE_MINIMUM, true);
    ASSERT_NE(wsa, nullptr);
    ASSERT_EQ(WSA_ShowFrame(wsa, 1, 0, 0, 0), 1);
    // The file loses its tail after the open: delta 2 still reads, delta 3 is cut.
    tree.write("data/TEN.WSA", Bytes(file.begin(), file.begin() + Entry(file, 3) + 1));
    GFX_ClearDirty(0);
    // From frame 1 the call applies delta 2 and then fails on delta 3, of which one byte is left.
    // It still returns 1 and marks the frame dirty, with frame 2 as the last complete picture.
    EXPECT_EQ(WSA_ShowFrame(wsa, 3, 0, 0, 0), 1);
    EXPECT_EQ(Region(0, 0, 0, W, H), f.frames[2]);
    EXPECT_EQ(Dirty(), (std::vector<uint16_t>{0, 0, W, H}));
    WSA_Close(wsa);

    // Offsets changed after the open: a delta larger than the work area, and
    // one that ends before it starts, are not applied.
    tree.write("data/TEN.WSA", file);
    wsa = WSA_Open("TEN.WSA", nullptr, 0, WSA_SIZE_MINIMUM, true);
    ASSERT_NE(wsa, nullptr);
    ASSERT_EQ(WSA_ShowFrame(wsa, 3, 0, 0, 0), 1);
    // Moving entry 5 damages two deltas at once: delta 4 now has one byte more than the work area,
    // and delta 5 starts at the moved entry but ends at the old entry 6 before it.
    uint32_t huge = Entry(file, 4) + wsa->workSize + 1;
    Bytes grown = SetEntry(file, 5, huge);
    // The bytes for the oversized delta really exist in the file, so it is the size that stops it
    // and not a short read.
    grown.resize(huge + 16, 0x11);
    tree.write("data/TEN.WSA", grown);
    EXPECT_EQ(WSA_ShowFrame(wsa, 5, 0, 0, 0), 1);
    // Both steps from 3 to 5 are dropped, and frame 3 stays on the screen unchanged.
    EXPECT_EQ(Region(0, 0, 0, W, H), f.frames[3]);
    WSA_Close(wsa);
}

TEST_F(Animations, AWorkAreaTooSmallForPackedAndUnpackedAtOnceStaysInside) {
    // Packed deltas fit, but unpacking runs over them: the output is not
    // promised, the memory around the work area is.
    WsaFixture f = TenFrames();
    Bytes file = Wsa_Write(f);
    uint32_t largestPacked = 0;
    for (size_t i = 0; i <= COUNT; i++) largestPacked = std::max(largestPacked, Entry(file, i + 1) - Entry(file, i));
    // This is the smallest work size the open accepts: exactly the largest packed delta plus the 7
    // of the header field. One less is the refused case among the damaged files.
    f.workSize = static_cast<uint16_t>(7 + largestPacked);
    Put("TIGHT.WSA", Wsa_Write(f));
    for (uint32_t mode : {WSA_SIZE_FULL, WSA_SIZE_MINIMUM}) {
        for (bool privateFrame : {true, false}) {
            StderrCapture quiet;
            WSAObject *wsa = WSA_Open("TIGHT.WSA", nullptr, 0, mode, privateFrame);
            ASSERT_NE(wsa, nullptr);
            for (uint16_t frame : {0, 5, 9, 1, 3}) EXPECT_EQ(WSA_ShowFrame(wsa, frame, 0, 0, 0), 1);
            WSA_Close(wsa);
        }
    }
}

// A damaged frame is named once for the animation, however often it is shown.
TEST_F(Animations, ADamagedFrameIsNamedOnceForTheAnimation) {
    Bytes file = Wsa_Write(TenFrames());
    file[Entry(file, 3) - 1] = 0x81;   // delta 2 asks for one more literal instead of ending
    Put("TEN.WSA", file);
    WSAObject *wsa = WSA_Open("TEN.WSA", nullptr, 0, WSA_SIZE_FULL, true);
    ASSERT_NE(wsa, nullptr);
    StderrCapture err;
    // With the loop delta, 2 to 9 goes by way of 1 and 0, and 9 to 2 comes back the same way.
    // Delta 2 is therefore unpacked in each of the five calls, yet the exact text below allows its
    // message just once.
    for (uint16_t frame : {2, 9, 2, 9, 2}) WSA_ShowFrame(wsa, frame, 0, 0, 0);
    const std::string text = err.text();
    EXPECT_EQ(text, "LZ literals run past the end of the stream\nIn file 'TEN.WSA'.\n");
    WSA_Close(wsa);
}
