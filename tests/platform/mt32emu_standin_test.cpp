// The stand-in's own behaviour; the system library identifies real ROMs.
#ifndef TARMISOL_HAVE_MT32EMU

#include "platform/mt32emu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes a file of the given number of zero bytes, replacing one of the same name, and returns its
// path. With nothing but zeros inside, the files differ only in size. Size 0 skips the write and
// leaves an empty file.
std::string WriteZeros(const fs::path &dir, const char *name, size_t size)
{
    const fs::path path = dir / name;
    FILE *f = std::fopen(path.c_str(), "wb");
    std::vector<char> zeros(size);
    if (size > 0) std::fwrite(zeros.data(), 1, size, f);
    std::fclose(f);
    return path.string();
}

struct StandIn : testing::Test {
    fs::path dir;
    mt32emu_context ctx = nullptr;

    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time out of each
        // other's directory, which TearDown deletes whole.
        dir = fs::temp_directory_path() / ("mt32standin-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        mt32emu_report_handler_i handler;
        // Static, because the handler holds only the table's address and would otherwise point at
        // a dead local once SetUp returns.
        static const mt32emu_report_handler_i_v0 table{};
        handler.v0 = &table;
        ctx = mt32emu_create_context(handler, nullptr);
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown() override
    {
        mt32emu_free_context(ctx);
        fs::remove_all(dir);
    }
    void Open()
    {
        ASSERT_EQ(mt32emu_add_rom_file(ctx, WriteZeros(dir, "c.rom", 65536).c_str()), MT32EMU_RC_ADDED_CONTROL_ROM);
        ASSERT_EQ(mt32emu_add_rom_file(ctx, WriteZeros(dir, "p.rom", 1048576).c_str()), MT32EMU_RC_ADDED_PCM_ROM);
        ASSERT_EQ(mt32emu_open_synth(ctx), MT32EMU_RC_OK);
    }
    // Peak absolute sample of `frames` rendered frames, per channel.
    std::pair<int, int> Peak(uint32_t frames)
    {
        // Samples are interleaved, left at 2 * i and right at 2 * i + 1, so each frame takes two.
        std::vector<int16_t> out(2 * frames);
        mt32emu_render_bit16s(ctx, out.data(), frames);
        int l = 0, r = 0;
        for (uint32_t i = 0; i < frames; i++) {
            // Widened to int first, so -32768 gives 32768, which an int16_t could not hold.
            l = std::max(l, std::abs(int(out[2 * i])));
            r = std::max(r, std::abs(int(out[2 * i + 1])));
        }
        return {l, r};
    }
};

}

TEST_F(StandIn, RomFilesAreIdentifiedBySize) {
    // Sizes one byte below the control size and one above the PCM size show that the match is
    // exact.
    struct Case { const char *name; long size; int expected; } cases[] = {
        {"control", 65536, MT32EMU_RC_ADDED_CONTROL_ROM},
        {"pcm", 1048576, MT32EMU_RC_ADDED_PCM_ROM},
        {"empty", 0, MT32EMU_RC_ROM_NOT_IDENTIFIED},
        {"short", 65535, MT32EMU_RC_ROM_NOT_IDENTIFIED},
        {"long", 1048577, MT32EMU_RC_ROM_NOT_IDENTIFIED},
    };
    for (const Case &c : cases) {
        const std::string path = WriteZeros(dir, c.name, static_cast<size_t>(c.size));
        EXPECT_EQ(mt32emu_add_rom_file(ctx, path.c_str()), c.expected) << c.name;
    }
    EXPECT_EQ(mt32emu_add_rom_file(ctx, (dir / "missing").c_str()), MT32EMU_RC_FILE_NOT_FOUND);
    EXPECT_EQ(mt32emu_add_rom_file(ctx, dir.c_str()), MT32EMU_RC_FILE_NOT_LOADED);   // a directory
}

TEST_F(StandIn, OpenNeedsBothRomsAndMessagesNeedAnOpenSynth) {
    const uint8_t sysex[] = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x00, 0x01, 0xF7};
    EXPECT_EQ(mt32emu_play_msg(ctx, 0x7F3C90), MT32EMU_RC_NOT_OPENED);
    EXPECT_EQ(mt32emu_play_sysex(ctx, sysex, sizeof(sysex)), MT32EMU_RC_NOT_OPENED);
    mt32emu_add_rom_file(ctx, WriteZeros(dir, "c.rom", 65536).c_str());
    EXPECT_EQ(mt32emu_open_synth(ctx), MT32EMU_RC_MISSING_ROMS);
    // Open adds the control ROM a second time and still expects the code for an added ROM.
    Open();
    EXPECT_EQ(mt32emu_get_actual_stereo_output_samplerate(ctx), 32000u);
    EXPECT_EQ(mt32emu_play_sysex(ctx, sysex, sizeof(sysex)), MT32EMU_RC_OK);
    mt32emu_close_synth(ctx);
    EXPECT_EQ(mt32emu_play_msg(ctx, 0x7F3C90), MT32EMU_RC_NOT_OPENED);
}

