// The hall-of-fame table and its file. The file is outside input: the
// scrambling is obfuscation and no integrity check, so every field that is
// used as a size or an index is checked as it is decoded.
#include "gui/halloffame.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/log.h"
#include "frame/timer.h"
#include "gui/editbox.h"
#include "gui/palette.h"
#include "gui/window.h"

#include <cstdio>
#include <cstring>

namespace {

struct RankTitle {
    uint16_t stringId;
    uint16_t threshold;
};

constexpr RankTitle s_rankTitles[HALLOFFAME_RANK_COUNT] = {
    {271, 25},  {272, 50},  {273, 100}, {274, 150}, {275, 200},  {276, 300},
    {277, 400}, {278, 500}, {279, 700}, {280, 1000}, {281, 1400}, {282, 1800},
};

constexpr const char *s_tempFileName = "SAVEFAME.TMP";
constexpr uint16_t s_nameWindow = 19;
constexpr uint16_t s_nameMinColumns = 6;   // five characters and the caret

uint8_t *s_pulseComponent = nullptr;
uint32_t s_pulseNextTime = 0;
int16_t s_pulseDirection = 1;

}  // namespace

void HallOfFame_Scramble(std::span<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = static_cast<uint8_t>((bytes[i] + i) ^ HALLOFFAME_SCRAMBLE_KEY);
    }
}

void HallOfFame_Unscramble(std::span<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = static_cast<uint8_t>((bytes[i] ^ HALLOFFAME_SCRAMBLE_KEY) - i);
    }
}

uint16_t HallOfFame_RankIndex(uint16_t score) {
    // Scores of 1400 and more take the last row, below its own threshold.
    for (uint16_t i = 0; i < HALLOFFAME_RANK_COUNT - 1; i++) {
        if (s_rankTitles[i].threshold > score) return i;
    }
    return HALLOFFAME_RANK_COUNT - 1;
}

uint16_t HallOfFame_RankStringId(uint16_t rankIndex) {
    if (rankIndex >= HALLOFFAME_RANK_COUNT) rankIndex = HALLOFFAME_RANK_COUNT - 1;
    return s_rankTitles[rankIndex].stringId;
}

