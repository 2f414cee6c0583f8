// The program's own configuration file "tarmisol.ini", section [tarmisol]:
// loaded once at start-up, before the file layer, and kept in memory until
// shutdown so that later start-up steps can read their own keys.
#pragma once

#include <cstdint>

struct Settings;

// Searches $HOME/.config/tarmisol/, the working directory, then data/.
// False (and every key at its default) when no file could be loaded.
bool Config_Load();
void Config_Free();

// True exactly when the key exists; the value has its leading blanks and
// tabs removed. Without a loaded text dest receives the default and the
// result is false.
bool Config_GetString(const char *key, const char *defaultValue, char *dest, uint16_t destSize);
int32_t Config_GetInteger(const char *key, int32_t defaultValue);

// Sets the settings record's language from the `language` key (english,
// french, german, italian, spanish; another value leaves it unchanged).
// True when a text is loaded and the key exists, whatever its value.
bool Config_ReadLanguage(Settings *settings);

// The keys whose values need checking before use, with their messages.
enum ScaleFilter : uint8_t { SCALEFILTER_NEAREST = 0, SCALEFILTER_SCALE2X = 1, SCALEFILTER_HQX = 2 };
ScaleFilter Config_GetScaleFilter();   // unknown names print an error and give nearest
int32_t Config_GetFramerate();         // 1..1000; other values print an error and give 60
uint8_t Config_GetLogMode();           // debug_log_game's low byte: 0, 1 or 2; other values give 0
