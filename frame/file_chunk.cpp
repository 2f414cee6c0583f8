/*
 * Finds and reads tagged chunks of a "FORM" file, with the handle's file position as the only
 * state kept between calls. Opening checks the first four bytes and leaves the handle at offset 8.
 * Both lookups share one routine that tries the header at the current position and otherwise walks
 * the chunks from offset 12, so chunks may be requested in any order.
 */
#include "frame/file_chunk.h"

#include "frame/bytereader.h"
#include "frame/file.h"

#include <cstring>

uint8_t File_OpenChunkFile(uint8_t dir, const char *name)
{
    uint8_t handle = File_Open(dir, name, FILE_MODE_READ);
    if (handle == FILE_HANDLE_NONE) return FILE_HANDLE_NONE;

    char magic[4];
    if (File_Read(handle, magic, 4) != 4 || memcmp(magic, "FORM", 4) != 0) {
        File_Close(handle);
        return FILE_HANDLE_NONE;
    }
    File_Seek(handle, 8, 0);
    return handle;
}

void File_CloseChunkFile(uint8_t handle)
{
    File_Close(handle);
}

// Reads a chunk header; one word of 0 where a tag should stand is skipped.
static bool File_ReadChunkHeader(uint8_t handle, uint8_t (&tag)[4], uint32_t *length)
{
    static const uint8_t zero[4] = {};
    uint8_t bytes[4];
    if (File_Read(handle, tag, 4) != 4) return false;
    if (memcmp(tag, zero, 4) == 0 && File_Read(handle, tag, 4) != 4) return false;
    if (File_Read(handle, bytes, 4) != 4) return false;
    *length = Read_BE32(bytes);
    return true;
}

static uint64_t File_PaddedLength(uint32_t length)
{
    return static_cast<uint64_t>(length) + (length & 1);
}

// Leaves the file at the chunk's data. Offsets are absolute and 64-bit, so a
// hostile length can neither seek backwards nor wrap: a chunk reaching past
// the file's end ends the walk.
static bool File_SeekChunkData(uint8_t handle, const char *tag, uint32_t *length)
{
    uint8_t found[4];
    if (File_ReadChunkHeader(handle, found, length) && memcmp(found, tag, 4) == 0) return true;

    if (File_Seek(handle, 12, 0) != 12) return false;
    uint64_t size = File_GetSize(handle);
    while (File_ReadChunkHeader(handle, found, length)) {
        if (memcmp(found, tag, 4) == 0) return true;
        // Seeking by 0 from the current position only reports it, here the start of the data: data
        // at 20 with length 5 gives 20 + 6 = 26.
        uint64_t next = File_Seek(handle, 0, 1) + File_PaddedLength(*length);
        if (next > size || File_Seek(handle, static_cast<uint32_t>(next), 0) != next) return false;
    }
    return false;
}

uint32_t File_FindChunk(uint8_t handle, const char *tag)
{
    uint32_t length = 0;
    if (!File_SeekChunkData(handle, tag, &length)) return 0;
    // Steps back over the length and tag just read, 4 bytes each, so a following File_ReadChunk
    // for this tag matches at once.
    File_Seek(handle, File_Seek(handle, 0, 1) - 8, 0);
    return length;
}

uint32_t File_ReadChunk(uint8_t handle, const char *tag, void *buffer, uint32_t length)
{
    uint32_t chunkLength = 0;
    if (!File_SeekChunkData(handle, tag, &chunkLength)) return 0;

    // Worked out before the read, because a buffer smaller than the chunk leaves the position
    // inside its data.
    uint64_t next = File_Seek(handle, 0, 1) + File_PaddedLength(chunkLength);
    uint32_t count = File_Read(handle, buffer, chunkLength < length ? chunkLength : length);
    if (next <= UINT32_MAX) File_Seek(handle, static_cast<uint32_t>(next), 0);
    return count;
}
