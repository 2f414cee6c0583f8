// Stand-in for reading and writing the settings and options files until
// they are built: no settings file is ever read back, a new one is written
// unscrambled, and the options stay the built-in ones.
#include "frame/settings.h"

#include "frame/file.h"

#include <cstdio>

bool Settings_Load(const char *filename, Settings *settings)
{
    (void)filename;
    (void)settings;
    return false;
}

bool Settings_Save(const char *filename, const Settings *settings)
{
    FILE *file = File_OpenStream(FILE_DIR_PERSONAL, filename, "wb");
    if (file == nullptr) return false;
    uint8_t bytes[SETTINGS_FILE_SIZE] = {};
    for (int i = 0; i < 8; i++) bytes[i] = settings->unused[i];
    bytes[8] = settings->language;
    bool ok = std::fwrite(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
    return std::fclose(file) == 0 && ok;
}

bool Settings_LoadOptions() { return false; }
