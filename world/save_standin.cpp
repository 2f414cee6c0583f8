// Stand-in until saved games exist: a save writes only the form head and the
// "NAME" chunk the savegame window lists (no world), and loading reads
// nothing and reports that nothing was loaded.
#include "world/save.h"

#include "frame/file.h"
#include "frame/log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

static bool Save_WriteBE32(uint32_t value, FILE *stream)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return std::fwrite(bytes, 1, 4, stream) == 4;
}

bool Save_GameFile(const char *filename, const char *description)
{
    FILE *stream = File_OpenStream(FILE_DIR_PERSONAL, filename, "wb");
    if (stream == nullptr) {
        Log_Error("Failed to open file '%s' for writing.\n", filename);
        return false;
    }
    size_t length = std::strlen(description) + 1;
    if (length > 255) length = 255;
    const uint32_t padded = static_cast<uint32_t>(length + (length & 1));
    bool ok = std::fwrite("FORM", 1, 4, stream) == 4 && Save_WriteBE32(4 + 8 + padded, stream) &&
              std::fwrite("SCENNAME", 1, 8, stream) == 8 && Save_WriteBE32(static_cast<uint32_t>(length), stream) &&
              std::fwrite(description, 1, length - 1, stream) == length - 1 && std::fputc(0, stream) != EOF;
    if (ok && (length & 1) != 0) ok = std::fputc(0, stream) != EOF;
    if (std::fclose(stream) != 0) ok = false;
    if (!ok) Log_Error("Error while writing savegame.\n");
    return ok;
}

bool Load_GameFile(const char *filename)
{
    Log_Error("Error while loading savegame '%s'.\n", filename);
    return false;
}
