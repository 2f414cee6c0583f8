#include "audio/dsp.h"

#include "audio/driver.h"
#include "platform/kai.h"
#include "platform/kaimix.h"
#include "tools/capture.h"
#include "tools/voc.h"

#include "tools/disk_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

struct DummyAudio : testing::Environment {
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};
const auto *s_dummyAudio = testing::AddGlobalTestEnvironment(new DummyAudio);

// The kit's mixer without a device: streams open, and only the test pulls
// their callbacks.
struct DspDirect : testing::Test {
    void SetUp() override { KaiMix_SetFormat(22050, 2); }
    void TearDown() override
    {
        Dsp_Halt();
        KaiMix_Reset();
    }
    static void Play(const Bytes &image) { Dsp_PlayVoc(image.data(), image.size()); }
    static Bytes Voice(size_t n, uint8_t timeConstant = 156)
    {
        VocBlock b;
        b.samples = Voc_SquareWave(n, 20, 60);
        b.timeConstant = timeConstant;
        return Voc_Image(b);
    }
};

}

TEST(Dsp, RateFollowsTheTimeConstant) {
    EXPECT_EQ(Dsp_VoiceRate(166), 11111u);
    EXPECT_EQ(Dsp_VoiceRate(131), 8000u);
    EXPECT_EQ(Dsp_VoiceRate(0), 3906u);
    EXPECT_EQ(Dsp_VoiceRate(255), 1000000u);
}

TEST_F(DspDirect, FillsHandOutTheSamplesThenPadAndEnd) {
    struct Step { uint32_t result; uint32_t samples; uint8_t stateAfter; };
    struct Case { size_t count; std::vector<Step> steps; } cases[] = {
        {1000, {{512, 512, 2}, {512, 488, 0}, {0, 0, 0}}},
        // The state stays until the kit marks the stream ended.
        {1024, {{512, 512, 2}, {512, 512, 2}, {0, 0, 2}}},
        {0, {{0, 0, 2}}},
    };
    for (const Case &c : cases) {
        const Bytes image = Voice(c.count);
        Play(image);
        EXPECT_EQ(Dsp_QueryState(), DSP_STATE_PLAYING) << c.count;
        size_t at = 0;
        for (const Step &s : c.steps) {
            uint8_t buffer[512];
            EXPECT_EQ(Dsp_FillVoice(nullptr, buffer, 512), s.result) << c.count;
            for (uint32_t i = 0; i < 512; i++) {
                const uint8_t expected = i < s.samples ? image[32 + at + i] : 128;
                ASSERT_EQ(buffer[i], expected) << c.count << " at " << at + i;
            }
            at += s.samples;
            EXPECT_EQ(Dsp_QueryState(), s.stateAfter) << c.count << " after " << at;
        }
    }
}

TEST_F(DspDirect, QueryStateIsZeroWithoutAStreamAndOnceTheKitEndedIt) {
    EXPECT_EQ(Dsp_QueryState(), 0);
    Dsp_Halt();   // with no voice: changes nothing
    Play(Voice(1024, 211));   // 22222 Hz, close to the mixer's rate
    std::vector<int16_t> out(2 * 4096);
    KaiMix_Mix(out.data(), 256);
    EXPECT_EQ(Dsp_QueryState(), DSP_STATE_PLAYING);
    KaiMix_Mix(out.data(), 4096);
    EXPECT_EQ(Dsp_QueryState(), 0);
    Play(Voice(1024));
    Dsp_Halt();
    EXPECT_EQ(Dsp_QueryState(), 0);
}

TEST_F(DspDirect, ANewVoiceReplacesThePlayingOne) {
    // Each voice closes the stream of the one before, so the kit's table of
    // streams never fills up.
    for (int i = 0; i < 3 * KAIMIX_MAX_STREAMS; i++) {
        Play(Voice(100 + i));
        ASSERT_EQ(Dsp_QueryState(), DSP_STATE_PLAYING) << i;
    }
    uint8_t buffer[512];
    EXPECT_EQ(Dsp_FillVoice(nullptr, buffer, 512), 512u);
    EXPECT_NE(buffer[99 + 3 * KAIMIX_MAX_STREAMS - 1], 128);   // the last voice, and no more
    EXPECT_EQ(buffer[99 + 3 * KAIMIX_MAX_STREAMS], 128);
}

