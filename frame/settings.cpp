/*
 * Converts the settings record and the game options to and from their small files. The settings
 * file is accepted or refused as a whole: Settings_Load decodes it and tests the check byte and
 * the language. The options file is read value by value instead, so a short or partly bad file
 * still yields a full set of options. Settings_LoadOptions and Settings_SaveOptions depend on the
 * same order of the five values.
 */
#include "frame/settings.h"

#include "audio/sound.h"
#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/log.h"

#include <cstdio>
#include <cstring>

Settings g_settings;
GameOptions g_gameOptions = GAME_OPTIONS_INITIAL;

static uint8_t Settings_Sum(const uint8_t *plain)
{
    unsigned sum = 0;
    for (int i = 0; i < 8; i++) sum += plain[i];
    return static_cast<uint8_t>(sum);
}

// The file's 10 bytes from the record.
static void Settings_Encode(const Settings *settings, uint8_t *file)
{
    for (int i = 0; i < 8; i++) {
        // The offset shrinks with the position, so equal bytes are stored differently. For byte 2
        // holding 1: 1 + 0x35 - 2 = 0x34, and 0x34 ^ 0xA7 = 0x93.
        file[i] = static_cast<uint8_t>((settings->unused[i] + SETTINGS_SCRAMBLE_OFFSET - i) ^ SETTINGS_SCRAMBLE_KEY);
    }
    file[8] = settings->language;
    // The sum is taken afresh from the plain bytes, so the record's own check field plays no part
    // in saving.
    file[9] = Settings_Sum(settings->unused) ^ SETTINGS_SCRAMBLE_KEY;
}

// The record from the file's 10 bytes; false when the check byte or the
// language is wrong.
static bool Settings_Decode(const uint8_t *file, Settings *settings)
{
    for (int i = 0; i < 8; i++) {
        // Undoes the steps in reverse order, modulo 256: 0x93 at byte 2 gives 0x34, less 0x33 is
        // 1.
        settings->unused[i] = static_cast<uint8_t>((file[i] ^ SETTINGS_SCRAMBLE_KEY) - (SETTINGS_SCRAMBLE_OFFSET - i));
    }
    settings->language = file[8];
    settings->check = file[9];
    // The sum does not cover the language byte, which has only its range test. The fields are
    // already filled here, so a false result leaves the refused values in the record.
    return (settings->check ^ SETTINGS_SCRAMBLE_KEY) == Settings_Sum(settings->unused) &&
           settings->language < LANGUAGE_COUNT;
}

bool Settings_SetDefaults(Settings *settings)
{
    if (settings == nullptr) return false;
    memset(settings, 0, sizeof(*settings));
    // Bytes 0 to 5 become 1, so the plain sum is 6 and a saved default record has the check byte 6
    // ^ 0xA7 = 0xA1.
    memset(settings->unused, 1, 6);
    settings->language = LANGUAGE_ENGLISH;
    return true;
}

bool Settings_Load(const char *filename, Settings *settings)
{
    if (settings == nullptr) return false;
    FILE *stream = File_OpenStream(FILE_DIR_PERSONAL, filename, "rb");
    if (stream == nullptr) return false;
    uint8_t file[SETTINGS_FILE_SIZE];
    const size_t count = fread(file, 1, sizeof(file), stream);
    fclose(stream);
    // A short file returns before decoding and leaves the record untouched.
    if (count < sizeof(file)) return false;
    return Settings_Decode(file, settings);
}

bool Settings_Save(const char *filename, const Settings *settings)
{
    if (settings == nullptr) return false;
    uint8_t file[SETTINGS_FILE_SIZE];
    Settings_Encode(settings, file);
    return File_WritePersonal(filename, file, sizeof(file));
}

static constexpr const char *s_optionsFileName = "OPTIONS.CFG";

// The value of an option from the file, or its initial value when the file
// lacks it or holds one out of range.
static uint16_t Settings_OptionValue(std::span<const uint8_t> file, int index, uint16_t initial, uint16_t maximum)
{
    // Both bytes of the value must be present. In a file of 7 bytes, indexes 0 to 2 are read and 3
    // and 4 take their initial values.
    if (file.size() < 2u * index + 2) return initial;
    const uint16_t value = Read_LE16(file.data() + 2 * index);
    return value <= maximum ? value : initial;
}

bool Settings_LoadOptions()
{
    const uint8_t handle = File_Open(FILE_DIR_PERSONAL, s_optionsFileName, FILE_MODE_READ);
    if (handle == FILE_HANDLE_NONE) return false;
    uint8_t bytes[10];
    const uint32_t count = File_Read(handle, bytes, sizeof(bytes));
    File_Close(handle);

    // The span covers only the bytes that were read, so even an empty file counts as loaded and
    // sets all five options to their initial values.
    const std::span<const uint8_t> file(bytes, count);
    const GameOptions &initial = GAME_OPTIONS_INITIAL;
    g_gameOptions.musicOn = Settings_OptionValue(file, 0, initial.musicOn, 1);
    g_gameOptions.soundsOn = Settings_OptionValue(file, 1, initial.soundsOn, 1);
    g_gameOptions.gameSpeed = Settings_OptionValue(file, 2, initial.gameSpeed, GAME_SPEED_MAX);
    g_gameOptions.hintsOn = Settings_OptionValue(file, 3, initial.hintsOn, 1);
    g_gameOptions.autoScroll = Settings_OptionValue(file, 4, initial.autoScroll, 1);
    return true;
}

void Settings_SaveOptions()
{
    // The order is the file's layout and must match the indexes used in Settings_LoadOptions.
    const uint16_t values[] = {g_gameOptions.musicOn, g_gameOptions.soundsOn, g_gameOptions.gameSpeed,
                               g_gameOptions.hintsOn, g_gameOptions.autoScroll};
    uint8_t bytes[sizeof(values)];
    for (size_t i = 0; i < 5; i++) Write_LE16(bytes + 2 * i, values[i]);
    if (!File_WritePersonal(s_optionsFileName, bytes, sizeof(bytes))) {
        Log_Warning("The options could not be written to %s.\n", s_optionsFileName);
    }

    // Done even when the write failed, since the option in memory applies either way.
    if (g_gameOptions.musicOn == 0) Music_PlayById(0);
}