static void PutLE16(uint8_t *p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

static uint16_t GetLE16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void HallOfFame_Encode(const HallOfFameTable &table, std::span<uint8_t, HALLOFFAME_FILE_SIZE> out) {
    std::memset(out.data(), 0, out.size());
    for (int i = 0; i < HALLOFFAME_ENTRIES; i++) {
        const HallOfFameEntry &e = table.entries[i];
        uint8_t *p = out.data() + i * HALLOFFAME_ENTRY_SIZE;
        std::memcpy(p, e.name, HALLOFFAME_NAME_SIZE);
        p[HALLOFFAME_NAME_SIZE - 1] = 0;
        PutLE16(p + 6, e.score);
        PutLE16(p + 8, e.rankIndex);
        PutLE16(p + 10, e.campaignStep);
        p[12] = e.houseId;
    }
}

void HallOfFame_Decode(std::span<const uint8_t> bytes, HallOfFameTable *table) {
    uint8_t raw[HALLOFFAME_FILE_SIZE] = {};
    std::memcpy(raw, bytes.data(), bytes.size() < sizeof(raw) ? bytes.size() : sizeof(raw));
    for (int i = 0; i < HALLOFFAME_ENTRIES; i++) {
        HallOfFameEntry &e = table->entries[i];
        const uint8_t *p = raw + i * HALLOFFAME_ENTRY_SIZE;
        std::memcpy(e.name, p, HALLOFFAME_NAME_SIZE);
        e.name[HALLOFFAME_NAME_SIZE - 1] = '\0';
        e.score = GetLE16(p + 6);
        e.rankIndex = GetLE16(p + 8);
        if (e.rankIndex >= HALLOFFAME_RANK_COUNT) e.rankIndex = HallOfFame_RankIndex(e.score);
        e.campaignStep = GetLE16(p + 10);
        e.houseId = p[12];
    }
}

int HallOfFame_Count(const HallOfFameTable &table) {
    int n = 0;
    while (n < HALLOFFAME_ENTRIES && table.entries[n].score != 0) n++;
    return n;
}

int HallOfFame_Insert(HallOfFameTable *table, uint16_t score, uint8_t houseId, uint16_t campaignStep) {
    if (score == 0) return -1;
    int pos = 0;
    while (pos < HALLOFFAME_ENTRIES && table->entries[pos].score >= score) pos++;
    if (pos == HALLOFFAME_ENTRIES) return -1;
    for (int i = HALLOFFAME_ENTRIES - 1; i > pos; i--) table->entries[i] = table->entries[i - 1];
    HallOfFameEntry &e = table->entries[pos];
    e = HallOfFameEntry{};
    e.score = score;
    e.rankIndex = HallOfFame_RankIndex(score);
    e.campaignStep = campaignStep;
    e.houseId = houseId;
    return pos;
}

bool HallOfFame_Load(HallOfFameTable *table) {
    *table = HallOfFameTable{};
    if (!File_Exists(FILE_DIR_PERSONAL, HALLOFFAME_FILE_NAME)) return false;
    uint8_t raw[HALLOFFAME_FILE_SIZE] = {};
    uint8_t h = File_Open(FILE_DIR_PERSONAL, HALLOFFAME_FILE_NAME, FILE_MODE_READ);
    if (h == FILE_HANDLE_NONE) return false;
    uint32_t got = File_Read(h, raw, sizeof(raw));
    File_Close(h);
    if (got < sizeof(raw)) Log_Warning("%s: %u of %u bytes, the rest reads as empty\n", HALLOFFAME_FILE_NAME,
                                       static_cast<unsigned>(got), static_cast<unsigned>(sizeof(raw)));
    // Only the bytes read are restored; the zeroed rest decodes as empty entries.
    HallOfFame_Unscramble(std::span<uint8_t>(raw, got));
    HallOfFame_Decode(std::span<const uint8_t>(raw, got), table);
    return true;
}

bool HallOfFame_Save(const HallOfFameTable &table) {
    uint8_t raw[HALLOFFAME_FILE_SIZE];
    HallOfFame_Encode(table, raw);
    HallOfFame_Scramble(raw);
    uint8_t h = File_Open(FILE_DIR_PERSONAL, s_tempFileName, FILE_MODE_WRITE);
    if (h == FILE_HANDLE_NONE) return false;
    uint32_t written = File_Write(h, raw, sizeof(raw));
    File_Close(h);
    char from[FILE_PATH_SIZE];
    char to[FILE_PATH_SIZE];
    if (written != sizeof(raw) || !File_MakePath(from, FILE_DIR_PERSONAL, s_tempFileName, FILE_CASE_UPPER) ||
        !File_MakePath(to, FILE_DIR_PERSONAL, HALLOFFAME_FILE_NAME, FILE_CASE_UPPER) ||
        std::rename(from, to) != 0) {
        Log_Error("%s: the table could not be written\n", HALLOFFAME_FILE_NAME);
        File_Delete(s_tempFileName);
        return false;
    }
    return true;
}

void HallOfFame_PulseStep() {
    s_pulseNextTime = g_timerGUI + 2;
    if (s_pulseComponent == nullptr) return;
    uint8_t v = *s_pulseComponent;
    if (v > 62) s_pulseDirection = -1;
    if (v <= 35) s_pulseDirection = 1;
    *s_pulseComponent = static_cast<uint8_t>(v + s_pulseDirection);
    GFX_SetPalette(g_palette1);
}

uint16_t HallOfFame_NameEntryTick() {
    if (g_timerGUI >= s_pulseNextTime) HallOfFame_PulseStep();
    return 0;
}

void HallOfFame_EnterName(HallOfFameEntry *entry, int position, int16_t widthLeft) {
    Window saved = g_windows[s_nameWindow];
    Window &w = g_windows[s_nameWindow];
    // The width left comes from data texts and may be tiny or negative; the
    // box must always take a whole name, or the entry could never end.
    int16_t columns = static_cast<int16_t>(widthLeft / 8);
    w.x = 4;
    w.y = static_cast<uint16_t>(11 * (position + 1) + 79);
    w.width = static_cast<uint16_t>(columns < s_nameMinColumns ? s_nameMinColumns : columns);
    w.height = 11;
    w.fgColour = 6;
    w.bgColour = 116;
    entry->name[0] = '\0';
    while (entry->name[0] == '\0') {
        uint16_t previous = Window_SelectAndClear(s_nameWindow);
        EditBox_Run(entry->name, HALLOFFAME_NAME_SIZE - 1, s_nameWindow, nullptr, HallOfFame_NameEntryTick, 0);
        Window_Select(previous);
        entry->name[HALLOFFAME_NAME_SIZE - 1] = '\0';
        size_t n = std::strlen(entry->name);
        while (n > 0 && static_cast<uint8_t>(entry->name[n - 1]) <= 32) entry->name[--n] = '\0';
    }
    g_windows[s_nameWindow] = saved;
}

void HallOfFame_Present(uint16_t score) {
    bool viewOnly = score == HALLOFFAME_VIEW_ONLY;
    if (viewOnly && !File_Exists(FILE_DIR_PERSONAL, HALLOFFAME_FILE_NAME)) return;
    HallOfFameTable table;
    if (!HallOfFame_Load(&table)) {
        // A score needs a table file; one that cannot be created ends the screen.
        if (!HallOfFame_Save(table)) return;
    }
    if (viewOnly) return;
    int position = HallOfFame_Insert(&table, score, static_cast<uint8_t>(g_playerHouseId), g_campaignId);
    if (position < 0) return;
    HallOfFame_EnterName(&table.entries[position], position, 0);
    HallOfFame_Save(table);
}
