/*
 * Plays delta-coded animations by holding one frame and applying XOR deltas until the wanted one
 * is reached. WSA_Open checks the file, lays out one block and unpacks the first frame into the
 * work area; the first WSA_ShowFrame uses it, and later deltas are then unpacked over it. Delta i
 * leads from frame i - 1 to frame i, and XOR undoes itself, so the same delta also leads back.
 * Without a private frame the screen holds the only copy, so its pixels must stay untouched
 * between calls.
 */
#include "gui/wsa.h"

#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/log.h"
#include "gui/codec.h"
#include "gui/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

static constexpr uint32_t WSA_HEADER_SIZE = 10;
static constexpr uint32_t WSA_PALETTE_SIZE = 768;

// What the header and offset table say, checked against each other and the
// file before anything is allocated.
struct WsaLayout {
    uint16_t count, width, height, workSize;
    uint32_t paletteSize;
    uint32_t tableSize;
    uint32_t firstDelta;     // packed size of frame 0's delta
    uint32_t framesSize;     // the offset table plus the deltas after frame 0
    bool noFirstFrame, noLoop;
};

// Once allocated, the table is handed out through `table` even when a later check fails, so the
// caller frees it on either result.
static bool WSA_CheckLayout(const char *name, uint8_t handle, WsaLayout &layout, uint8_t *&table)
{
    uint32_t fileSize = File_GetSize(handle);
    uint8_t header[WSA_HEADER_SIZE];
    if (fileSize < WSA_HEADER_SIZE || File_Read(handle, header, WSA_HEADER_SIZE) != WSA_HEADER_SIZE) {
        Log_Error("Animation '%s' is too short\n", name);
        return false;
    }
    ByteReader in(header);
    // With the top bit dropped the count is at most 32767, so count + 1, the highest table index,
    // still fits the 16-bit indexes used later.
    layout.count = in.le16() & 0x7FFF;
    layout.width = in.le16();
    layout.height = in.le16();
    uint16_t work = in.le16();
    layout.paletteSize = in.le16() != 0 ? WSA_PALETTE_SIZE : 0;
    // A work value below 7 would wrap around in the subtraction that follows.
    if (layout.count == 0 || layout.width == 0 || layout.width > SCREEN_WIDTH || layout.height == 0 ||
        layout.height > SCREEN_HEIGHT || work < 7) {
        Log_Error("Animation '%s' has a damaged header\n", name);
        return false;
    }
    layout.workSize = static_cast<uint16_t>(work - 7);

    // Entry i is where delta i starts and delta i - 1 ends. Entry count starts the loop delta and
    // entry count + 1 ends it, so 3 frames need 5 entries: a table of 20 bytes, with the data
    // starting at offset 30.
    uint32_t entries = layout.count + 2u;
    layout.tableSize = 4 * entries;
    uint32_t dataStart = WSA_HEADER_SIZE + layout.tableSize;
    // Offsets do not count the palette; `limit` is the file's end in their terms.
    if (fileSize < dataStart + layout.paletteSize) {
        Log_Error("Animation '%s' is too short for its offset table\n", name);
        return false;
    }
    uint32_t limit = fileSize - layout.paletteSize;
    table = static_cast<uint8_t *>(malloc(layout.tableSize));
    if (table == nullptr || File_Read(handle, table, layout.tableSize) != layout.tableSize) {
        Log_Error("Animation '%s': could not read the offset table\n", name);
        return false;
    }
    auto entry = [&](uint32_t i) { return Read_LE32(table + 4 * i); };

    uint32_t first = entry(0);
    layout.noFirstFrame = first == 0;
    bool ok = first == 0 || first == dataStart;
    uint32_t previous = dataStart;
    // Offsets may not go backwards or pass the end of the file, and no delta may be larger than
    // the work area it is unpacked in. This also keeps the size of delta 0 within 16 bits, which
    // WSA_Open relies on when it narrows it.
    for (uint32_t i = 1; ok && i <= layout.count; i++) {
        uint32_t v = entry(i);
        bool isDelta = i > 1 || first != 0;   // without a first frame, entry 1 only starts delta 1
        ok = v >= previous && v <= limit && (!isDelta || v - previous <= layout.workSize);
        previous = v;
    }
    uint32_t loopEnd = entry(layout.count + 1);
    layout.noLoop = loopEnd == 0;
    if (ok && loopEnd != 0) ok = loopEnd >= previous && loopEnd <= limit && loopEnd - previous <= layout.workSize;
    if (!ok) {
        Log_Error("Animation '%s' has a damaged offset table\n", name);
        return false;
    }
    layout.firstDelta = first == 0 ? 0 : entry(1) - first;
    // With 3 frames, no palette, a file of 1000 bytes and a first delta of 200, this gives 1000 -
    // 10 - 200 = 790 bytes, 20 of them the table.
    layout.framesSize = fileSize - WSA_HEADER_SIZE - layout.firstDelta - layout.paletteSize;
    return true;
}