TEST_F(StandIn, TheQueueHolds1024MessagesUntilTheNextRender) {
    Open();
    // Messages are packed with the status in the low byte, then the two data bytes: controller 7
    // at value 100 is 0x6407B0. A volume change fills the queue without starting a note.
    for (int i = 0; i < 1024; i++) ASSERT_EQ(mt32emu_play_msg(ctx, 0x00B0 | (7 << 8) | (100 << 16)), MT32EMU_RC_OK) << i;
    EXPECT_EQ(mt32emu_play_msg(ctx, 0x7F3C90), MT32EMU_RC_QUEUE_FULL);
    // Rendering a single frame is enough to make room again.
    Peak(1);
    EXPECT_EQ(mt32emu_play_msg(ctx, 0x7F3C90), MT32EMU_RC_OK);
}

TEST_F(StandIn, NotesSoundAndAllNotesOffSilencesThem) {
    Open();
    EXPECT_EQ(Peak(512), std::make_pair(0, 0));
    for (uint32_t program : {0u, 8u, 16u, 24u}) {
        mt32emu_play_msg(ctx, 0xC0 | (program << 8));
        mt32emu_play_msg(ctx, 0x90 | (60 << 8) | (100 << 16));
        const auto [l, r] = Peak(3200);
        EXPECT_GT(l, 1000) << program;
        EXPECT_GT(r, 1000) << program;
        // Controller 123 is MIDI's All Notes Off. It releases the note rather than cutting it, so
        // 3200 frames, 0.1 s at 32000 Hz, go by before silence is expected.
        mt32emu_play_msg(ctx, 0xB0 | (123 << 8));
        Peak(3200);   // release
        EXPECT_EQ(Peak(512), std::make_pair(0, 0)) << program;
    }
}

TEST_F(StandIn, ChannelControlsShapeTheSound) {
    Open();
    // Pan hard left: nothing on the right.
    mt32emu_play_msg(ctx, 0xB1 | (10 << 8) | (0 << 16));
    mt32emu_play_msg(ctx, 0x91 | (64 << 8) | (127 << 16));
    auto [l, r] = Peak(1600);
    EXPECT_GT(l, 1000);
    EXPECT_EQ(r, 0);
    // Volume 0 on that channel silences it.
    mt32emu_play_msg(ctx, 0xB1 | (7 << 8));
    EXPECT_EQ(Peak(512).first, 0);
    mt32emu_play_msg(ctx, 0xB1 | (7 << 8) | (100 << 16));
    // The sustain pedal keeps a released note sounding until it lifts.
    mt32emu_play_msg(ctx, 0xB1 | (64 << 8) | (127 << 16));
    // With the pedal down this note-off must not end the sound. The 6400 frames that follow are
    // twice what the test above allows for a release, so a note that ignored the pedal would be
    // gone by then.
    mt32emu_play_msg(ctx, 0x81 | (64 << 8));
    Peak(6400);
    EXPECT_GT(Peak(512).first, 1000);
    mt32emu_play_msg(ctx, 0xB1 | (64 << 8));
    Peak(6400);
    EXPECT_EQ(Peak(512).first, 0);
}

TEST_F(StandIn, RhythmChannelSoundsAndDiesAway) {
    Open();
    // Status 0x99 addresses MIDI channel 10, the rhythm channel. No note-off follows: the sound
    // has to end by itself within the next 17600 frames, 0.55 s.
    mt32emu_play_msg(ctx, 0x99 | (38 << 8) | (127 << 16));
    EXPECT_GT(Peak(1600).first, 1000);
    Peak(16000);
    EXPECT_EQ(Peak(512).first, 0);
}

TEST_F(StandIn, MoreNotesThanVoicesStealTheOldest) {
    Open();
    for (uint32_t n = 0; n < 40; n++) mt32emu_play_msg(ctx, 0x90 | ((30 + n) << 8) | (100 << 16));
    Peak(64);
    // Releasing the 32 newest notes leaves nothing: the 8 oldest were stolen.
    for (uint32_t n = 8; n < 40; n++) mt32emu_play_msg(ctx, 0x80 | ((30 + n) << 8));
    Peak(6400);
    EXPECT_EQ(Peak(512).first, 0);
}

#endif
