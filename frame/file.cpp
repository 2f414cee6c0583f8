#include "frame/file.h"

#include "frame/config.h"
#include "frame/file_pak.h"
#include "frame/log.h"
#include "frame/sys.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Every slot owns its stream, archive members included, so that members
// read at the same time never disturb each other.
struct FileSlot {
    FILE *stream;
    uint32_t size;
    uint32_t start;       // the file's first byte in the stream
    uint32_t position;    // relative to start
    const FileInfo *pak;  // the archive of a member
    bool lastWrite;       // stdio needs a seek between a write and a read
};

static FileSlot s_openFiles[FILE_MAX_OPEN];
static char s_dataDir[FILE_PATH_SIZE] = "./data";
static char s_personalDir[FILE_PATH_SIZE] = ".";

static FileSlot *File_GetSlot(uint8_t handle)
{
    if (handle >= FILE_MAX_OPEN || s_openFiles[handle].stream == nullptr) return nullptr;
    return &s_openFiles[handle];
}

static bool File_IsDataDir(uint8_t dir)
{
    return dir == FILE_DIR_DATA || dir == FILE_DIR_DATA2;
}

static bool File_CopyText(char *dest, const char *text)
{
    size_t length = strlen(text);
    if (length >= FILE_PATH_SIZE) return false;
    memcpy(dest, text, length + 1);
    return true;
}

