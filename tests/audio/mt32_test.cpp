#include "audio/mt32.h"

#include "frame/config.h"
#include "platform/kai.h"
#include "platform/kaimix.h"
#include "tools/disk_audio.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct DummyAudio : testing::Environment {
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};
const auto *s_dummyAudio = testing::AddGlobalTestEnvironment(new DummyAudio);

// Runs each test in a fresh working directory, where "./roms" is looked up.
struct Mt32 : testing::Test {
    TempTree tree;
    fs::path dir = tree.work;

    // Zero-filled placeholder ROMs of the two sizes the synthesiser accepts.
    void WriteRoms(long controlSize = 65536, long pcmSize = 1048576)
    {
        if (controlSize >= 0) tree.write("roms/CM32L_CONTROL.ROM", Bytes(static_cast<size_t>(controlSize)));
        if (pcmSize >= 0) tree.write("roms/CM32L_PCM.ROM", Bytes(static_cast<size_t>(pcmSize)));
    }
    void Configure(const std::string &text)
    {
        tree.write("tarmisol.ini", "[tarmisol]\n" + text + "\n");
        ASSERT_TRUE(Config_Load());
    }
    void TearDown() override { Config_Free(); }
    static std::string OpenFailure()
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MT32_Open(), 0);
        return testing::internal::GetCapturedStderr();
    }
};

}

TEST_F(Mt32, AMissingControlRomFailsAtTheFirstFile) {
    EXPECT_EQ(OpenFailure(), "Failed to load MT32 ROM file './roms/CM32L_CONTROL.ROM' error -2\n");
    WriteRoms(65536, -1);
    EXPECT_EQ(OpenFailure(), "Failed to load MT32 ROM file './roms/CM32L_PCM.ROM' error -2\n");
    EXPECT_EQ(KaiMix_Rate(), 0u);   // the kit was never started
}

TEST_F(Mt32, TheRomDirectoryComesFromTheConfiguration) {
    Configure("mt32rompath=elsewhere/");
    WriteRoms();
    // The value is used as it stands: a closing slash is doubled.
    EXPECT_EQ(OpenFailure(), "Failed to load MT32 ROM file 'elsewhere//CM32L_CONTROL.ROM' error -2\n");
    Config_Free();
    Configure("mt32rompath=roms/");
    testing::internal::CaptureStderr();
    EXPECT_EQ(MT32_Open(), 1);
    testing::internal::GetCapturedStderr();
    MT32_Close();
}

TEST_F(Mt32, APathThatDoesNotFitIsNotCutShort) {
    // 1010 characters of directory leave room for only part of the names;
    // files under the cut names exist but must not be taken.
    const std::string directory = "roms" + std::string(1006, '/');
    tree.write("roms/CM32L_CONTRO", Bytes(65536));
    tree.write("roms/CM32L_PCM.RO", Bytes(1048576));
    Configure("mt32rompath=" + directory);
    const std::string err = OpenFailure();
    EXPECT_EQ(err, "Failed to load MT32 ROM file '" + (directory + "/CM32L_CONTROL.ROM").substr(0, 1023) + "' error -2\n");
}

#ifndef TARMISOL_HAVE_MT32EMU
TEST_F(Mt32, AnUnidentifiedRomIsLoadedButTheSynthWillNotOpen) {
    WriteRoms(1000, 1048576);
    EXPECT_EQ(OpenFailure(), "Failed to load MT32 ROM file './roms/CM32L_CONTROL.ROM' error -1\n");
}
#endif

