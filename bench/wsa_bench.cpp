// One shown frame of a full-screen animation (the intro's case): an LZ
// unpack and an XOR delta over 320 by 200, with the frames in memory or read
// from the file, composed in a private frame or applied to the screen.
#include "frame/file.h"
#include "gui/gfx.h"
#include "gui/wsa.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Le16(Bytes &b, uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); }

// LZ literals only: the unpack still touches every byte.
Bytes Pack(const Bytes &data)
{
    Bytes out;
    for (size_t i = 0; i < data.size(); i += 63) {
        size_t n = std::min<size_t>(63, data.size() - i);
        out.push_back(static_cast<uint8_t>(0x80 | n));
        out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    out.push_back(0x80);
    return out;
}

// Per row: skip `skip` pixels, then XOR the next `change` with a pattern.
Bytes Delta(int skip, int change, int seed)
{
    Bytes d;
    for (int y = 0; y < 200; y++) {
        if (skip > 0) { d.push_back(0x80); Le16(d, static_cast<uint16_t>(skip)); }
        d.push_back(0x80);
        Le16(d, static_cast<uint16_t>(0x8000 | change));
        for (int x = 0; x < change; x++) d.push_back(static_cast<uint8_t>(1 + (x * 7 + y * 3 + seed) % 250));
        if (skip + change < 320) { d.push_back(0x80); Le16(d, static_cast<uint16_t>(320 - skip - change)); }
    }
    d.push_back(0x80);
    Le16(d, 0);
    return d;
}

// Two frames and a loop delta: every show alternating 0 and 1 applies one delta.
struct AnimationFile {
    std::string dir;
    AnimationFile()
    {
        char pattern[] = "/tmp/wsabenchXXXXXX";
        dir = mkdtemp(pattern);
        mkdir((dir + "/data").c_str(), 0700);
        setenv("HOME", dir.c_str(), 1);
        // Both deltas change 120 pixels a row; the work area holds one packed and
        // one unpacked at once, within the header's 16 bits.
        Bytes d0 = Delta(0, 120, 0), d1 = Delta(100, 120, 5);
        Bytes p0 = Pack(d0), p1 = Pack(d1);
        Bytes file;
        for (uint16_t v : {uint16_t(2), uint16_t(320), uint16_t(200), static_cast<uint16_t>(7 + d1.size() + p1.size()), uint16_t(0)}) Le16(file, v);
        uint32_t at = 10 + 4 * 4;
        for (uint32_t v : {at, at + uint32_t(p0.size()), at + uint32_t(p0.size() + p1.size()), at + uint32_t(p0.size() + 2 * p1.size())}) {
            Le16(file, static_cast<uint16_t>(v));
            Le16(file, static_cast<uint16_t>(v >> 16));
        }
        file.insert(file.end(), p0.begin(), p0.end());
        file.insert(file.end(), p1.begin(), p1.end());
        file.insert(file.end(), p1.begin(), p1.end());   // the loop delta: frame 1 back to frame 0
        FILE *f = fopen((dir + "/data/INTRO.WSA").c_str(), "wb");
        if (f != nullptr) {
            fwrite(file.data(), 1, file.size(), f);
            fclose(f);
        }
        if (chdir(dir.c_str()) == 0) File_Init();
    }
    ~AnimationFile()
    {
        File_Uninit();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

void BM_ShowFullScreenFrame(benchmark::State &state)
{
    static AnimationFile file;
    GFX_InitScreens();
    bool streamed = state.range(0) != 0, privateFrame = state.range(1) != 0;
    WSAObject *wsa = WSA_Open("INTRO.WSA", nullptr, 0, streamed ? WSA_SIZE_MINIMUM : WSA_SIZE_FULL, privateFrame);
    if (wsa == nullptr) {
        state.SkipWithError("the animation did not open");
        return;
    }
    uint16_t frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WSA_ShowFrame(wsa, frame, 0, 0, 0));
        frame ^= 1;
        benchmark::ClobberMemory();
    }
    WSA_Close(wsa);
    GFX_FreeScreens();
}
BENCHMARK(BM_ShowFullScreenFrame)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"streamed", "private"});

}  // namespace
