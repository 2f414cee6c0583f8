// Stand-in for the settings and options files until they are built: no
// settings file is ever read back, a new one is written plain, and the
// options stay the built-in ones.
#include "frame/settings.h"

#include <cstdio>

Settings g_settings;
GameOptions g_gameOptions = GAME_OPTIONS_INITIAL;

bool Settings_Load(const char *filename, Settings *settings)
{
    (void)filename;
    (void)settings;
    return false;
}

bool Settings_Save(const char *filename, const Settings *settings)
{
    FILE *file = std::fopen(filename, "wb");
    if (file == nullptr) return false;
    uint8_t bytes[SETTINGS_FILE_SIZE] = {};
    for (int i = 0; i < 8; i++) bytes[i] = settings->reserved[i];
    bytes[8] = settings->language;
    bool ok = std::fwrite(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
    return std::fclose(file) == 0 && ok;
}

bool Settings_SetDefaults(Settings *settings)
{
    for (int i = 0; i < 8; i++) settings->reserved[i] = i < 6 ? 1 : 0;
    settings->language = LANGUAGE_ENGLISH;
    settings->check = 0;
    return true;
}

bool Settings_LoadOptions() { return false; }