bool File_MakePath(char *buffer, uint8_t dir, const char *name, uint8_t caseMode)
{
    const char *directory = dir == FILE_DIR_PERSONAL ? s_personalDir : s_dataDir;
    if (name == nullptr || (dir != FILE_DIR_PERSONAL && !File_IsDataDir(dir))) return false;

    // A cut path names another file: warn and fail rather than use it.
    int n = snprintf(buffer, FILE_PATH_SIZE, "%s/%s", directory, name);
    if (n < 0 || n >= FILE_PATH_SIZE) {
        Log_Warning("output truncated : %s (%s)\n", buffer, name);
        return false;
    }

    char *fileName = buffer;
    for (char *p = buffer; *p != '\0'; p++) {
        if (*p == '/' || *p == '\\') fileName = p + 1;
    }
    for (char *p = fileName; *p != '\0'; p++) {
        if (caseMode == FILE_CASE_UPPER && *p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        if (caseMode == FILE_CASE_LOWER && *p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
    return true;
}

// A stream on anything but a regular file (a directory opens for reading
// here) is of no use to any caller.
static FILE *File_OpenRegular(const char *path, const char *mode)
{
    FILE *f = fopen(path, mode);
    if (f == nullptr) return nullptr;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(f);
        return nullptr;
    }
    return f;
}

static FILE *File_OpenIndexed(const FileInfo *info)
{
    char path[FILE_PATH_SIZE];
    if (!File_MakePath(path, FILE_DIR_DATA, info->name, FILE_CASE_KEEP)) return nullptr;
    return File_OpenRegular(path, "rb");
}

FILE *File_OpenStream(uint8_t dir, const char *name, const char *mode)
{
    if (name == nullptr || mode == nullptr) return nullptr;

    if (dir == FILE_DIR_PERSONAL) {
        // Names are the program's own; one naming another directory is refused.
        if (strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr) return nullptr;
        char path[FILE_PATH_SIZE];
        if (!File_MakePath(path, dir, name, FILE_CASE_UPPER)) return nullptr;
        FILE *f = File_OpenRegular(path, mode);
        if (f != nullptr || !File_MakePath(path, dir, name, FILE_CASE_LOWER)) return f;
        return File_OpenRegular(path, mode);
    }

    // The data directory is read-only, and only indexed loose files name a
    // path there: a name from a data file never becomes a path of its own.
    if (!File_IsDataDir(dir) || strpbrk(mode, "wa+") != nullptr) return nullptr;
    const FileInfo *pak = nullptr;
    const FileInfo *info = File_FindInfo(name, &pak);
    if (info == nullptr || pak != nullptr) return nullptr;
    return File_OpenIndexed(info);
}

static bool File_MeasureSize(FILE *f, uint32_t *size)
{
    if (fseeko(f, 0, SEEK_END) != 0) return false;
    off_t end = ftello(f);
    if (end < 0 || end > static_cast<off_t>(UINT32_MAX) || fseeko(f, 0, SEEK_SET) != 0) return false;
    *size = static_cast<uint32_t>(end);
    return true;
}

uint8_t File_OpenSlot(uint8_t dir, const char *name, uint8_t mode)
{
    mode &= FILE_MODE_READ_WRITE;
    if (mode == 0 || name == nullptr) return FILE_HANDLE_NONE;

    uint8_t handle = 0;
    while (handle < FILE_MAX_OPEN && s_openFiles[handle].stream != nullptr) handle++;
    if (handle == FILE_MAX_OPEN) {
        Log_Warning("Limit of %d open files reached.\n", FILE_MAX_OPEN);
        return FILE_HANDLE_NONE;
    }

    FileSlot slot = {};
    if (File_IsDataDir(dir)) {
        if (mode != FILE_MODE_READ) return FILE_HANDLE_NONE;
        const FileInfo *pak = nullptr;
        const FileInfo *info = File_FindInfo(name, &pak);
        if (info == nullptr) return FILE_HANDLE_NONE;
        if (pak != nullptr) {
            slot.stream = File_OpenIndexed(pak);
            if (slot.stream == nullptr) return FILE_HANDLE_NONE;
            if (fseeko(slot.stream, info->pakOffset, SEEK_SET) != 0) {
                fclose(slot.stream);
                return FILE_HANDLE_NONE;
            }
            slot.start = info->pakOffset;
            slot.size = info->size;
            slot.pak = pak;
        } else {
            slot.stream = File_OpenIndexed(info);
            if (slot.stream == nullptr) return FILE_HANDLE_NONE;
        }
    } else if (dir == FILE_DIR_PERSONAL) {
        static const char *const modes[] = {nullptr, "rb", "wb", "wb+"};
        slot.stream = File_OpenStream(dir, name, modes[mode]);
        if (slot.stream == nullptr) return FILE_HANDLE_NONE;
    } else {
        return FILE_HANDLE_NONE;
    }

    if (slot.pak == nullptr && !File_MeasureSize(slot.stream, &slot.size)) {
        fclose(slot.stream);
        return FILE_HANDLE_NONE;
    }
    s_openFiles[handle] = slot;
    return handle;
}

uint8_t File_Open(uint8_t dir, const char *name, uint8_t mode)
{
    uint8_t handle = File_OpenSlot(dir, name, mode);
    if (handle != FILE_HANDLE_NONE) return handle;

    if (dir == FILE_DIR_PERSONAL) {
        Log_Warning("Unable to open file '%s'.\n", name != nullptr ? name : "");
        return FILE_HANDLE_NONE;
    }
    Log_Error("Unable to open file '%s'.\n", name != nullptr ? name : "");
    Sys_Exit(1);
}

static void File_CloseSlot(FileSlot *slot)
{
    fclose(slot->stream);
    *slot = FileSlot{};
}

void File_Close(uint8_t handle)
{
    FileSlot *slot = File_GetSlot(handle);
    if (slot != nullptr) File_CloseSlot(slot);
}

static void File_SetDirection(FileSlot *slot, bool write)
{
    if (slot->lastWrite != write) fseeko(slot->stream, 0, SEEK_CUR);
    slot->lastWrite = write;
}

uint32_t File_Read(uint8_t handle, void *buffer, uint32_t length)
{
    FileSlot *slot = File_GetSlot(handle);
    if (slot == nullptr || length == 0 || slot->position >= slot->size) return 0;

    uint32_t count = slot->size - slot->position;
    if (count > length) count = length;
    File_SetDirection(slot, false);
    if (fread(buffer, 1, count, slot->stream) != count) {
        Log_Error("Read error\n");
        File_CloseSlot(slot);
        return 0;
    }
    slot->position += count;
    return count;
}

// Bytes past the end of the file read as 0.
uint16_t File_ReadLE16(uint8_t handle)
{
    uint8_t bytes[2] = {};
    File_Read(handle, bytes, sizeof(bytes));
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t File_ReadLE32(uint8_t handle)
{
    uint8_t bytes[4] = {};
    File_Read(handle, bytes, sizeof(bytes));
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint32_t File_Write(uint8_t handle, const void *buffer, uint32_t length)
{
    FileSlot *slot = File_GetSlot(handle);
    if (slot == nullptr) return 0;

    File_SetDirection(slot, true);
    if (static_cast<uint64_t>(slot->position) + length > UINT32_MAX ||
        fwrite(buffer, 1, length, slot->stream) != length) {
        Log_Error("Write error\n");
        File_CloseSlot(slot);
        return 0;
    }
    slot->position += length;
    if (slot->position > slot->size) slot->size = slot->position;
    return length;
}

bool File_WriteLE16(uint8_t handle, uint16_t value)
{
    uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return File_Write(handle, bytes, sizeof(bytes)) == sizeof(bytes);
}

uint32_t File_Seek(uint8_t handle, uint32_t position, uint8_t mode)
{
    FileSlot *slot = File_GetSlot(handle);
    if (slot == nullptr) return 0;

    int64_t target;
    if (mode == 0) target = position;
    else if (mode == 1) target = static_cast<int64_t>(slot->position) + static_cast<int32_t>(position);
    else if (mode == 2) target = static_cast<int64_t>(slot->size) - position;
    else {
        File_CloseSlot(slot);
        return 0;
    }

    // Never before the file's first byte (for a member: never into the one
    // before it); a refused seek leaves the position where it was.
    if (target < 0 || target > UINT32_MAX) return slot->position;
    if (fseeko(slot->stream, static_cast<off_t>(slot->start + target), SEEK_SET) != 0) return slot->position;
    slot->position = static_cast<uint32_t>(target);
    return slot->position;
}

uint32_t File_GetSize(uint8_t handle)
{
    FileSlot *slot = File_GetSlot(handle);
    return slot != nullptr ? slot->size : 0;
}

bool File_Exists(uint8_t dir, const char *name, uint32_t *size)
{
    if (File_IsDataDir(dir)) {
        const FileInfo *info = name != nullptr ? File_FindInfo(name) : nullptr;
        if (info == nullptr) return false;
        if (size != nullptr) *size = info->size;
        return true;
    }
    if (dir != FILE_DIR_PERSONAL) return false;

    uint8_t handle = File_OpenSlot(dir, name, FILE_MODE_READ);
    if (handle == FILE_HANDLE_NONE) return false;
    if (size != nullptr) *size = File_GetSize(handle);
    File_Close(handle);
    return true;
}

uint32_t File_ReadBlockFile(uint8_t dir, const char *name, void *buffer, uint32_t length)
{
    uint8_t handle = File_Open(dir, name, FILE_MODE_READ);
    if (handle == FILE_HANDLE_NONE) return 0;
    uint32_t count = File_Read(handle, buffer, length);
    File_Close(handle);
    return count;
}

uint32_t File_ReadFile(const char *name, void *buffer, uint32_t length)
{
    return File_ReadBlockFile(FILE_DIR_DATA, name, buffer, length);
}

// The callers do not test for a missing buffer: like a missing data file,
// memory that cannot be had ends the program.
static uint8_t *File_Allocate(size_t size)
{
    uint8_t *buffer = static_cast<uint8_t *>(malloc(size));
    if (buffer != nullptr) return buffer;
    Log_Error("Cannot allocate %zu bytes\n", size);
    Sys_Exit(1);
}

uint8_t *File_ReadWholeFile(const char *name, uint32_t *size)
{
    uint8_t handle = File_Open(FILE_DIR_DATA, name, FILE_MODE_READ);
    uint32_t fileSize = File_GetSize(handle);
    uint8_t *buffer = File_Allocate(static_cast<size_t>(fileSize) + 1);
    uint32_t count = File_Read(handle, buffer, fileSize);
    File_Close(handle);
    buffer[count] = 0;
    if (size != nullptr) *size = count;
    return buffer;
}

uint8_t *File_ReadWholeFileLE16(const char *name, uint32_t *size)
{
    uint8_t handle = File_Open(FILE_DIR_DATA, name, FILE_MODE_READ);
    uint32_t even = File_GetSize(handle) & ~1u;
    uint8_t *buffer = File_Allocate(even != 0 ? even : 1);
    uint32_t count = File_Read(handle, buffer, even);
    File_Close(handle);
    if (count != even) {
        free(buffer);
        return nullptr;
    }
    if (size != nullptr) *size = even;
    return buffer;
}

void File_Delete(const char *name)
{
    char path[FILE_PATH_SIZE];
    if (name == nullptr || strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr) return;
    if (File_MakePath(path, FILE_DIR_PERSONAL, name, FILE_CASE_LOWER) && unlink(path) == 0) return;
    if (File_MakePath(path, FILE_DIR_PERSONAL, name, FILE_CASE_UPPER)) unlink(path);
}

void File_Create(const char *name)
{
    FILE *f = File_OpenStream(FILE_DIR_PERSONAL, name, "wb");
    if (f != nullptr) fclose(f);
}

bool File_StreamReadLE16(uint16_t *value, FILE *stream)
{
    uint8_t bytes[2];
    if (value == nullptr || stream == nullptr || fread(bytes, 1, 2, stream) != 2) return false;
    *value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool File_StreamReadLE32(uint32_t *value, FILE *stream)
{
    uint8_t bytes[4];
    if (value == nullptr || stream == nullptr || fread(bytes, 1, 4, stream) != 4) return false;
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

static bool File_StreamWriteBytes(uint32_t value, int count, FILE *stream)
{
    if (stream == nullptr) return false;
    for (int i = 0; i < count; i++) {
        if (fputc(static_cast<int>((value >> (8 * i)) & 0xFF), stream) == EOF) return false;
    }
    return true;
}

bool File_StreamWriteLE16(uint16_t value, FILE *stream)
{
    return File_StreamWriteBytes(value, 2, stream);
}

bool File_StreamWriteLE32(uint32_t value, FILE *stream)
{
    return File_StreamWriteBytes(value, 4, stream);
}

static bool File_IsDirectory(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static bool File_MakeDirectoryPart(const char *path)
{
    struct stat st;
    if (stat(path, &st) == 0) return S_ISDIR(st.st_mode);
    return mkdir(path, 0700) == 0;
}

// Creates every missing component of the path (mode 0700); every existing
// one must be a directory.
static bool File_MakePersonalDir(char *path)
{
    if (File_IsDirectory(path)) return true;
    for (char *p = path + 1; *p != '\0'; p++) {
        if (*p != '/') continue;
        *p = '\0';
        bool ok = File_MakeDirectoryPart(path);
        *p = '/';
        if (!ok) return false;
    }
    return File_MakeDirectoryPart(path);
}

static bool File_SetPersonalDir()
{
    char value[FILE_PATH_SIZE];
    if (Config_GetString("savedir", nullptr, value, sizeof(value))) return File_CopyText(s_personalDir, value);

    const char *home = getenv("HOME");
    if (home == nullptr) return File_CopyText(s_personalDir, ".");
    int n = snprintf(s_personalDir, sizeof(s_personalDir), "%s/.config/tarmisol", home);
    return n >= 0 && n < FILE_PATH_SIZE;
}

bool File_Init()
{
    File_Uninit();

    bool personalOk = File_SetPersonalDir();
    if (!personalOk || !File_MakePersonalDir(s_personalDir)) {
        Log_Error("Cannot open personal data directory %s. Do you have sufficient permissions?\n", s_personalDir);
        return false;
    }

    char value[FILE_PATH_SIZE];
    strcpy(s_dataDir, "./data");
    if (Config_GetString("datadir", nullptr, value, sizeof(value))) File_CopyText(s_dataDir, value);

    char path[FILE_PATH_SIZE];
    if (!File_MakePath(path, FILE_DIR_DATA, "", FILE_CASE_KEEP) || !File_ScanDirectory(path, File_AddDataFile)) {
        Log_Error("Cannot initialise files. Does %s directory exist ?\n", path);
        return false;
    }
    return true;
}

void File_Uninit()
{
    for (FileSlot &slot : s_openFiles) {
        if (slot.stream != nullptr) File_CloseSlot(&slot);
    }
    File_FreeIndex();
}
