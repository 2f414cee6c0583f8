// The per-frame drawing paths: the sprite drawer in its common modes, a full
// view of tiles, the full-screen copy, and the LZ decode of a whole picture.
#include "frame/file.h"
#include "gui/codec.h"
#include "gui/draw.h"
#include "gui/gfx.h"
#include "gui/spritedraw.h"
#include "gui/tiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes &b, uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); }
void Put32(Bytes &b, uint32_t v) { for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i))); }
void PutBE32(Bytes &b, uint32_t v) { for (int i = 3; i >= 0; i--) b.push_back(static_cast<uint8_t>(v >> (8 * i))); }

// A 32 by 32 decoded sprite: a disc of colours with transparent corners.
Bytes DiscSprite()
{
    Bytes stream;
    for (int y = 0; y < 32; y++) {
        int half = 16 - (y < 16 ? 15 - y : y - 16) / 2;
        int edge = 16 - half;
        if (edge > 0) { stream.push_back(0); stream.push_back(static_cast<uint8_t>(edge)); }
        for (int x = edge; x < 32 - edge; x++) stream.push_back(static_cast<uint8_t>(1 + (x + y) % 200));
        if (edge > 0) { stream.push_back(0); stream.push_back(static_cast<uint8_t>(edge)); }
    }
    Bytes record;
    Put16(record, 2);
    record.push_back(32);
    Put16(record, 32);
    record.push_back(32);
    Put16(record, static_cast<uint16_t>(10 + stream.size()));
    Put16(record, static_cast<uint16_t>(stream.size()));
    record.insert(record.end(), stream.begin(), stream.end());
    return record;
}

struct Screens {
    Screens() { GFX_InitScreens(); }
    ~Screens() { GFX_FreeScreens(); }
};

void BM_DrawSprite(benchmark::State &state)
{
    Screens screens;
    Bytes sprite = DiscSprite();
    uint8_t table[256];
    for (int i = 0; i < 256; i++) table[i] = static_cast<uint8_t>(255 - i);
    uint16_t mode = static_cast<uint16_t>(state.range(0));
    int x = state.range(1) ? -10 : 100;
    for (auto _ : state) {
        if (mode == 0x100) Draw_Sprite(1, sprite.data(), x, 50, 0, DRAWSPRITE_TABLE, table, 1);
        else if (mode == 0x200) Draw_Sprite(1, sprite.data(), x, 50, 0, DRAWSPRITE_BLUR);
        else Draw_Sprite(1, sprite.data(), x, 50, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawSprite)->ArgsProduct({{0, 0x100, 0x200}, {0, 1}});

// A tile set of 16 tiles in a throw-away data directory.
struct TileSet {
    std::string dir;
    TileSet()
    {
        char pattern[] = "/tmp/gfxbenchXXXXXX";
        dir = mkdtemp(pattern);
        std::string data = dir + "/data";
        mkdir(data.c_str(), 0700);
        setenv("HOME", dir.c_str(), 1);
        Bytes sset;
        Put16(sset, 0);
        Put32(sset, 16 * 128);
        Put16(sset, 0);
        for (int i = 0; i < 16 * 128; i++) sset.push_back(static_cast<uint8_t>(i * 37));
        Bytes rtbl(16, 0), rpal(16);
        for (int i = 0; i < 16; i++) rpal[i] = static_cast<uint8_t>(0x90 + i);
        Bytes form = {'I', 'C', 'O', 'N'};
        auto chunk = [&form](const char *tag, const Bytes &b) {
            form.insert(form.end(), tag, tag + 4);
            PutBE32(form, static_cast<uint32_t>(b.size()));
            form.insert(form.end(), b.begin(), b.end());
        };
        chunk("SINF", Bytes{2, 2, 0, 0});
        chunk("SSET", sset);
        chunk("RTBL", rtbl);
        chunk("RPAL", rpal);
        Bytes file = {'F', 'O', 'R', 'M'};
        PutBE32(file, static_cast<uint32_t>(form.size()));
        file.insert(file.end(), form.begin(), form.end());
        Bytes map;
        for (int g = 0; g < 11; g++) Put16(map, static_cast<uint16_t>(11 + 17 * g));
        for (int i = 0; i < 11 * 17; i++) Put16(map, 1);
        Write(data + "/ICON.ICN", file);
        Write(data + "/ICON.MAP", map);
        if (chdir(dir.c_str()) != 0) return;
        File_Init();
        Sprites_LoadIconFile();
    }
    ~TileSet()
    {
        File_Uninit();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    static void Write(const std::string &path, const Bytes &b)
    {
        FILE *f = fopen(path.c_str(), "wb");
        if (f == nullptr) return;
        fwrite(b.data(), 1, b.size(), f);
        fclose(f);
    }
};

void BM_DrawTileView(benchmark::State &state)
{
    Screens screens;
    static TileSet tiles;
    for (auto _ : state) {
        for (int ty = 0; ty < 10; ty++) {
            for (int tx = 0; tx < 15; tx++) GFX_DrawIconTile(static_cast<uint16_t>((tx + ty) % 16), tx * 16, 40 + ty * 16, 2);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawTileView);

void BM_CopyFullScreen(benchmark::State &state)
{
    Screens screens;
    for (auto _ : state) {
        Draw_CopyScreenRegion(0, 0, 0, 0, 40, 200, 2, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFullScreen);

// A picture-like stream: literal runs, back copies and fills.
void BM_LzDecodePicture(benchmark::State &state)
{
    Bytes stream;
    size_t produced = 0;
    while (produced < 64000) {
        stream.push_back(0x80 | 20);
        for (int i = 0; i < 20; i++) stream.push_back(static_cast<uint8_t>(produced + i * 7));
        stream.push_back(0x70);   // 10 bytes back 20
        stream.push_back(20);
        stream.push_back(0xFE);
        Put16(stream, 30);
        stream.push_back(static_cast<uint8_t>(produced));
        produced += 60;
    }
    stream.push_back(0x80);
    Bytes out(64000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Codec_LzDecompress(out, stream));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LzDecodePicture);

}  // namespace
