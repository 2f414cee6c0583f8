// The sound front end over the real back ends: music chosen by number is
// heard through the synthesiser and the audio kit, and a map sound's voice
// after it.
#include "audio/driver.h"
#include "audio/mpu.h"
#include "audio/sound.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/settings.h"
#include "tools/capture.h"
#include "tools/disk_audio.h"
#include "tools/temptree.h"
#include "tools/voc.h"
#include "tools/xmidi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

TEST(SoundOnDisk, MusicByNumberIsHeard) {
    TempTree tree;
    const fs::path file = fs::path(tree.work) / "out.raw";
    const DiskAudioOutput disk(file);
    tree.write("roms/CM32L_CONTROL.ROM", Bytes(65536));
    tree.write("roms/CM32L_PCM.ROM", Bytes(1048576));
    // Music 28 is sequence 6 of "tolm7": a held chord.
    std::vector<XmiEvents> sequences(7, XmiEvents().wait(1).end());
    sequences[6] = XmiEvents().control(0, 7, 127).program(0, 0).note(0, 60, 127, 240).note(0, 64, 127, 240).wait(240).end();
    tree.write("data/tolm7.XMI", Xmi_Collection(sequences));
    VocBlock voice;
    voice.samples = Voc_SquareWave(2000, 20, 100);
    tree.write("data/EXDUD.VOC", Voc_Image(voice));
    g_gameOptions = GAME_OPTIONS_INITIAL;
    g_midiEnabled = 1;   // as at the program's start: one open per process
    g_voiceEnabled = 1;
    ASSERT_TRUE(File_Init());
    Sound_Init();
    Driver_OpenAll();
    ASSERT_EQ(g_midiEnabled, 1);
    ASSERT_EQ(g_voiceEnabled, 1);
    Game_AllocReadBuffer(20000);

    auto frames = [&] { return fs::exists(file) ? fs::file_size(file) / 4 : 0; };
    Music_PlayById(28);
    EXPECT_TRUE(Driver_IsMusicActive());
    // The sequencer's callback, as the timer runs it, for about half a second.
    for (int i = 0; i < 60; i++) {
        MPU_TimerTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    const uintmax_t musicEnd = frames();
    Driver_HaltMusic();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // past the notes' release
    const uintmax_t voiceStart = frames();
    Sound_LoadVoiceSet(0);
    Sound_PlayAtTile(20, 0);
    EXPECT_TRUE(Driver_IsVoiceActive());
    for (int i = 0; i < 200 && Driver_IsVoiceActive(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Sound_FreeVoices();
    Driver_CloseAll();
    File_Uninit();
    std::free(g_readBuffer);
    g_readBuffer = nullptr;

    const std::vector<int16_t> samples = DiskAudio_Read(file.string());
    ASSERT_FALSE(samples.empty());
    auto peak = [&](uintmax_t from, uintmax_t to) { return DiskAudio_Peak(samples, from, to); };
    EXPECT_GT(peak(0, musicEnd), 1000);
    EXPECT_EQ(peak(musicEnd + 8000, voiceStart), 0);
    EXPECT_GT(peak(voiceStart, samples.size() / 2), 1000);
}

// A voice whose first block is cut off is named when it is loaded, once, and
// is not kept: playing its row later says nothing more.
TEST(SoundVoices, ADamagedVoiceIsNamedAtLoadAndNotKept) {
    TempTree tree;
    tree.write("data/BAD.VOC", Bytes(10, 0x1A));
    ASSERT_TRUE(File_Init());
    uint32_t size = 0;
    StderrCapture err;
    EXPECT_EQ(Sound_LoadVoiceFile("BAD.VOC", &size), nullptr);
    EXPECT_EQ(err.text(), "Voice image of 10 bytes has no first block\nIn file 'BAD.VOC'.\n");
    File_Uninit();
}
