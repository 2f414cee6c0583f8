#include "platform/kaimix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A source that hands out a constant 16-bit stereo sample; `limit` bytes in
// all, then short fills.
struct ConstantSource {
    int16_t value = 0;
    uint32_t limit = UINT32_MAX;
    uint32_t given = 0;
    int calls = 0;
};

uint32_t FillConstant(void *data, uint8_t *buffer, uint32_t size)
{
    auto *src = static_cast<ConstantSource *>(data);
    src->calls++;
    const uint32_t n = std::min(size, src->limit - src->given);
    for (uint32_t i = 0; i + 1 < n; i += 2) std::memcpy(buffer + i, &src->value, 2);
    src->given += n;
    return n;
}

KaiSpec StreamRequest(uint32_t bits, uint32_t rate, uint32_t channels, uint32_t bufferSize, KaiFillCallback cb, void *data)
{
    KaiSpec s{};
    s.bitsPerSample = bits;
    s.samplingRate = rate;
    s.channels = channels;
    s.numBuffers = 2;
    s.bufferSize = bufferSize;
    s.callback = cb;
    s.callbackData = data;
    return s;
}

uint32_t OpenPlaying(const KaiSpec &request)
{
    uint32_t handle = 0;
    EXPECT_EQ(KaiMix_Open(&request, &handle), 0u);
    EXPECT_NE(handle, 0u);
    KaiMix_Play(handle);
    return handle;
}

// The core's life is the kit's: a format from kaiEnableSoftMixer until the
// last kaiDone, which drops every stream and the format.
struct KaiMix : testing::Test {
    void TearDown() override { KaiMix_Reset(); }
};

}

TEST_F(KaiMix, TwoStreamsAreSummedAndClippedTo16Bits) {
    struct Case { int16_t a, b, sum; } cases[] = {
        {1000, 2000, 3000}, {20000, 20000, 32767}, {-20000, -20000, -32768}, {-5, 5, 0},
    };
    for (const Case &c : cases) {
        KaiMix_SetFormat(22050, 2);
        ConstantSource a{c.a}, b{c.b};
        OpenPlaying(StreamRequest(16, 22050, 2, 2048, FillConstant, &a));
        OpenPlaying(StreamRequest(16, 22050, 2, 2048, FillConstant, &b));
        std::vector<int16_t> out(2 * 700);
        KaiMix_Mix(out.data(), 700);
        for (int16_t s : out) ASSERT_EQ(s, c.sum) << c.a << " + " << c.b;
        // Whole 2048-byte requests: 700 frames need two of them.
        EXPECT_EQ(a.calls, 2);
    }
}

TEST_F(KaiMix, StatusIsSetOnlyWhilePlaying) {
    KaiMix_SetFormat(22050, 2);
    ConstantSource src{100};
    const KaiSpec request = StreamRequest(16, 22050, 2, 2048, FillConstant, &src);
    uint32_t handle = 0;
    ASSERT_EQ(KaiMix_Open(&request, &handle), 0u);
    EXPECT_EQ(KaiMix_Status(0), 0u);
    EXPECT_EQ(KaiMix_Status(handle + 1), 0u);
    EXPECT_EQ(KaiMix_Status(handle), 0u);   // opened, not yet played
    int16_t out[2 * 64];
    KaiMix_Mix(out, 64);
    EXPECT_EQ(src.calls, 0);                 // no callback before play
    KaiMix_Play(handle);
    EXPECT_EQ(KaiMix_Status(handle) & KAI_STATUS_PLAYING, KAI_STATUS_PLAYING);
    KaiMix_Close(handle);
    EXPECT_EQ(KaiMix_Status(handle), 0u);
    KaiMix_Close(handle);                    // a second close does nothing
}

TEST_F(KaiMix, ShortFillEndsTheStreamOnceItsLastByteIsMixed) {
    KaiMix_SetFormat(22050, 2);
    ConstantSource src{1234, 2048 + 100};    // one full buffer, then 25 frames
    const uint32_t handle = OpenPlaying(StreamRequest(16, 22050, 2, 2048, FillConstant, &src));
    std::vector<int16_t> out(2 * 512);
    KaiMix_Mix(out.data(), 512);
    EXPECT_EQ(KaiMix_Status(handle), KAI_STATUS_PLAYING);
    KaiMix_Mix(out.data(), 10);
    EXPECT_EQ(KaiMix_Status(handle), KAI_STATUS_PLAYING);   // 15 frames still to go
    KaiMix_Mix(out.data(), 512);
    for (int i = 0; i < 2 * 15; i++) EXPECT_EQ(out[i], 1234) << i;
    for (int i = 2 * 15; i < 2 * 512; i++) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(KaiMix_Status(handle), 0u);
    const int calls = src.calls;
    KaiMix_Mix(out.data(), 512);
    EXPECT_EQ(src.calls, calls);             // an ended stream is not asked again
}