TEST_F(DspDirect, ImagesThatAreNotSoundOrDoNotFitPlayNothing) {
    const Bytes good = Voice(600);
    VocBlock silence;
    silence.type = 3;
    VocBlock beyond;
    beyond.firstBlockOffset = 2000;
    VocBlock tooShort;
    tooShort.lengthOverride = 1;
    VocBlock zero;
    zero.lengthOverride = 0;
    VocBlock tooLong;
    tooLong.samples = Bytes(100, 128);
    tooLong.lengthOverride = 0xFFFFFF;
    VocBlock justOver;
    justOver.samples = Bytes(100, 128);
    justOver.lengthOverride = 100 + 2 + 2;   // the terminator byte and one more
    const Bytes header = Bytes(good.begin(), good.begin() + 21);
    const Bytes images[] = {Voc_Image(silence), Voc_Image(beyond), Voc_Image(tooShort), Voc_Image(zero),
                            Voc_Image(tooLong), Voc_Image(justOver), header, Bytes(good.begin(), good.begin() + 29)};
    for (const Bytes &image : images) {
        Play(good);
        ASSERT_EQ(Dsp_QueryState(), DSP_STATE_PLAYING);
        testing::internal::CaptureStderr();
        // A copy of exactly the image's size, so a read past it is caught.
        std::vector<uint8_t> exact(image);
        Dsp_PlayVoc(exact.data(), exact.size());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Dsp_QueryState(), 0) << image.size();
        uint8_t buffer[512];
        EXPECT_EQ(Dsp_FillVoice(nullptr, buffer, 512), 0u);
    }
    Dsp_PlayVoc(nullptr, 0);
    EXPECT_EQ(Dsp_QueryState(), 0);
}

TEST_F(DspDirect, AVoiceTheKitCannotOpenPlaysNothingAndTheNextIsTriedAfresh) {
    KaiSpec other{};
    other.bitsPerSample = 16;
    other.samplingRate = 22050;
    other.channels = 2;
    other.bufferSize = 2048;
    other.callback = Dsp_FillSilence;
    uint32_t handles[KAIMIX_MAX_STREAMS];
    for (uint32_t &h : handles) ASSERT_EQ(kaiOpen(&other, nullptr, &h), 0u);
    testing::internal::CaptureStderr();
    Play(Voice(300));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kaiMixerStreamOpen() failed!\n");
    EXPECT_EQ(Dsp_QueryState(), 0);
    uint8_t buffer[512];
    EXPECT_EQ(Dsp_FillVoice(nullptr, buffer, 512), 0u);
    kaiClose(handles[0]);
    Play(Voice(300));
    EXPECT_EQ(Dsp_QueryState(), DSP_STATE_PLAYING);
}

TEST(Dsp, WithTheMusicDriverRegisteredOpenLeavesTheKitAlone) {
    Driver_ClearSlots();
    ASSERT_EQ(Driver_Register(Driver_Get(DRIVER_MUSIC), "XMI"), 1);
    EXPECT_EQ(Dsp_Open(), 1);
    EXPECT_EQ(KaiMix_Rate(), 0u);   // no kit, no stream
    Dsp_Close();
    Driver_ReleaseSlot(Driver_Get(DRIVER_MUSIC));
}

TEST(Dsp, WithoutMusicOpenStartsTheKitWithASilentStream) {
    EXPECT_EQ(Dsp_Open(), 1);
    EXPECT_EQ(KaiMix_Rate(), 22050u);
    EXPECT_EQ(KaiMix_Channels(), 2u);
    EXPECT_EQ(kaiStatus(1), KAI_STATUS_PLAYING);   // the first stream of a fresh kit
    Dsp_Close();
    EXPECT_EQ(KaiMix_Rate(), 0u);
    EXPECT_EQ(kaiStatus(1), 0u);
}

