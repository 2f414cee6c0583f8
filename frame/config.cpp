/*
 * Finds the first configuration file that opens, holds its whole text in one heap buffer, and
 * answers each key by searching that text again. Config_Load comes first and Config_Free last; the
 * lookups share the buffer through s_configText, which is null outside that span. The typed
 * getters at the end build on the string and integer lookups and turn values into ones the program
 * can use.
 */
#include "frame/config.h"

#include "frame/ini.h"
#include "frame/log.h"
#include "frame/settings.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

static const char *const s_section = "tarmisol";
// Owned here: malloc'd by Config_Load, released by Config_Free, and null while no text is loaded.
static char *s_configText = nullptr;

static FILE *Config_OpenFile()
{
    const char *home = getenv("HOME");
    if (home != nullptr) {
        char path[PATH_MAX];
        int n = snprintf(path, sizeof(path), "%s/.config/tarmisol/tarmisol.ini", home);
        // A cut path names another file: that candidate is skipped.
        if (n >= 0 && n < static_cast<int>(sizeof(path))) {
            FILE *f = fopen(path, "rb");
            if (f != nullptr) return f;
        } else {
            Log_Warning("HOME is too long for a path to its tarmisol.ini; that file is not looked for.\n");
        }
    }
    FILE *f = fopen("tarmisol.ini", "rb");
    if (f != nullptr) return f;
    return fopen("data/tarmisol.ini", "rb");
}

bool Config_Load()
{
    // Dropping the old text first avoids a leak on a second load, and a load that fails leaves no
    // stale values behind.
    Config_Free();

    FILE *f = Config_OpenFile();
    if (f == nullptr) {
        Log_Warning("tarmisol.ini file not found.\n");
        return false;
    }

    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    // A directory opens here too and reports a size no text has.
    if (size < 0 || size >= INT32_MAX || fseek(f, 0, SEEK_SET) != 0) {
        Log_Error("Cannot get tarmisol.ini file size.\n");
        fclose(f);
        return false;
    }

    // One byte more than the file, for the terminator that makes it a C string.
    char *text = static_cast<char *>(malloc(static_cast<size_t>(size) + 1));
    if (text == nullptr) {
        Log_Error("Cannot allocate %ld bytes\n", size + 1);
        fclose(f);
        return false;
    }
    if (fread(text, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
        Log_Error("Failed to read tarmisol.ini\n");
        free(text);
        fclose(f);
        return false;
    }
    fclose(f);
    text[size] = '\0';
    // Published only once it is complete; the failure paths above free their own buffer.
    s_configText = text;
    return true;
}

void Config_Free()
{
    free(s_configText);
    // Lookups after this see no text, and a second call frees null, which does nothing.
    s_configText = nullptr;
}

bool Config_GetString(const char *key, const char *defaultValue, char *dest, uint16_t destSize)
{
    if (Ini_GetString(s_section, key, defaultValue, dest, destSize, s_configText) == nullptr) return false;
    if (dest != nullptr && destSize != 0) {
        size_t blanks = strspn(dest, " \t");
        // Source and destination overlap, hence memmove. For "  hqx", blanks is 2 and four bytes
        // move, the terminator included.
        if (blanks != 0) memmove(dest, dest + blanks, strlen(dest + blanks) + 1);
    }
    return true;
}

int32_t Config_GetInteger(const char *key, int32_t defaultValue)
{
    return Ini_GetInteger(s_section, key, defaultValue, s_configText);
}

bool Config_ReadLanguage(Settings *settings)
{
    // The index is the stored language number, so the order matters: "german" gives 2.
    static const char *const names[] = {"english", "french", "german", "italian", "spanish"};

    char value[16];
    if (settings == nullptr || !Config_GetString("language", nullptr, value, sizeof(value))) return false;
    for (uint8_t i = 0; i < 5; i++) {
        if (strcasecmp(value, names[i]) == 0) settings->language = i;
    }
    return true;
}

ScaleFilter Config_GetScaleFilter()
{
    // Same order as the ScaleFilter values, because the index is cast to one.
    static const char *const names[] = {"nearest", "scale2x", "hqx"};

    char value[64];
    if (!Config_GetString("scalefilter", nullptr, value, sizeof(value))) return SCALEFILTER_NEAREST;
    for (uint8_t i = 0; i < 3; i++) {
        if (strcasecmp(value, names[i]) == 0) return static_cast<ScaleFilter>(i);
    }
    Log_Error("unrecognized scalefilter value '%s'\n", value);
    return SCALEFILTER_NEAREST;
}

// The display period is 1000000 / framerate microseconds: 0 would divide by
// zero and very large rates give a period of 0.
int32_t Config_GetFramerate()
{
    int32_t rate = Config_GetInteger("framerate", 60);
    // These bounds keep the period between 1000000 and 1000 microseconds.
    if (rate >= 1 && rate <= 1000) return rate;
    Log_Error("unrecognized framerate value '%d'\n", rate);
    return 60;
}

uint8_t Config_GetLogMode()
{
    // The cast comes before the range test: 258 becomes 2 and is accepted, -1 becomes 255 and
    // gives 0.
    uint8_t mode = static_cast<uint8_t>(Config_GetInteger("debug_log_game", 0));
    return mode <= 2 ? mode : 0;
}