// Offset entry `index` of an open animation file; 0 when it cannot be read.
static uint32_t WSA_ReadFrameOffset(uint8_t handle, uint16_t index)
{
    File_Seek(handle, WSA_HEADER_SIZE + 4u * index, 0);
    return File_ReadLE32(handle);
}

// The position in the frame block of the data at offset entry `index`; the
// block starts with the offset table and leaves out frame 0's delta.
static uint32_t WSA_LocateFrameInMemory(const WSAObject *wsa, uint16_t index)
{
    uint32_t v = Read_LE32(wsa->frames + 4u * index);
    if (v == 0) return 0;
    // File offsets count the header and delta 0, which the block lacks. With a first delta of 200
    // bytes and data starting at 30, entry 1 holds 230 and maps to 230 - 10 - 200 = 20, the first
    // byte after a table of 20 bytes.
    return v - WSA_HEADER_SIZE - wsa->firstDeltaSize;
}

// The packed bytes of delta `index`: inside the frame block, or read from the
// file into the end of the work area. Empty when there is none to apply.
static std::span<const uint8_t> WSA_FetchDelta(WSAObject *wsa, uint16_t index)
{
    if (wsa->flags & WSA_FLAG_IN_MEMORY) {
        uint32_t start = WSA_LocateFrameInMemory(wsa, index);
        uint32_t end = WSA_LocateFrameInMemory(wsa, static_cast<uint16_t>(index + 1));
        // A missing loop delta has an end entry of 0, which is not above its start and so gives an
        // empty result here.
        if (end <= start || end > wsa->framesSize || end - start > wsa->workSize) return {};
        return std::span<const uint8_t>(wsa->frames + start, end - start);
    }
    uint8_t handle = File_OpenSlot(FILE_DIR_DATA, wsa->name, FILE_MODE_READ);
    if (handle == FILE_HANDLE_NONE) return {};
    uint32_t start = WSA_ReadFrameOffset(handle, index);
    uint32_t end = WSA_ReadFrameOffset(handle, static_cast<uint16_t>(index + 1));
    bool ok = start != 0 && end > start && end - start <= wsa->workSize;
    // A rejected delta gets length 0, so the pointer below stays within the block.
    uint32_t length = ok ? end - start : 0;
    uint8_t *packed = wsa->work + wsa->workSize - length;
    if (ok) {
        // The palette lies between the offset table and the deltas, and the stored offsets leave
        // it out.
        uint32_t position = start + ((wsa->flags & WSA_FLAG_PALETTE) ? WSA_PALETTE_SIZE : 0);
        ok = File_Seek(handle, position, 0) == position && File_Read(handle, packed, length) == length;
    }
    File_Close(handle);
    if (!ok) return {};
    return std::span<const uint8_t>(packed, length);
}

// Where the deltas go: the private frame, the frame's first pixel on a
// screen that holds all of it, or a whole screen that holds part of it.
struct WsaTarget {
    std::span<uint8_t> pixels;
    int x, y;
    bool clipped;
};

