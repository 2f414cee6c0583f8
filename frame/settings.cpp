#include "frame/settings.h"

#include "frame/log.h"

#include <cstring>

Settings g_settings;
GameOptions g_gameOptions = GAME_OPTIONS_INITIAL;

bool Settings_SetDefaults(Settings *settings)
{
    if (settings == nullptr) return false;
    memset(settings, 0, sizeof(*settings));
    memset(settings->unused, 1, 6);
    settings->language = LANGUAGE_ENGLISH;
    return true;
}
