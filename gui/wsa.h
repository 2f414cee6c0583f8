// Animation files: a first frame and a chain of LZ-packed XOR deltas, each
// turning frame i into frame i + 1, with an optional loop delta from the last
// frame back to the first. Used by the cut-scenes, the advisor, the factory
// window's item pictures and the radar switch.
//
// An animation lives in one memory block: this object, the optional private
// frame (width * height bytes), the work area (packed deltas are placed at its
// end and unpacked from its start) and, when everything fits, the frame block
// (the offset table and the file's deltas after frame 0). Otherwise each delta
// is read from the file when it is needed.
#pragma once

#include "gui/gfx.h"

#include <cstdint>

constexpr uint32_t WSA_FLAG_CALLER_BUFFER = 0x01;
constexpr uint32_t WSA_FLAG_ALLOCATED = 0x02;
constexpr uint32_t WSA_FLAG_STREAMED = 0x04;
constexpr uint32_t WSA_FLAG_IN_MEMORY = 0x08;
constexpr uint32_t WSA_FLAG_PRIVATE_FRAME = 0x10;
constexpr uint32_t WSA_FLAG_NO_LOOP = 0x20;
constexpr uint32_t WSA_FLAG_NO_FIRST_FRAME = 0x40;
constexpr uint32_t WSA_FLAG_PALETTE = 0x80;

// The `size` argument of WSA_Open: these two, or the number of bytes on offer.
constexpr uint32_t WSA_SIZE_FULL = 0;
constexpr uint32_t WSA_SIZE_MINIMUM = 1;

struct WSAObject {
    uint16_t frameCurrent;       // == frameCount while nothing has been shown
    uint16_t frameCount;
    uint16_t width;
    uint16_t height;
    uint16_t workSize;           // bytes in the work area
    uint16_t firstDeltaSize;     // packed size of frame 0's delta (0: none)
    uint16_t firstFrameLength;   // its unpacked length, waiting in the work area
    uint8_t *privateFrame;       // nullptr without WSA_FLAG_PRIVATE_FRAME
    uint8_t *work;
    uint8_t *frames;             // nullptr unless WSA_FLAG_IN_MEMORY
    uint32_t framesSize;
    char name[13];
    uint32_t flags;
    bool damageReported;         // a frame's fault was printed: later ones are not
};

// Opens `name` from the data directory. Without a buffer a zero-filled block
// is allocated: the full size for WSA_SIZE_FULL or an offer of at least the
// full size, else the minimum size (the deltas are then streamed). With a
// buffer of `capacity` bytes the block is that buffer, and `size` (full,
// minimum or the bytes offered) must fit in it. NULL, with nothing allocated,
// when the offer is below the minimum size or the file is damaged.
WSAObject *WSA_Open(const char *name, void *buffer, uint32_t capacity, uint32_t size, bool reservePrivateFrame);
// Shows `frame` at (x, y) on `screen`, stepping the shorter way through the
// deltas. 0 for NULL or a frame at or past the count. Parts off the screen
// (or, from a private frame, outside window 0) are cut.
uint16_t WSA_ShowFrame(WSAObject *wsa, uint16_t frame, int x, int y, ScreenId screen);
uint16_t WSA_CountFrames(const WSAObject *wsa);
void WSA_Close(WSAObject *wsa);