static void WSA_ApplyDelta(const WSAObject *wsa, const WsaTarget &target, std::span<const uint8_t> delta, bool store)
{
    // The private frame has rows of the animation's own width, so it needs the buffer routine.
    // `store` has no effect there: the frame starts zeroed, and XOR onto zeros gives the same
    // pixels as storing.
    if (wsa->privateFrame != nullptr) Codec_XorDeltaToBuffer(target.pixels, delta);
    else if (target.clipped) Codec_DeltaToClippedScreen(target.pixels, delta, target.x, target.y, wsa->width, wsa->height, store);
    else if (store) Codec_DeltaStoreToScreen(target.pixels, delta, wsa->width, wsa->height);
    else Codec_XorDeltaToScreen(target.pixels, delta, wsa->width, wsa->height);
}

// Applies delta `index` to the target.
static void WSA_DecodeFrame(WSAObject *wsa, const WsaTarget &target, uint16_t index)
{
    std::span<const uint8_t> packed = WSA_FetchDelta(wsa, index);
    // With nothing to apply the pixels stay as they are, while WSA_ShowFrame still counts the
    // step.
    if (packed.empty()) return;
    LogSource source(wsa->name, &wsa->damageReported);
    // Streamed deltas are unpacked in place, over the work area that holds them.
    size_t length = Codec_LzDecompress(std::span<uint8_t>(wsa->work, wsa->workSize), packed);
    if (length != 0) WSA_ApplyDelta(wsa, target, std::span<const uint8_t>(wsa->work, length), false);
}

