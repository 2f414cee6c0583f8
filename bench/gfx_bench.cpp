// The per-frame drawing paths: the sprite drawer in its common modes, a full
// view of tiles, the full-screen copy, and the LZ decode of a whole picture.
#include "frame/file.h"
#include "gui/codec.h"
#include "gui/draw.h"
#include "gui/gfx.h"
#include "gui/spritedraw.h"
#include "gui/tiles.h"
#include "bench/bench_files.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

using bench::Bytes;
using bench::Put16;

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
    bench::TempDir temp{"gfxbench"};
    TileSet()
    {
        bench::WriteTileSet(temp.dir + "/data", [](int) -> uint16_t { return 1; });
        if (chdir(temp.dir.c_str()) != 0) return;
        File_Init();
        Sprites_LoadIconFile();
    }
    ~TileSet() { File_Uninit(); }
};

void BM_DrawTileView(benchmark::State &state)
{
    Screens screens;
    static TileSet tiles;
    // Tiles draw on the selected screen; without a display screen 0 has no frame.
    const ScreenId old = GFX_SelectScreen(1);
    for (auto _ : state) {
        for (int ty = 0; ty < 10; ty++) {
            for (int tx = 0; tx < 15; tx++) GFX_DrawIconTile(static_cast<uint16_t>((tx + ty) % 16), tx * 16, 40 + ty * 16, 2);
        }
        benchmark::ClobberMemory();
    }
    GFX_SelectScreen(old);
}
BENCHMARK(BM_DrawTileView);

void BM_CopyFullScreen(benchmark::State &state)
{
    Screens screens;
    for (auto _ : state) {
        Draw_CopyScreenRegion(0, 0, 0, 0, 40, 200, 2, 1);   // screen 0 needs a display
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