TEST_F(Mt32, WithoutAnAudioDeviceTheOpenFailsAndUndoesItself) {
    WriteRoms();
    const ScopedEnv noDriver("SDL_AUDIODRIVER", "no-such-driver");
    const std::string err = OpenFailure();
    EXPECT_NE(err.find("Munt is compiled for KAI : KAI init failed\n"), std::string::npos) << err;
    // Nothing is left open: the kit is not running and sends are refused.
    EXPECT_EQ(KaiMix_Rate(), 0u);
    testing::internal::CaptureStderr();
    const uint8_t sysex[] = {0xF0, 0x41, 0xF7};
    EXPECT_EQ(MT32_SendSysEx(sysex, sizeof(sysex)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "mt32emu_play_sysex() error -5\n");
    MT32_Close();   // harmless
}

// A burst of sends that all fail the same way is reported once.
TEST_F(Mt32, ARepeatedSendErrorIsReportedOnce) {
    MT32_Close();
    testing::internal::CaptureStderr();
    const uint8_t sysex[] = {0xF0, 0x41, 0xF7};
    for (int i = 0; i < 200; i++) {
        MT32_SendShort(0x90 | (60 << 8) | (100 << 16));
        MT32_SendSysEx(sysex, sizeof(sysex));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "mt32emu_play_msg() error -5\nmt32emu_play_sysex() error -5\n");
}

TEST_F(Mt32, OpenPlaysAStereoStreamAtTheSynthesiserRate) {
    WriteRoms();
    ASSERT_EQ(MT32_Open(), 1);
    EXPECT_EQ(KaiMix_Rate(), 32000u);
    EXPECT_EQ(KaiMix_Channels(), 2u);
    EXPECT_EQ(kaiStatus(1), KAI_STATUS_PLAYING);   // the first stream of a fresh kit
    const uint8_t sysex[] = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x20, 0x00, 0x00, 0x41, 0x1F, 0xF7};
    EXPECT_EQ(MT32_SendSysEx(sysex, sizeof(sysex)), sizeof(sysex));
    MT32_Reset();

    // Take the stream off the device so the test can call the fill itself.
    kaiClose(1);
    std::vector<uint8_t> buffer(2048 + 3, 0xAA);
    EXPECT_EQ(MT32_FillStream(nullptr, buffer.data(), 2048), 2048u);
    EXPECT_EQ(buffer[2048], 0xAA);                  // 512 frames, no more
    MT32_SendShort(0x90 | (60 << 8) | (100 << 16));
    MT32_FillStream(nullptr, buffer.data(), 2048);
    bool sounds = false;
    for (size_t i = 0; i < 2048; i += 2) sounds |= buffer[i] != 0 || buffer[i + 1] != 0;
    EXPECT_TRUE(sounds);
    std::fill(buffer.begin(), buffer.end(), 0xAA);
    EXPECT_EQ(MT32_FillStream(nullptr, buffer.data(), 2047), 2047u);
    EXPECT_EQ(buffer[2044], 0);                     // the odd bytes are zeroed
    EXPECT_EQ(buffer[2046], 0);
    EXPECT_EQ(buffer[2047], 0xAA);

    MT32_Close();
    EXPECT_EQ(KaiMix_Rate(), 0u);
}

TEST_F(Mt32, NotesReachTheDiskDriverAndAllNotesOffStopsThem) {
    WriteRoms();
    const fs::path file = dir / "out.raw";
    const DiskAudioOutput disk(file);
    ASSERT_EQ(MT32_Open(), 1);
    auto frames = [&] { return fs::exists(file) ? fs::file_size(file) / 4 : 0; };
    auto waitFrames = [&](uintmax_t n) {
        for (int i = 0; i < 1000 && frames() < n; i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    waitFrames(4096);
    const uintmax_t on = frames();
    MT32_SendShort(0x90 | (60 << 8) | (100 << 16));
    waitFrames(on + 16000);
    MT32_SendShort(0xB0 | (123 << 8));
    const uintmax_t off = frames();
    waitFrames(off + 32000);
    MT32_Close();

    const std::vector<int16_t> samples = DiskAudio_Read(file);
    ASSERT_FALSE(samples.empty());
    auto peak = [&](uintmax_t from, uintmax_t to) { return DiskAudio_Peak(samples, from, to); };
    EXPECT_EQ(peak(0, on), 0);
    EXPECT_GT(peak(on, off), 1000);
    // A release of a twelfth of a second after the message is rendered.
    EXPECT_EQ(peak(off + 8000, samples.size() / 2), 0);
}

// The main thread queues while the kit's thread renders: the queue is the
// only thing between them. Run under ThreadSanitizer as well.
TEST_F(Mt32, MessagesQueueWhileTheKitRenders) {
    WriteRoms();
    ASSERT_EQ(MT32_Open(), 1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20000; i++) {
        const uint32_t note = 40 + i % 40;
        MT32_SendShort(0x90 | (i % 16) | (note << 8) | (100 << 16));
        MT32_SendShort(0x80 | (i % 16) | (note << 8));
        if (i % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // A full queue loses messages with a warning and nothing else.
    if (!err.empty()) {
        EXPECT_NE(err.find("mt32emu_play_msg() error -6\n"), std::string::npos) << err;
    }
    MT32_Close();
}