WSAObject *WSA_Open(const char *name, void *buffer, uint32_t capacity, uint32_t size, bool reservePrivateFrame)
{
    // The name must leave room for its terminator in the 13-byte field, so 12 characters is the
    // limit that the strcpy below depends on.
    if (name == nullptr || strlen(name) >= sizeof(WSAObject::name)) {
        Log_Error("WSA_Open: the animation name '%s' is too long\n", name == nullptr ? "" : name);
        return nullptr;
    }
    uint8_t handle = File_Open(FILE_DIR_DATA, name, FILE_MODE_READ);
    if (handle == FILE_HANDLE_NONE) return nullptr;
    WsaLayout layout{};
    uint8_t *table = nullptr;
    if (!WSA_CheckLayout(name, handle, layout, table)) {
        free(table);
        File_Close(handle);
        return nullptr;
    }

    // A lent block may start anywhere (screen 2 does not start on an 8-byte
    // boundary); the object goes to the first aligned byte and the padding counts.
    size_t padding = 0;
    if (buffer != nullptr) {
        uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
        // The outer remainder turns a full step into none: with an alignment of 8, an address 5
        // past a boundary needs 3 bytes and an aligned one needs 0 rather than 8.
        padding = (alignof(WSAObject) - address % alignof(WSAObject)) % alignof(WSAObject);
    }
    uint64_t frameBytes = reservePrivateFrame ? static_cast<uint64_t>(layout.width) * layout.height : 0;
    uint64_t minimum = padding + sizeof(WSAObject) + frameBytes + layout.workSize;
    uint64_t full = minimum + layout.framesSize;

    // Sizes 0 and 1 are requests, not byte counts; another value is taken as the bytes on offer
    // and must reach the minimum.
    uint64_t blockSize = size == WSA_SIZE_FULL ? full : size == WSA_SIZE_MINIMUM ? minimum : size;
    bool fits = blockSize >= minimum;
    if (fits && buffer != nullptr && blockSize > capacity) {
        Log_Error("WSA_Open(%s): %llu bytes do not fit in the buffer of %u\n", name,
                  static_cast<unsigned long long>(blockSize), capacity);
        fits = false;
    }
    uint8_t *block = static_cast<uint8_t *>(buffer);
    if (fits && buffer == nullptr) {
        // An own block is cut to one of the two useful sizes, since an offer between them could
        // not hold the frame block and would only waste the difference.
        blockSize = blockSize >= full ? full : minimum;
        block = static_cast<uint8_t *>(calloc(1, blockSize));
        if (block == nullptr) Log_Error("Could not allocate %llu bytes of memory\n", static_cast<unsigned long long>(blockSize));
    }
    if (!fits || block == nullptr) {
        free(table);
        File_Close(handle);
        return nullptr;
    }

    WSAObject *wsa = new (block + padding) WSAObject{};
    wsa->frameCount = wsa->frameCurrent = layout.count;
    wsa->width = layout.width;
    wsa->height = layout.height;
    wsa->workSize = layout.workSize;
    wsa->firstDeltaSize = static_cast<uint16_t>(layout.firstDelta);
    strcpy(wsa->name, name);
    wsa->flags = buffer != nullptr ? WSA_FLAG_CALLER_BUFFER : WSA_FLAG_ALLOCATED;
    if (layout.paletteSize != 0) wsa->flags |= WSA_FLAG_PALETTE;
    if (layout.noFirstFrame) wsa->flags |= WSA_FLAG_NO_FIRST_FRAME;
    if (layout.noLoop) wsa->flags |= WSA_FLAG_NO_LOOP;

    uint8_t *p = block + padding + sizeof(WSAObject);
    if (reservePrivateFrame) {
        wsa->flags |= WSA_FLAG_PRIVATE_FRAME;
        wsa->privateFrame = p;
        // A lent buffer may hold old bytes, and the first frame is XORed into this area, so it has
        // to start as zeros.
        memset(p, 0, frameBytes);
        p += frameBytes;
    }
    wsa->work = p;
    p += layout.workSize;

    // Unlike the value of the same name in WSA_CheckLayout, this one counts the palette, because
    // it is used as a real file position.
    uint32_t dataStart = WSA_HEADER_SIZE + layout.tableSize + layout.paletteSize;
    bool ok = true;
    if (blockSize < full) {
        wsa->flags |= WSA_FLAG_STREAMED;
    } else {
        wsa->flags |= WSA_FLAG_IN_MEMORY;
        wsa->frames = p;
        wsa->framesSize = layout.framesSize;
        memcpy(p, table, layout.tableSize);
        uint32_t rest = layout.framesSize - layout.tableSize;
        // Delta 0 is skipped here because it is needed only once and goes through the work area
        // instead.
        uint32_t from = dataStart + layout.firstDelta;
        ok = File_Seek(handle, from, 0) == from && File_Read(handle, p + layout.tableSize, rest) == rest;
    }
    free(table);

    if (ok && layout.firstDelta != 0) {
        // The packed bytes sit at the end of the work area and are unpacked from its start. The
        // result waits there for the first WSA_ShowFrame, which skips it if the length is 0.
        uint8_t *packed = wsa->work + wsa->workSize - layout.firstDelta;
        ok = File_Seek(handle, dataStart, 0) == dataStart && File_Read(handle, packed, layout.firstDelta) == layout.firstDelta;
        if (ok) {
            LogSource source(wsa->name, &wsa->damageReported);
            std::span<const uint8_t> src(packed, layout.firstDelta);
            wsa->firstFrameLength = static_cast<uint16_t>(Codec_LzDecompress(std::span<uint8_t>(wsa->work, wsa->workSize), src));
        }
    }
    File_Close(handle);
    if (!ok) {
        Log_Error("Animation '%s' could not be read\n", name);
        // This releases a block allocated here and leaves a lent one to its owner.
        WSA_Close(wsa);
        return nullptr;
    }
    return wsa;
}

// Copies the private frame to (x, y), cut to window 0.
static void WSA_CopyToScreen(const WSAObject *wsa, uint8_t *screen, int x, int y)
{
    const Window &w = g_windows[0];
    // The edges are screen pixels. At x = -16 a 64-pixel-wide frame, with window 0 covering the
    // screen, shows columns 0 to 47, read from column 16 of the frame.
    int left = std::max(x, std::max(w.x * 8, 0));
    int right = std::min(x + wsa->width, std::min((w.x + w.width) * 8, SCREEN_WIDTH));
    int top = std::max(y, std::max<int>(w.y, 0));
    int bottom = std::min(y + wsa->height, std::min(w.y + w.height, SCREEN_HEIGHT));
    // A negative width would turn into a huge size in memmove. An empty height needs no test, as
    // the loop then does not run.
    if (left >= right) return;
    for (int row = top; row < bottom; row++) {
        const uint8_t *src = wsa->privateFrame + (row - y) * wsa->width + (left - x);
        // The block may be lent from the very screen it is shown on.
        memmove(screen + row * SCREEN_WIDTH + left, src, right - left);
    }
}

