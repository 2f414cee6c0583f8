// Chunked "FORM" files read through file handles: after "FORM", a big-endian
// length and the form type, tagged chunks (four-byte tag, big-endian data
// length, data, a pad byte when the length is odd). Tags are the four bytes
// in file order, e.g. "MAP ".
#pragma once

#include <cstdint>

// Opens with File_Open in mode 1 and checks "FORM": the handle stands at the
// form type (offset 8); 255 when the file is not a chunked file.
uint8_t File_OpenChunkFile(uint8_t dir, const char *name);
void File_CloseChunkFile(uint8_t handle);
// The chunk's data length with the file at its tag; 0 when absent (a chunk
// of length 0 looks absent).
uint32_t File_FindChunk(uint8_t handle, const char *tag);
// Reads min(length, buffer length) bytes of the chunk and leaves the file at
// the next chunk; returns the bytes read, 0 when absent (buffer unchanged).
uint32_t File_ReadChunk(uint8_t handle, const char *tag, void *buffer, uint32_t length);
