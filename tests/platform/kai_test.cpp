/*
 * Exercises the kai calls end to end on an SDL output, from init and mixer format through open and
 * play to close and done. The streams pull data through one fill callback that bumps a shared
 * counter, and the tests judge playback by watching that counter move or stand still. Init is
 * counted across the process, so a test that leaves a successful kaiInit unmatched would carry its
 * state into the next one.
 */
#include "platform/kai.h"
#include "platform/kaimix.h"

#include "tools/scoped_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Test runs are headless: SDL's dummy output unless the caller chose one.
struct DummyAudio : testing::Environment {
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};
// Registered during static initialisation, so SetUp runs before the first test; googletest owns
// and deletes the object.
const auto *s_dummyAudio = testing::AddGlobalTestEnvironment(new DummyAudio);

std::atomic<int> s_calls;

// Returning the full size keeps the stream going, since a short fill would end it.
uint32_t CountingFill(void *, uint8_t *buffer, uint32_t size)
{
    s_calls++;
    std::memset(buffer, 0, size);
    return size;
}

KaiSpec StereoSpec(uint32_t rate)
{
    KaiSpec s{};
    s.bitsPerSample = 16;
    s.samplingRate = rate;
    s.channels = 2;
    s.numBuffers = 2;
    s.bufferSize = 2048;
    s.shareable = 1;
    s.callback = CountingFill;
    return s;
}

bool WaitForCalls(int atLeast)
{
    // Gives up after about 2 seconds (400 sleeps of 5 ms), so a silent device fails the test
    // instead of hanging it.
    for (int i = 0; i < 400 && s_calls.load() < atLeast; i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return s_calls.load() >= atLeast;
}

// The callback counter stays put for a while: no callback runs any more.
bool CallsStayAt(int count)
{
    // A 2048-byte buffer of 16-bit stereo is 512 frames, about 23 ms at 22050 Hz, so 100 ms spans
    // roughly four callbacks of a running stream.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return s_calls.load() == count;
}

}

TEST(Kai, StreamsPlayOnTheDeviceUntilCloseAndTheLastDone) {
    s_calls = 0;
    ASSERT_EQ(kaiInit(0), 0u);
    ASSERT_EQ(kaiInit(0), 0u);                    // counted
    const KaiSpec request = StereoSpec(22050);
    ASSERT_EQ(kaiEnableSoftMixer(1, &request), 0u);
    const KaiSpec other = StereoSpec(32000);
    EXPECT_EQ(kaiEnableSoftMixer(1, &other), 0u);  // keeps the first format
    EXPECT_EQ(KaiMix_Rate(), 22050u);

    uint32_t a = 0, b = 0;
    KaiSpec obtained{};
    ASSERT_EQ(kaiOpen(&request, &obtained, &a), 0u);
    EXPECT_EQ(obtained.silence, 0);
    EXPECT_TRUE(CallsStayAt(0));                   // no callback before play
    kaiPlay(a);
    ASSERT_TRUE(WaitForCalls(3));
    EXPECT_EQ(kaiStatus(a), KAI_STATUS_PLAYING);
    kaiClose(a);
    EXPECT_EQ(kaiStatus(a), 0u);
    // The count is read after the close, so fills made before it don't matter.
    EXPECT_TRUE(CallsStayAt(s_calls.load()));

    ASSERT_EQ(kaiOpen(&request, &obtained, &b), 0u);
    kaiPlay(b);
    // The counter still holds the first stream's calls, so the wait is for three more.
    ASSERT_TRUE(WaitForCalls(s_calls.load() + 3));
    kaiDone();                                     // one init still outstanding
    ASSERT_TRUE(WaitForCalls(s_calls.load() + 3));
    kaiDone();                                     // the last: everything stops
    EXPECT_TRUE(CallsStayAt(s_calls.load()));
    EXPECT_EQ(kaiStatus(b), 0u);
    EXPECT_EQ(KaiMix_Rate(), 0u);
    kaiClose(b);                                   // after the last done: nothing
    kaiDone();                                     // nothing outstanding: nothing
    EXPECT_NE(kaiOpen(&request, &obtained, &a), 0u);
}

TEST(Kai, EightBitStreamGetsItsSilenceValue) {
    ASSERT_EQ(kaiInit(0), 0u);
    const KaiSpec request = StereoSpec(22050);
    ASSERT_EQ(kaiEnableSoftMixer(1, &request), 0u);
    KaiSpec voice = request;
    voice.bitsPerSample = 8;
    voice.channels = 1;
    voice.bufferSize = 512;
    KaiSpec obtained{};
    uint32_t handle = 0;
    ASSERT_EQ(kaiOpen(&voice, &obtained, &handle), 0u);
    // Unsigned 8-bit samples centre on 128, whereas signed 16-bit ones centre on 0.
    EXPECT_EQ(obtained.silence, 0x80);
    kaiDone();
}

TEST(Kai, AnUnknownAudioDriverFailsInit) {
    // Has to precede kaiInit, and replaces the driver name the environment set up.
    const ScopedEnv noDriver("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    EXPECT_NE(kaiInit(0), 0u);
    testing::internal::GetCapturedStderr();
    const KaiSpec request = StereoSpec(22050);
    EXPECT_NE(kaiEnableSoftMixer(1, &request), 0u);
    kaiDone();                                     // unbalanced: does nothing
}