uint16_t WSA_ShowFrame(WSAObject *wsa, uint16_t frame, int x, int y, ScreenId screen)
{
    if (wsa == nullptr || frame >= wsa->frameCount) return 0;
    uint8_t *pixels = GFX_GetScreenBuffer(screen);
    if (pixels == nullptr) return 0;
    bool direct = wsa->privateFrame == nullptr;
    WsaTarget target{{}, x, y, false};
    if (!direct) {
        target.pixels = std::span<uint8_t>(wsa->privateFrame, static_cast<size_t>(wsa->width) * wsa->height);
    } else if (x >= 0 && y >= 0 && x + wsa->width <= SCREEN_WIDTH && y + wsa->height <= SCREEN_HEIGHT) {
        size_t at = static_cast<size_t>(y) * SCREEN_WIDTH + x;
        target.pixels = std::span<uint8_t>(pixels + at, SCREEN_WIDTH * SCREEN_HEIGHT - at);
    } else {
        target.pixels = std::span<uint8_t>(pixels, SCREEN_WIDTH * SCREEN_HEIGHT);
        target.clipped = true;
    }

    uint16_t count = wsa->frameCount;
    // This has to come before any step, because decoding a delta overwrites the first frame in the
    // work area. Drawn directly it is stored, not XORed, as the screen may hold anything. Without
    // a first frame the deltas build on the pixels already there.
    if (wsa->frameCurrent == count) {
        if (!(wsa->flags & WSA_FLAG_NO_FIRST_FRAME) && wsa->firstFrameLength != 0) {
            WSA_ApplyDelta(wsa, target, std::span<const uint8_t>(wsa->work, wsa->firstFrameLength), direct);
        }
        wsa->frameCurrent = 0;
    }

    int c = wsa->frameCurrent, t = frame;
    bool loop = !(wsa->flags & WSA_FLAG_NO_LOOP);
    // The way across the loop is taken only if it is strictly shorter. With 10 frames, going from
    // 8 to 1 takes 7 steps back or 10 - 8 + 1 = 3 forward, so it goes forward; without a loop
    // delta it takes the 7 steps back.
    bool forward = t > c ? !(loop && c + count - t < t - c) : (loop && count - c + t < c - t);
    while (c != t) {
        if (forward) {
            WSA_DecodeFrame(wsa, target, static_cast<uint16_t>(c + 1));
            if (++c == count) c = 0;
        } else {
            // Stepping back from frame c undoes delta c, the one that led to it. Frame 0 is left
            // through the loop delta, number `count`, the same one that the forward branch uses
            // after the last frame.
            WSA_DecodeFrame(wsa, target, static_cast<uint16_t>(c == 0 ? count : c));
            c = c == 0 ? count - 1 : c - 1;
        }
    }
    wsa->frameCurrent = frame;

    // The copy is made even when no step was needed, so a private frame can be shown again at
    // another place.
    if (!direct) WSA_CopyToScreen(wsa, pixels, x, y);
    GFX_MarkDirty(screen, x, y, x + wsa->width, y + wsa->height);
    return 1;
}

uint16_t WSA_CountFrames(const WSAObject *wsa)
{
    return wsa == nullptr ? 0 : wsa->frameCount;
}

void WSA_Close(WSAObject *wsa)
{
    if (wsa == nullptr || !(wsa->flags & WSA_FLAG_ALLOCATED)) return;
    free(wsa);   // an allocated block has no padding: the object is its start
}
