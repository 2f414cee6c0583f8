/*
 * Builds and searches the in-memory index of data files and archive members. File_ScanDirectory
 * hands sorted names to a callback; File_AddDataFile, used as that callback, links a record for
 * the file and, for a .pak, has File_ProcessPak link one for each member. New records go to the
 * head of two shared lists, so File_FindInfo, walking from the head, meets the latest duplicate
 * first. The FileInfo pointers it returns stay valid until File_FreeIndex.
 */
#include "frame/file_pak.h"

#include "frame/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

// Entries are one allocation each, the name stored right after the record.
struct DataFileEntry {
    DataFileEntry *next;
    FileInfo info;
};

struct PakFileEntry {
    PakFileEntry *next;
    // Points at the info inside the archive's own DataFileEntry, so that entry must live as long
    // as this one.
    const FileInfo *pak;
    FileInfo info;
};

static DataFileEntry *s_dataFileList = nullptr;
static PakFileEntry *s_pakFileList = nullptr;

template <typename Entry>
static Entry *File_NewEntry(const char *name)
{
    size_t length = strlen(name);
    size_t bytes = sizeof(Entry) + length + 1;
    Entry *entry = static_cast<Entry *>(malloc(bytes));
    if (entry == nullptr) {
        Log_Error("cannot allocate %u bytes of memory\n", static_cast<unsigned>(bytes));
        return nullptr;
    }
    // The name lies in the same block, so one free releases both. The caller still has to set
    // next, which malloc leaves undefined.
    char *copy = reinterpret_cast<char *>(entry + 1);
    memcpy(copy, name, length + 1);
    entry->info = FileInfo{copy, 0, 0, 0, 0};
    return entry;
}

// Listing order differs between file systems; sorted names make the winner
// among duplicates the same everywhere: the later name wins.
static bool File_NameBefore(const std::string &a, const std::string &b)
{
    // Names equal but for case fall back to byte order: A.DAT sorts before a.dat and is indexed
    // first, so a lookup finds a.dat.
    int folded = strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
}

bool File_ScanDirectory(const char *path, FileScanCallback callback)
{
    DIR *dir = opendir(path);
    if (dir == nullptr) return false;
    std::vector<std::string> names;
    for (struct dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), File_NameBefore);

    for (const std::string &name : names) {
        char full[FILE_PATH_SIZE];
        int n = snprintf(full, sizeof(full), "%s%s", path, name.c_str());
        if (n < 0 || n >= FILE_PATH_SIZE) {
            Log_Warning("output truncated : %s (%s)\n", full, name.c_str());
            continue;
        }
        // Links are followed; only regular files are data files (a FIFO
        // named "*.pak" would block start-up). Sizes are 32-bit.
        struct stat st;
        if (stat(full, &st) != 0) {
            Log_Warning("lstat(%s) failed\n", full);
            continue;
        }
        if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(UINT32_MAX)) continue;
        // Both strings last only for the call, so a callback must copy what it keeps.
        if (!callback(name.c_str(), full, static_cast<uint32_t>(st.st_size))) return false;
    }
    return true;
}

bool File_AddDataFile(const char *name, const char *path, uint32_t size)
{
    DataFileEntry *entry = File_NewEntry<DataFileEntry>(name);
    if (entry == nullptr) return false;
    entry->info.size = size;
    entry->next = s_dataFileList;
    s_dataFileList = entry;

    const char *extension = strrchr(name, '.');
    // The archive's own record is already linked, and its address serves as the owner of the
    // members. Only the last extension counts: x.pak.bak is not taken for an archive.
    if (extension != nullptr && strcasecmp(extension, ".pak") == 0 && !File_ProcessPak(path, size, &entry->info)) {
        Log_Warning("Failed to process PAK file %s\n", path);
        return false;
    }
    return true;
}

static bool File_ReadIndexWord(FILE *f, uint32_t *value)
{
    // Built byte by byte, so host byte order does not matter: 2C 01 00 00 gives 300. The top byte
    // is made unsigned before its shift, which could otherwise reach an int's sign bit.
    uint8_t bytes[4];
    if (fread(bytes, 1, 4, f) != 4) return false;
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

static bool File_ReadIndexName(FILE *f, char (&name)[256])
{
    for (size_t i = 0; i < sizeof(name); i++) {
        int c = fgetc(f);
        if (c == EOF) return false;
        name[i] = static_cast<char>(c);
        if (c == 0) return true;
    }
    return false;
}

// Offsets that decrease or pass the file's end would give members of about
// 4 GiB; such an archive is malformed, like one with a truncated index.
static bool File_IndexMembers(FILE *f, uint32_t fileSize, const FileInfo *pak)
{
    uint32_t offset;
    if (!File_ReadIndexWord(f, &offset)) return false;
    // An index that starts with 0 is a valid archive without members.
    if (offset == 0) return true;

    while (true) {
        char name[256];
        uint32_t next;
        if (offset > fileSize || !File_ReadIndexName(f, name) || !File_ReadIndexWord(f, &next)) return false;
        if (next != 0 && (next < offset || next > fileSize)) return false;

        PakFileEntry *entry = File_NewEntry<PakFileEntry>(name);
        if (entry == nullptr) return false;
        entry->pak = pak;
        // With offsets 30, 50 and 0 in an 80-byte file, the first member gets 50 - 30 = 20 bytes
        // and the last 80 - 50 = 30.
        entry->info.size = (next != 0 ? next : fileSize) - offset;
        entry->info.pakOffset = offset;
        entry->info.flags = FILEINFO_FLAG_PAK_MEMBER;
        entry->next = s_pakFileList;
        s_pakFileList = entry;

        if (next == 0) return true;
        offset = next;
    }
}

bool File_ProcessPak(const char *path, uint32_t size, const FileInfo *pak)
{
    FILE *f = fopen(path, "rb");
    if (f == nullptr) {
        Log_Error("failed to open %s", path);
        return false;
    }
    bool ok = File_IndexMembers(f, size, pak);
    fclose(f);
    return ok;
}

const FileInfo *File_FindInfo(const char *name, const FileInfo **pak)
{
    // Cleared first, so a loose file or a failed lookup leaves no stale owner.
    if (pak != nullptr) *pak = nullptr;
    for (DataFileEntry *entry = s_dataFileList; entry != nullptr; entry = entry->next) {
        if (strcasecmp(entry->info.name, name) == 0) return &entry->info;
    }
    for (PakFileEntry *entry = s_pakFileList; entry != nullptr; entry = entry->next) {
        if (strcasecmp(entry->info.name, name) != 0) continue;
        if (pak != nullptr) *pak = entry->pak;
        return &entry->info;
    }
    return nullptr;
}

void File_FreeIndex()
{
    while (s_dataFileList != nullptr) {
        // Read before the free, since the link is inside the block. Both heads end as nullptr,
        // ready for a new scan.
        DataFileEntry *next = s_dataFileList->next;
        free(s_dataFileList);
        s_dataFileList = next;
    }
    while (s_pakFileList != nullptr) {
        PakFileEntry *next = s_pakFileList->next;
        free(s_pakFileList);
        s_pakFileList = next;
    }
}
