// The stand-in synthesiser's cost on the audio thread: one 512-frame buffer
// with every voice sounding.
#ifndef TARMISOL_HAVE_MT32EMU

#include "platform/mt32emu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The vector value-initialises its chars, so the file is exactly `size` zero bytes; the returned
// path is what the caller passes on and later removes.
static std::string WriteZeros(const char *name, size_t size)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    FILE *f = std::fopen(path.c_str(), "wb");
    std::vector<char> zeros(size);
    std::fwrite(zeros.data(), 1, size, f);
    std::fclose(f);
    return path;
}

static void BM_Render512Frames32Voices(benchmark::State &state)
{
    static const mt32emu_report_handler_i_v0 table{};
    mt32emu_report_handler_i handler;
    handler.v0 = &table;
    mt32emu_context ctx = mt32emu_create_context(handler, nullptr);
    const std::string control = WriteZeros("bench_control.rom", 65536);
    const std::string pcm = WriteZeros("bench_pcm.rom", 1048576);
    mt32emu_add_rom_file(ctx, control.c_str());
    mt32emu_add_rom_file(ctx, pcm.c_str());
    mt32emu_open_synth(ctx);
    // Note-on messages packed low byte first: status with channel, key, velocity. n = 17 gives
    // channel 1, key 57, velocity 100, or 0x643991. The 32 keys all differ and each channel gets
    // two; no note-off follows, so the notes are still held while the loop runs.
    for (uint32_t n = 0; n < 32; n++) mt32emu_play_msg(ctx, 0x90 | (n % 16) | ((40 + n) << 8) | (100 << 16));
    // Interleaved stereo: 512 frames of two samples.
    int16_t out[2 * 512];
    for (auto _ : state) {
        mt32emu_render_bit16s(ctx, out, 512);
        benchmark::DoNotOptimize(out);
    }
    mt32emu_close_synth(ctx);
    mt32emu_free_context(ctx);
    std::remove(control.c_str());
    std::remove(pcm.c_str());
}
BENCHMARK(BM_Render512Frames32Voices);

#endif