namespace {
struct ByteSource {
    uint8_t value;
    uint32_t left;
};
uint32_t FillBytes(void *data, uint8_t *buffer, uint32_t size)
{
    auto *src = static_cast<ByteSource *>(data);
    const uint32_t n = std::min(size, src->left);
    std::memset(buffer, src->value, n);
    src->left -= n;
    return n;
}
}

TEST_F(KaiMix, EightBitMonoIsWidenedAndResampledToTheOutput) {
    struct Case { uint32_t rate; uint32_t samples; } cases[] = {{11025, 1000}, {22050, 1000}, {1000000, 20000}, {3906, 300}};
    for (const Case &c : cases) {
        KaiMix_SetFormat(22050, 2);
        ByteSource src{200, c.samples};
        const uint32_t handle = OpenPlaying(StreamRequest(8, c.rate, 1, 512, FillBytes, &src));
        std::vector<int16_t> out(2 * 8192);
        KaiMix_Mix(out.data(), 8192);
        EXPECT_EQ(KaiMix_Status(handle), 0u) << c.rate;
        // (200 - 128) << 8, the same on both channels, away from the edges.
        const uint32_t expected = static_cast<uint32_t>(uint64_t(c.samples) * 22050 / c.rate);
        uint32_t loud = 0;
        for (uint32_t f = 0; f < 8192; f++) {
            if (out[2 * f] > 18000) loud++;
            EXPECT_EQ(out[2 * f], out[2 * f + 1]);
        }
        EXPECT_NEAR(loud, expected, expected / 20 + 4) << c.rate;
        EXPECT_NEAR(out[2 * (expected / 2)], 72 << 8, 300) << c.rate;
    }
}

TEST_F(KaiMix, RefusesWhatItCannotConvert) {
    ConstantSource src;
    KaiSpec request = StreamRequest(16, 22050, 2, 2048, FillConstant, &src);
    uint32_t handle = 0;
    EXPECT_NE(KaiMix_Open(&request, &handle), 0u);   // no output format yet
    KaiMix_SetFormat(22050, 2);
    for (auto change : {+[](KaiSpec &s) { s.bitsPerSample = 12; }, +[](KaiSpec &s) { s.channels = 3; },
                        +[](KaiSpec &s) { s.samplingRate = 0; }, +[](KaiSpec &s) { s.bufferSize = 0; },
                        +[](KaiSpec &s) { s.callback = nullptr; }, +[](KaiSpec &s) { s.bufferSize = KAIMIX_MAX_BUFFER + 1; }}) {
        KaiSpec bad = request;
        change(bad);
        EXPECT_NE(KaiMix_Open(&bad, &handle), 0u);
    }
    std::vector<uint32_t> handles;
    for (int i = 0; i < KAIMIX_MAX_STREAMS; i++) {
        ASSERT_EQ(KaiMix_Open(&request, &handle), 0u);
        handles.push_back(handle);
    }
    EXPECT_NE(KaiMix_Open(&request, &handle), 0u);   // table full
    KaiMix_Close(handles[3]);
    ASSERT_EQ(KaiMix_Open(&request, &handle), 0u);
    EXPECT_GT(handle, handles.back());             // handles are not reused
}

// The audio thread mixes while the main thread opens, plays and closes
// streams and reuses their state right after each close, the hand-over the
// voice output relies on. Run under ThreadSanitizer as well.
TEST_F(KaiMix, CloseOnTheMainThreadStopsCallbacksOnTheMixingThread) {
    KaiMix_SetFormat(22050, 2);
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        int16_t out[2 * 256];
        while (!stop.load()) {
            KaiMix_Mix(out, 256);
            std::this_thread::sleep_for(std::chrono::microseconds(50));   // a device waits between buffers
        }
    });
    struct Shared { uint32_t left; uint32_t filled; } shared{};   // no lock, no atomics
    // Counts fills apart from the shared record, so the test can wait for one
    // without racing on it.
    static std::atomic<uint32_t> s_fills;
    s_fills = 0;
    auto fill = [](void *data, uint8_t *buffer, uint32_t size) -> uint32_t {
        auto *s = static_cast<Shared *>(data);
        const uint32_t n = std::min(size, s->left);
        std::memset(buffer, 100, n);
        s->left -= n;
        s->filled += n;
        s_fills++;
        return size;
    };
    int mixedWhileOpen = 0;
    for (int i = 0; i < 300; i++) {
        shared.left = 4096;
        shared.filled = 0;
        KaiSpec request = StreamRequest(8, 11025 + 1000 * (i % 5), 1, 512, fill, &shared);
        uint32_t handle = 0;
        ASSERT_EQ(KaiMix_Open(&request, &handle), 0u);
        KaiMix_Play(handle);
        if (i % 3 == 0) std::this_thread::yield();
        if (i % 50 == 0) {
            // Now and then let the mixer reach the open stream, however busy the machine.
            const uint32_t before = s_fills.load();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (s_fills.load() == before && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        }
        KaiMix_Close(handle);
        EXPECT_LE(shared.filled, 4096u);
        mixedWhileOpen += shared.filled > 0;
        shared.left = 0;
    }
    EXPECT_GT(mixedWhileOpen, 0);
    stop = true;
    mixer.join();
}
