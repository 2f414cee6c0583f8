// Stand-in for the file layer until it is built: data files and personal
// files are both looked up in the working directory, with no archives.
#include "frame/file.h"

#include "frame/log.h"
#include "frame/sys.h"

#include <cstdio>
#include <sys/stat.h>

bool File_Init() { return true; }
void File_Uninit() {}

bool File_Exists(uint8_t dir, const char *name, uint32_t *size)
{
    (void)dir;
    struct stat st;
    if (name == nullptr || stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size != nullptr) *size = static_cast<uint32_t>(st.st_size);
    return true;
}

uint32_t File_ReadBlockFile(uint8_t dir, const char *name, void *buffer, uint32_t length)
{
    FILE *file = name != nullptr ? std::fopen(name, "rb") : nullptr;
    if (file == nullptr) {
        if (dir != FILE_DIR_PERSONAL) {
            Log_Error("Unable to open file '%s'.\n", name != nullptr ? name : "");
            Sys_Exit(1);
        }
        return 0;
    }
    uint32_t count = buffer != nullptr ? static_cast<uint32_t>(std::fread(buffer, 1, length, file)) : 0;
    std::fclose(file);
    return count;
}

void File_Create(const char *name)
{
    FILE *file = std::fopen(name, "wb");
    if (file != nullptr) std::fclose(file);
}