TEST(Dsp, AnAudioDriverThatDoesNotExistSwitchesVoicesOff) {
    const ScopedEnv noDriver("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Dsp_Open(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("kaiInit() failed!\n"), std::string::npos) << err;
    Dsp_Close();   // harmless after the failed open
}

namespace {

// Where the loud part of a played voice lies in the left channel that SDL's
// disk driver wrote: its first and last loud frame and how many are loud.
struct LoudSpan {
    long first = -1, last = -1, loud = 0;
};

// Plays the image through the voice output on SDL's disk driver, to its end.
LoudSpan PlayOnDisk(const Bytes &image)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("dsp-disk-" + std::to_string(::getpid()) + ".raw");
    LoudSpan span;
    {
        const DiskAudioOutput disk(file);
        if (Dsp_Open() != 1) return span;
        Dsp_PlayVoc(image.data(), image.size());
        for (int i = 0; i < 500 && Dsp_QueryState() == DSP_STATE_PLAYING; i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(Dsp_QueryState(), 0);
        // The state fell at the last, part-filled buffer, which is still to be
        // mixed; the disk driver writes without delay, so this is ample.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Dsp_Close();
    }
    const std::vector<int16_t> samples = DiskAudio_Read(file.string());
    std::filesystem::remove(file);
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        if (std::abs(samples[i]) <= 12000) continue;
        if (span.first < 0) span.first = static_cast<long>(i / 2);
        span.last = static_cast<long>(i / 2);
        span.loud++;
    }
    return span;
}

}  // namespace

TEST(Dsp, AVoicePlaysThroughTheDiskDriverAtTheMixerRate) {
    VocBlock b;
    b.timeConstant = 156;                          // 10000 Hz
    b.samples = Voc_SquareWave(2000, 20, 100);     // 0.2 s of a 500 Hz square
    const LoudSpan span = PlayOnDisk(Voc_Image(b));
    ASSERT_GE(span.first, 0);
    // 2000 samples at 10000 Hz are 4410 frames at 22050 Hz.
    EXPECT_NEAR(span.last - span.first, 4410, 60);
    EXPECT_GT(span.loud, 3500);
}

// A voice file that another program wrote, not our own writer: sox makes
// 0.2 s of a 500 Hz square at 10000 Hz, 8-bit unsigned, without dither.
TEST(Dsp, AVoiceFileWrittenBySoxPlaysThroughTheDiskDriver) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "sox is not installed (scripts/ensure-deps.sh installs it): no voice file written by another program";
    }
    const std::filesystem::path voc = std::filesystem::temp_directory_path() / ("dsp-sox-" + std::to_string(::getpid()) + ".voc");
    const std::string command = "sox -D -n -r 10000 -c 1 -b 8 -e unsigned-integer '" + voc.string() + "' synth 0.2 square 500 vol 0.5";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(voc, std::ios::binary);
    const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(voc);
    ASSERT_GT(image.size(), 2000u);

    const LoudSpan span = PlayOnDisk(image);
    ASSERT_GE(span.first, 0);
    EXPECT_NEAR(span.last - span.first, 4410, 60);
    EXPECT_GT(span.loud, 3500);
}

TEST(Dsp, TheProcessCanEndWhileAVoicePlays) {
    // A missing data file ends the program with status 1 mid-game, while the
    // kit's thread is still pulling samples.
    const ExitResult r = Capture_Exit([] {
        if (Dsp_Open() != 1) std::_Exit(3);
        VocBlock b;
        b.samples = Voc_SquareWave(200000, 20, 60);
        const Bytes image = Voc_Image(b);
        Dsp_PlayVoc(image.data(), image.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::exit(1);
    });
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
}
