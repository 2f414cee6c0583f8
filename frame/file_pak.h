// The index of the data directory, built once by File_Init: every loose file
// and every member of every "*.pak" archive found there. A loose file hides a
// member of the same name; among members, the one indexed last wins.
//
// PAK layout (little-endian u32, no header): alternating member offset and
// NUL-terminated name (1..255 characters), ended by an offset of 0; each
// member's data runs from its offset to the next offset (or the file's end).
#pragma once

#include "frame/file.h"

#include <cstdint>

typedef bool (*FileScanCallback)(const char *name, const char *path, uint32_t size);

// Calls back for each regular file of the directory (path ends in '/'),
// links followed, in name order with case folded. False when the directory
// cannot be opened or a callback returns false.
bool File_ScanDirectory(const char *path, FileScanCallback callback);
// The scan callback of File_Init: indexes the file, and its members when it
// is an archive. False stops the scan.
bool File_AddDataFile(const char *name, const char *path, uint32_t size);
bool File_ProcessPak(const char *path, uint32_t size, const FileInfo *pak);
// Case-insensitive lookup; *pak receives the owning archive (nullptr for a
// loose file).
const FileInfo *File_FindInfo(const char *name, const FileInfo **pak = nullptr);
void File_FreeIndex();
