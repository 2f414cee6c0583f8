// The hall of fame: the eight best campaign scores, kept scrambled in
// "SAVEFAME.DAT" in the personal directory, and the screen that shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct Widget;

constexpr int HALLOFFAME_ENTRIES = 8;
constexpr int HALLOFFAME_ENTRY_SIZE = 16;
constexpr int HALLOFFAME_FILE_SIZE = HALLOFFAME_ENTRIES * HALLOFFAME_ENTRY_SIZE;
constexpr int HALLOFFAME_NAME_SIZE = 6;            // five characters and the terminator
constexpr int HALLOFFAME_RANK_COUNT = 12;
constexpr uint16_t HALLOFFAME_VIEW_ONLY = 0xFFFF;  // the score that only shows the table
constexpr uint8_t HALLOFFAME_SCRAMBLE_KEY = 0x5A;
constexpr const char *HALLOFFAME_FILE_NAME = "SAVEFAME.DAT";

struct HallOfFameEntry {
    char name[HALLOFFAME_NAME_SIZE];
    uint16_t score;
    uint16_t rankIndex;      // row of the rank titles, 0 .. 11
    uint16_t campaignStep;
    uint8_t houseId;
};

struct HallOfFameTable {
    HallOfFameEntry entries[HALLOFFAME_ENTRIES];
};

// Byte i is offset by i, then combined with the key; unscrambling reverses it.
void HallOfFame_Scramble(std::span<uint8_t> bytes);
void HallOfFame_Unscramble(std::span<uint8_t> bytes);

// The row of the rank titles for a score: the first whose threshold is above
// it, the last for 1400 and more.
uint16_t HallOfFame_RankIndex(uint16_t score);
uint16_t HallOfFame_RankStringId(uint16_t rankIndex);

// The plain 128-byte layout, field by field. Decoding trusts nothing: bytes
// missing from a short buffer read as 0, every name is terminated and a rank
// index out of range is recomputed from the score.
void HallOfFame_Encode(const HallOfFameTable &table, std::span<uint8_t, HALLOFFAME_FILE_SIZE> out);
void HallOfFame_Decode(std::span<const uint8_t> bytes, HallOfFameTable *table);

// The number of entries shown: those before the first with score 0.
int HallOfFame_Count(const HallOfFameTable &table);

// Makes room for a new score below every entry it does not beat; fills the
// freed entry with an empty name and returns its position (0-based), or -1
// when the score is 0 or does not reach the table.
int HallOfFame_Insert(HallOfFameTable *table, uint16_t score, uint8_t houseId, uint16_t campaignStep);

// The line of an entry, bounded to size: "name, house title", in French
// "name, title house". A house out of range has no name.
void HallOfFame_EntryText(const HallOfFameEntry &entry, char *out, size_t size);
// The play time through string 22 (hours, minutes); under an hour without
// its empty hours part.
void HallOfFame_FormatPlayTime(char *out, size_t size, uint32_t minutes);

// Reads the file into the table (zeroed first); false when it does not exist,
// and also, with *unreadable set and the error printed, when it is there but
// cannot be opened or read.
bool HallOfFame_Load(HallOfFameTable *table, bool *unreadable = nullptr);
// Writes the table scrambled through a temporary name and a rename, so a
// failure never leaves a half-written file; false on failure.
bool HallOfFame_Save(const HallOfFameTable &table);

// One pulse step of palette colour 255, and the name entry's tick procedure
// that does one when due.
void HallOfFame_PulseStep();
uint16_t HallOfFame_NameEntryTick();
// Waits that many ticks (g_timerTimeout), pulsing when due.
void HallOfFame_WaitPulsing(uint32_t ticks);
// g_palette1 is about to be freed: the pulse lets go of its colour, so that
// a later step does nothing until a backdrop sets the colour up again.
void HallOfFame_ReleasePalette();

// The screen's backdrop on screen 1, shared with the mission statistics:
// "FAME.CPS", the house panels, the score and play time (none for the view-only
// score), the table's background or the statistics rows', and colour 255
// set up to pulse in the player's house colour.
void HallOfFame_PaintBackdrop(uint16_t score, bool table);
// The rank title of the score on screen 1, dissolved onto the display when asked.
void HallOfFame_ShowTitleForScore(uint16_t score, bool dissolve);
// Draws the entries before the first score 0 on screen 1, and copies them to
// the display when asked. Returns the pixel width the table leaves for the
// name of the entry with an empty name (0 when there is none); it may be negative.
int16_t HallOfFame_DrawTable(const HallOfFameTable *table, bool show);
// Asks for the name of the entry at `position` (0-based) in window 19 until
// one not blank is typed; trailing blanks are dropped. `widthLeft` is the
// pixel width the table leaves for it.
void HallOfFame_EnterName(HallOfFameEntry *entry, int position, int16_t widthLeft);

// The buttons of the screen; their data is the table shown.
bool HallOfFame_EraseTableClick(Widget *w);
bool HallOfFame_CloseClick(Widget *w);

// The screen: with a score that reaches the table the winner types a name
// and the table is saved; then the table with its erase and close buttons.
// The view-only score returns at once when there is no file.
void HallOfFame_Present(uint16_t score);
