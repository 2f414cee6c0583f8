// Every file the program reads or writes: the game's data files (loose in
// the data directory or members of its PAK archives, see file_pak.h) and the
// program's own files in the personal directory. Open files live in a table
// of eight slots addressed by one-byte handles. All numbers read or written
// for callers are little-endian.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>

// Directory classes: the `dir` argument of every operation naming a file.
constexpr uint8_t FILE_DIR_DATA = 1;       // 2 is treated exactly like 1
constexpr uint8_t FILE_DIR_DATA2 = 2;
constexpr uint8_t FILE_DIR_PERSONAL = 3;   // created names upper case; found in either case

// Open modes. The data directory is read-only: only mode 1 opens there.
constexpr uint8_t FILE_MODE_READ = 1;
constexpr uint8_t FILE_MODE_WRITE = 2;        // create or truncate
constexpr uint8_t FILE_MODE_READ_WRITE = 3;   // create or truncate, then read and write

constexpr uint8_t FILE_HANDLE_NONE = 255;
constexpr int FILE_MAX_OPEN = 8;
constexpr int FILE_PATH_SIZE = PATH_MAX;      // path buffers, terminator included: the system's own bound

// Case modes of File_MakePath, applied to the file name part only.
constexpr uint8_t FILE_CASE_KEEP = 0;
constexpr uint8_t FILE_CASE_UPPER = 1;
constexpr uint8_t FILE_CASE_LOWER = 2;

// One file of the data directory or one archive member. Read-only for callers.
struct FileInfo {
    const char *name;      // as spelled on disk, or in the archive's index
    uint32_t size;
    uint32_t reserved;     // always 0
    uint32_t pakOffset;    // a member's first byte inside its archive; 0 for loose files
    uint32_t flags;        // FILEINFO_FLAG_PAK_MEMBER
};
constexpr uint32_t FILEINFO_FLAG_PAK_MEMBER = 1u << 1;

// Sets up the personal directory (creating it, mode 0700) and the data
// directory from the configuration, and indexes the data directory. False,
// with the error printed, when either cannot be used. May be called again
// after File_Uninit.
bool File_Init();
void File_Uninit();

// Handle operations: a handle above 7 (or a free slot) does nothing and gives 0.
bool File_Exists(uint8_t dir, const char *name, uint32_t *size = nullptr);
// 255 on failure; a data file that cannot be opened ends the process with
// status 1, a personal file only prints a warning.
uint8_t File_Open(uint8_t dir, const char *name, uint8_t mode);
// False when written bytes could not be brought to the file (a full disk
// shows at the flush that closing does), with "Write error" and the cause.
bool File_Close(uint8_t handle);
// The name the slot was opened with; nullptr for a free slot.
const char *File_GetName(uint8_t handle);
uint32_t File_Read(uint8_t handle, void *buffer, uint32_t length);   // clamped to the file's end
uint16_t File_ReadLE16(uint8_t handle);                              // missing bytes read as 0
uint32_t File_ReadLE32(uint8_t handle);
uint32_t File_Write(uint8_t handle, const void *buffer, uint32_t length);   // length, or 0 on failure
bool File_WriteLE16(uint8_t handle, uint16_t value);
// mode 0 from the start, 1 by a signed amount from the current position,
// 2 back from the end, 3 or more closes the slot (0). Returns the new
// position; a seek the stream refuses leaves the position as it was.
uint32_t File_Seek(uint8_t handle, uint32_t position, uint8_t mode);
uint32_t File_GetSize(uint8_t handle);

// Whole-file and name operations.
uint32_t File_ReadBlockFile(uint8_t dir, const char *name, void *buffer, uint32_t length);
// A data file of 256 colours into palette (768 bytes). A shorter file fills
// what it holds and is said once, naming the file; the bytes read.
uint32_t File_ReadPalette(const char *name, uint8_t *palette);
// A data file in a new malloc'ed buffer with a 0 byte after the bytes read;
// *size (when given) receives the count of bytes read. The caller frees it.
uint8_t *File_ReadWholeFile(const char *name, uint32_t *size = nullptr);
// A data file in a new buffer of its size rounded down to even; nullptr when
// fewer bytes could be read. The caller frees it.
uint8_t *File_ReadWholeFileLE16(const char *name, uint32_t *size = nullptr);
// Reads at most `length` bytes of a data file; returns the count read.
uint32_t File_ReadFile(const char *name, void *buffer, uint32_t length);
// A personal file written whole or not at all: the bytes go to a temporary
// file ("<NAME>.TMP") that replaces the file only when every byte reached it;
// otherwise the old file stays, the temporary file is removed and the cause
// is printed. File_Init clears temporary files a killed run left behind.
bool File_WritePersonal(const char *name, const void *bytes, uint32_t length);
// The same for a file written piece by piece through the handle (read and
// write): File_Close puts it in place when every write succeeded.
uint8_t File_OpenReplacing(const char *name);
// True when anything stands under the personal name in either case, also a
// file that cannot be read (File_Exists says false for that one).
bool File_PersonalNameTaken(const char *name);
void File_Delete(const char *name);   // personal directory
void File_Create(const char *name);   // personal directory: created or truncated to 0 bytes

// Plain buffered streams, for the settings file and saved games. nullptr on
// failure; write modes are refused in the data directory.
FILE *File_OpenStream(uint8_t dir, const char *name, const char *mode);
bool File_StreamReadLE16(uint16_t *value, FILE *stream);
bool File_StreamReadLE32(uint32_t *value, FILE *stream);
bool File_StreamWriteLE16(uint16_t value, FILE *stream);
bool File_StreamWriteLE32(uint32_t value, FILE *stream);

// Joins the directory of `dir` and `name` into buffer (FILE_PATH_SIZE bytes).
// False, with the "output truncated" warning, when the path does not fit.
bool File_MakePath(char *buffer, uint8_t dir, const char *name, uint8_t caseMode);
// File_Open without its failure policy: 255 quietly.
uint8_t File_OpenSlot(uint8_t dir, const char *name, uint8_t mode);
