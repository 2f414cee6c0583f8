// The two byte-code image schemes of the game's pictures, sprites and
// animations. Every decoder works on bounded spans and stops at either end;
// damaged streams end the decode with a warning, never an access outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Returns the number of bytes written to dst (at most dst.size()).
size_t Codec_LzDecompress(std::span<uint8_t> dst, std::span<const uint8_t> src);

// XOR-delta over a linear frame; false when the stream was damaged.
bool Codec_XorDeltaToBuffer(std::span<uint8_t> dst, std::span<const uint8_t> src);
// The same over a window `width` by `height` pixels inside a 320-byte-stride
// screen; dst starts at the window's top-left pixel and ends with the screen.
bool Codec_XorDeltaToScreen(std::span<uint8_t> dst, std::span<const uint8_t> src, uint16_t width, uint16_t height);
// As Codec_XorDeltaToScreen, but storing the bytes instead of XORing them.
bool Codec_DeltaStoreToScreen(std::span<uint8_t> dst, std::span<const uint8_t> src, uint16_t width, uint16_t height);
// Either of the two for a window at (x, y) that may reach past the edges of
// the 320 by 200 `screen`: the pixels off the screen are left out.
bool Codec_DeltaToClippedScreen(std::span<uint8_t> screen, std::span<const uint8_t> src, int x, int y,
                                uint16_t width, uint16_t height, bool store);
