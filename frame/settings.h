// The player's choices kept between runs in the personal directory: the
// settings file (language, scrambled with a check byte) and the options file
// (the five game options of the game-controls window). Start-up reads both;
// the game-controls window writes the options when it closes.
#pragma once

#include <cstdint>

// Languages of the string files and of the language-dependent pictures.
enum Language : uint8_t {
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_FRENCH = 1,
    LANGUAGE_GERMAN = 2,
    LANGUAGE_ITALIAN = 3,
    LANGUAGE_SPANISH = 4,
    LANGUAGE_COUNT = 5
};

// The 10-byte settings record; in the file bytes 0-7 and the check byte are
// scrambled, the language byte is plain.
struct Settings {
    uint8_t unused[8];     // bytes 0-5 default 1, bytes 6-7 default 0; nothing reads them
    uint8_t language;      // `Language`, 0 .. LANGUAGE_COUNT - 1
    uint8_t check;         // file only: low byte of the sum of bytes 0-7, scrambled
};

constexpr unsigned SETTINGS_FILE_SIZE = 10;

// The scrambling of the settings file. Byte i of 0..7 is stored as
// ((plain + SETTINGS_SCRAMBLE_OFFSET - i) & 0xFF) ^ SETTINGS_SCRAMBLE_KEY, and
// the check byte as (sum of the plain bytes 0..7 & 0xFF) ^ SETTINGS_SCRAMBLE_KEY.
// Fixed for good: another choice makes every existing file fail its check,
// which resets the language to the configured one.
constexpr uint8_t SETTINGS_SCRAMBLE_KEY = 0xA7;
constexpr uint8_t SETTINGS_SCRAMBLE_OFFSET = 0x35;

struct GameOptions {
    uint16_t musicOn;      // 0/1
    uint16_t soundsOn;     // 0/1
    uint16_t gameSpeed;    // 0..4
    uint16_t hintsOn;      // 0/1, the one-time hints
    uint16_t autoScroll;   // 0/1, screen-edge scrolling in every selection mode
};

constexpr GameOptions GAME_OPTIONS_INITIAL = {1, 1, 2, 1, 0};
constexpr uint16_t GAME_SPEED_MAX = 4;

extern Settings g_settings;
extern GameOptions g_gameOptions;

// Reads a settings file of the personal directory into the record; false when
// it is missing, shorter than 10 bytes, fails its check or names no language.
bool Settings_Load(const char *filename, Settings *settings);
// Writes a scrambled copy of the record; true when all 10 bytes were written.
bool Settings_Save(const char *filename, const Settings *settings);
bool Settings_SetDefaults(Settings *settings);

// "OPTIONS.CFG": false (options unchanged) when the file is missing.
bool Settings_LoadOptions();
// Writes "OPTIONS.CFG"; with the music option off the music stops.
void Settings_SaveOptions();
