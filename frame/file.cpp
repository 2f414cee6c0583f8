#include "frame/file.h"

#include "frame/config.h"
#include "frame/file_pak.h"
#include "frame/log.h"
#include "frame/sys.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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
    bool written;         // a close must bring the written bytes to the file
    bool replaces;        // a temporary file that a good close renames over `name`
    bool broken;          // a write failed: the temporary file is never put in place
    char name[64];        // as opened, for the messages that name the file
    char tempPath[FILE_PATH_SIZE];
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

// The first free slot, 255 with the warning when all are in use.
static uint8_t File_FreeSlot()
{
    uint8_t handle = 0;
    while (handle < FILE_MAX_OPEN && s_openFiles[handle].stream != nullptr) handle++;
    if (handle < FILE_MAX_OPEN) return handle;
    Log_Warning("Limit of %d open files reached.\n", FILE_MAX_OPEN);
    return FILE_HANDLE_NONE;
}

uint8_t File_OpenSlot(uint8_t dir, const char *name, uint8_t mode)
{
    mode &= FILE_MODE_READ_WRITE;
    if (mode == 0 || name == nullptr) return FILE_HANDLE_NONE;

    uint8_t handle = File_FreeSlot();
    if (handle == FILE_HANDLE_NONE) return FILE_HANDLE_NONE;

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
    snprintf(slot.name, sizeof(slot.name), "%s", name);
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

// The second line of a failed write or read: which file, and why.
static void File_LogCause(const char *name, int error)
{
    Log_Error("File '%s': %s\n", name, error != 0 ? strerror(error) : "the end of the file came early");
}

// The temporary file of a personal file: its upper-case name with ".TMP".
static bool File_TempPath(char *path, const char *name)
{
    char tempName[FILE_PATH_SIZE];
    int n = snprintf(tempName, sizeof(tempName), "%s.TMP", name);
    return n > 0 && n < FILE_PATH_SIZE && File_MakePath(path, FILE_DIR_PERSONAL, tempName, FILE_CASE_UPPER);
}

static bool File_IsTempName(const char *name)
{
    // "X.EXT.TMP", all in upper case: the shape of File_TempPath's names.
    size_t length = strlen(name);
    if (length < 9 || strcmp(name + length - 4, ".TMP") != 0 || name[length - 8] != '.') return false;
    for (size_t i = 0; i < length; i++) {
        if (name[i] >= 'a' && name[i] <= 'z') return false;
    }
    return true;
}

// Temporary files of writes that never finished (the program was killed).
static void File_ClearTemporaries()
{
    DIR *dir = opendir(s_personalDir);
    if (dir == nullptr) return;
    for (struct dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        char path[FILE_PATH_SIZE];
        struct stat st;
        if (!File_IsTempName(entry->d_name) || !File_MakePath(path, FILE_DIR_PERSONAL, entry->d_name, FILE_CASE_KEEP)) continue;
        if (lstat(path, &st) == 0 && S_ISREG(st.st_mode)) unlink(path);
    }
    closedir(dir);
}

// The path a personal file stands under: as spelled on disk in either case,
// else its upper-case form.
static bool File_PersonalTarget(char *path, const char *name)
{
    if (!File_MakePath(path, FILE_DIR_PERSONAL, name, FILE_CASE_UPPER)) return false;
    struct stat st;
    if (lstat(path, &st) == 0) return true;
    char lower[FILE_PATH_SIZE];
    if (File_MakePath(lower, FILE_DIR_PERSONAL, name, FILE_CASE_LOWER) && lstat(lower, &st) == 0) {
        memcpy(path, lower, FILE_PATH_SIZE);
    }
    return true;
}

bool File_PersonalNameTaken(const char *name)
{
    char path[FILE_PATH_SIZE];
    struct stat st;
    if (name == nullptr || strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr) return false;
    return File_PersonalTarget(path, name) && lstat(path, &st) == 0;
}

// A finished temporary file takes the place of `name`; an unfinished one is
// removed and the old file stays.
static bool File_ReplaceWith(const char *tempPath, const char *name, bool finished)
{
    char target[FILE_PATH_SIZE];
    if (finished && File_PersonalTarget(target, name) && rename(tempPath, target) == 0) return true;
    if (finished) {
        int error = errno;
        Log_Error("Write error\n");
        File_LogCause(name, error);
    }
    unlink(tempPath);
    return false;
}

// False when bytes written to the slot did not reach the file: stdio holds
// them until the flush that closing does.
static bool File_CloseSlot(FileSlot *slot)
{
    errno = 0;
    // A file that replaces another is on the disk before it takes its place.
    bool synced = !slot->replaces || slot->broken || (fflush(slot->stream) == 0 && fsync(fileno(slot->stream)) == 0);
    int error = errno;
    bool closed = fclose(slot->stream) == 0 && synced;
    if (error == 0) error = errno;
    bool lost = slot->written && !closed;
    if (lost) {
        Log_Error("Write error\n");
        File_LogCause(slot->name, error);
    }
    if (slot->replaces) lost = !File_ReplaceWith(slot->tempPath, slot->name, !lost && !slot->broken) || lost;
    *slot = FileSlot{};
    return !lost;
}

bool File_Close(uint8_t handle)
{
    FileSlot *slot = File_GetSlot(handle);
    return slot == nullptr || File_CloseSlot(slot);
}

uint8_t File_OpenReplacing(const char *name)
{
    uint8_t handle = File_FreeSlot();
    if (handle == FILE_HANDLE_NONE) return FILE_HANDLE_NONE;
    FileSlot slot = {};
    if (name == nullptr || strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr ||
        !File_TempPath(slot.tempPath, name)) {
        Log_Error("Unable to open file '%s'.\n", name != nullptr ? name : "");
        return FILE_HANDLE_NONE;
    }
    // The very path renamed later, never a link planted there.
    int fd = open(slot.tempPath, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 && (slot.stream = fdopen(fd, "wb+")) == nullptr) close(fd);
    if (slot.stream == nullptr) {
        int error = errno;
        Log_Error("Unable to open file '%s'.\n", name);
        File_LogCause(name, error);
        return FILE_HANDLE_NONE;
    }
    slot.replaces = true;
    snprintf(slot.name, sizeof(slot.name), "%s", name);
    s_openFiles[handle] = slot;
    return handle;
}

bool File_WritePersonal(const char *name, const void *bytes, uint32_t length)
{
    uint8_t handle = File_OpenReplacing(name);
    if (handle == FILE_HANDLE_NONE) return false;
    // A failed write has closed the slot and removed the temporary file.
    if (length != 0 && File_Write(handle, bytes, length) != length) return false;
    return File_Close(handle);
}

const char *File_GetName(uint8_t handle)
{
    FileSlot *slot = File_GetSlot(handle);
    return slot != nullptr ? slot->name : nullptr;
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
    errno = 0;
    if (fread(buffer, 1, count, slot->stream) != count) {
        int error = ferror(slot->stream) ? errno : 0;
        Log_Error("Read error\n");
        File_LogCause(slot->name, error);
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
    slot->written = true;
    errno = 0;
    if (static_cast<uint64_t>(slot->position) + length > UINT32_MAX ||
        fwrite(buffer, 1, length, slot->stream) != length) {
        int error = errno != 0 ? errno : EFBIG;
        slot->written = false;
        slot->broken = true;
        Log_Error("Write error\n");
        File_LogCause(slot->name, error);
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

uint32_t File_ReadPalette(const char *name, uint8_t *palette)
{
    constexpr uint32_t PALETTE_BYTES = 768;
    const uint32_t read = File_ReadBlockFile(FILE_DIR_DATA, name, palette, PALETTE_BYTES);
    if (read == PALETTE_BYTES || palette == nullptr) return read;
    LogSource source(name);
    Log_Error("Palette of %u bytes holds fewer than 256 colours\n", static_cast<unsigned>(read));
    return read;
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

// A configured directory: false, with the message, when the value is longer
// than a path may be (it is never cut to name another directory).
static bool File_ConfiguredDir(const char *key, char *dir, bool *given)
{
    char value[FILE_PATH_SIZE + 1];
    *given = Config_GetString(key, nullptr, value, sizeof(value));
    if (!*given) return true;
    if (File_CopyText(dir, value)) return true;
    Log_Error("The %s value is longer than the %d characters a path may have.\n", key, FILE_PATH_SIZE - 1);
    return false;
}

static bool File_SetPersonalDir()
{
    bool given;
    if (!File_ConfiguredDir("savedir", s_personalDir, &given)) return false;
    if (given) return true;

    const char *home = getenv("HOME");
    if (home == nullptr) return File_CopyText(s_personalDir, ".");
    char path[FILE_PATH_SIZE];
    int n = snprintf(path, sizeof(path), "%s/.config/tarmisol", home);
    if (n < 0 || n >= FILE_PATH_SIZE) {
        Log_Error("HOME is too long for the personal directory: %s/.config/tarmisol would pass the %d characters a path may have.\n",
                  home, FILE_PATH_SIZE - 1);
        return false;
    }
    return File_CopyText(s_personalDir, path);
}

bool File_Init()
{
    File_Uninit();

    if (!File_SetPersonalDir()) return false;
    if (!File_MakePersonalDir(s_personalDir)) {
        Log_Error("Cannot open personal data directory %s. Do you have sufficient permissions?\n", s_personalDir);
        return false;
    }
    File_ClearTemporaries();

    strcpy(s_dataDir, "./data");
    bool given;
    if (!File_ConfiguredDir("datadir", s_dataDir, &given)) return false;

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
