// Scenario files: an INI text per house and mission that fills a freshly
// reset world. Every number, name and index in it is outside input: a line
// that names something unknown or out of range is skipped.
#include "world/scenario.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/ini.h"
#include "frame/log.h"
#include "frame/timer.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Scenario_ReadIni zeroes this before parsing. Scenario_ReadText does not clear it, so another
// caller must reset it first.
Scenario g_scenario;
// Value of g_timerGame once all sections have been applied; a scenario without a human house
// leaves the old value in place.
uint32_t g_scenarioStartTick;

// The text being parsed, borrowed from the caller. It is set for the duration of
// Scenario_ReadText, and the two section walkers below return at once while it is null.
static const char *s_scenarioText;

// Values are cut to 126 characters, as the lines of the original files are.
constexpr uint16_t kValueSize = 127;

// Text to integer like the runtime's conversion, saturated to the int32 range
// instead of leaving an overlong number undefined.
static int32_t Scenario_Number(const char *text)
{
    errno = 0;
    // Text without leading digits gives 0, and parsing stops at the first character that is not
    // part of the number, so "10+" reads as 10.
    long long v = strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The next ','-ended field of *cursor; nullptr when the value has no more.
// With `needComma` a field must be followed by ',' to count.
static char *Scenario_NextField(char **cursor, bool needComma)
{
    // A null cursor means the previous call took the last field. "a,b" yields "a", then "b", then
    // nullptr, while "a," yields "a" and then an empty field.
    if (*cursor == nullptr) return nullptr;
    char *start = *cursor;
    char *comma = strchr(start, ',');
    if (comma == nullptr) {
        *cursor = nullptr;
        // The cursor is already null here, so whether or not the unterminated field is accepted,
        // the next call reports the end.
        return needComma ? nullptr : start;
    }
    *comma = '\0';
    *cursor = comma + 1;
    return start;
}

// Splits the value into `count` fields; the last takes the rest when `restLast`.
static bool Scenario_SplitFields(char *value, char **fields, int count, bool restLast)
{
    // Works in place: commas in value become terminators and the fields point into it, so they
    // live no longer than the caller's buffer.
    char *cursor = value;
    for (int i = 0; i < count; i++) {
        // The remainder is handed over uncut, commas included. Without restLast, anything after
        // the last wanted field is ignored.
        if (restLast && i == count - 1) {
            if (cursor == nullptr) return false;
            fields[i] = cursor;
            return true;
        }
        fields[i] = Scenario_NextField(&cursor, false);
        if (fields[i] == nullptr) return false;
    }
    return true;
}

// Case-insensitive match against the house type table; the index found is the house id, and -1
// tells the line handlers to skip the line.
static int Scenario_HouseFromName(const char *name)
{
    for (int i = 0; i < HOUSE_MAX; i++) {
        if (strcasecmp(g_houseTypeInfo[i].name, name) == 0) return i;
    }
    return -1;
}

// Case-insensitive; null entries in the list are passed over, so a table may have gaps. Returns -1
// when nothing matches.
static int Scenario_IndexInList(const char *name, const char *const *list, int count)
{
    for (int i = 0; i < count; i++) {
        if (list[i] != nullptr && strcasecmp(list[i], name) == 0) return i;
    }
    return -1;
}

// Hit-point fractions in 1/256 beyond 0..256 are nonsense; clamping them keeps
// the product within the type's hit points.
static uint16_t Scenario_ScaledHitpoints(uint16_t full, int32_t fraction)
{
    // The fraction is signed and may be saturated, so it is bounded before the unsigned
    // multiplication. With 200 full hit points, 128 gives 200 * 128 / 256 = 100, and 256 or more
    // gives 200.
    if (fraction < 0) fraction = 0;
    if (fraction > 256) fraction = 256;
    return static_cast<uint16_t>(static_cast<uint32_t>(full) * static_cast<uint32_t>(fraction) / 256);
}

static void Scenario_CreateUnitLine(const char *key, char *value)
{
    (void)key;
    char *f[6];
    // Fields are house, type, hit points, position, orientation and action. The action takes the
    // rest of the value, so trailing text becomes part of the name and makes the lookup fail.
    if (!Scenario_SplitFields(value, f, 6, true)) return;
    int house = Scenario_HouseFromName(f[0]);
    int type = Unit_TypeFromName(f[1]);
    int32_t hitpoints = Scenario_Number(f[2]);
    int32_t position = Scenario_Number(f[3]);
    int32_t orientation = Scenario_Number(f[4]);
    int action = Unit_ActionFromName(f[5]);
    if (house < 0 || type < 0 || action < 0) return;
    // A position beyond the 64 by 64 map would put the unit outside every map array.
    if (position < 0 || position > 4095) return;

    Unit *u = Unit_PoolAllocate(0xFFFF, static_cast<uint8_t>(type), static_cast<uint8_t>(house));
    if (u == nullptr) return;
    PackedTile tile = static_cast<PackedTile>(position);
    // The orientation is cut to 8 bits, so 256 becomes 0 and -64 becomes 192.
    uint8_t dir = static_cast<uint8_t>(orientation);
    u->o.flags.byScenario = 1;
    u->o.position = Tile_PackedToCentre(tile);
    u->o.hitpoints = Scenario_ScaledHitpoints(g_unitTypeInfo[type].o.hitpoints, hitpoints);
    u->action = static_cast<uint8_t>(action);
    u->nextAction = 0xFF;
    u->orientation[0].currentDirection = static_cast<int8_t>(dir);

    // In campaigns above 2 a unit outside the playable area is given back to the pool; in earlier
    // ones it stays. The test must come before the action change and the sighting calls, so that a
    // dropped unit never goes through them.
    if (!Map_IsPlayableTile(tile) && g_campaignId > 2) {
        Unit_PoolFree(u);
        return;
    }
    if (!u->o.flags.isNotOnMap) Unit_ChangeAction(u, static_cast<uint8_t>(action));

    // The sighting mask starts empty and then gains the owning house, discarding whatever the
    // steps above may have recorded.
    u->o.seenByHouses = 0;
    Unit_MarkSeenByHouse(u, static_cast<uint8_t>(house));
    // Both orientation levels, 0 and 1, are turned to the same direction, so the unit starts with
    // the two aligned.
    Unit_TurnTo(u, dir, true, 0);
    Unit_TurnTo(u, dir, true, 1);
    Unit_SetSpeedPercent(u, 0);
}

// Two key forms: "GEN" carries the tile in the key and has house and type as its value; other keys
// carry a pool slot and have house, type, hit points and position.
static void Scenario_CreateStructureLine(const char *key, char *value)
{
    if (strncasecmp(key, "GEN", 3) == 0) {
        int32_t tile = Scenario_Number(key + 3);
        char *f[2];
        if (!Scenario_SplitFields(value, f, 2, false)) return;
        int house = Scenario_HouseFromName(f[0]);
        int type = Structure_TypeFromName(f[1]);
        if (house < 0 || type < 0 || tile < 0 || tile > 4095) return;
        Structure_New(0xFFFF, static_cast<uint8_t>(type), static_cast<uint8_t>(house), static_cast<PackedTile>(tile));
        return;
    }

    // "ID" and the slot number: a shorter key holds no number.
    if (strlen(key) < 3) return;
    // The first two characters are skipped without being checked, and the number is cut to 8 bits:
    // "ID005" gives slot 5, and 256 would wrap to 0.
    uint32_t slot = static_cast<uint32_t>(Scenario_Number(key + 2)) & 0xFF;
    if (slot >= STRUCTURE_POOL_SIZE - 3) return;    // the last slots are reserved for walls and slabs
    char *f[4];
    if (!Scenario_SplitFields(value, f, 4, false)) return;
    int house = Scenario_HouseFromName(f[0]);
    int type = Structure_TypeFromName(f[1]);
    // Without the enhanced rules the hit-point field is still required but its value is ignored,
    // and 256 gives the structure full hit points.
    int32_t hitpoints = g_enhancedRules ? Scenario_Number(f[2]) : 256;
    int32_t position = Scenario_Number(f[3]);
    if (house < 0 || type < 0 || position < 0 || position > 4095) return;
    PackedTile tile = static_cast<PackedTile>(position);
    // A tile that already holds a structure keeps it, and the later line is dropped.
    if (Structure_AtPackedTile(tile) != nullptr) return;

    Structure *s = Structure_New(static_cast<uint16_t>(slot), static_cast<uint8_t>(type), static_cast<uint8_t>(house), tile);
    if (s == nullptr) return;
    // These values are set after Structure_New so that they replace what creation left in the
    // record.
    s->o.hitpoints = Scenario_ScaledHitpoints(g_structureTypeInfo[type].o.hitpoints, hitpoints);
    s->o.flags.degrades = 0;
    s->state = 0;
}

static void Scenario_SetMapCell(const char *key, char *value)
{
    // "C" then three characters, x in the fifth and sixth, y from the seventh on.
    if (key[0] != 'C' || strlen(key) < 6) return;
    // The two x digits are copied out because y follows them directly; parsing from key + 4 would
    // read both as one number. "C00012007" gives x 12 and y 7, hence tile 7 * 64 + 12 = 460.
    char xText[3] = {key[4], key[5], '\0'};
    int32_t x = Scenario_Number(xText);
    int32_t y = Scenario_Number(key + 6);
    // Masking to 12 bits keeps the index inside the 4096 map cells whatever the key holds; a y of
    // 64 wraps round to row 0.
    PackedTile tile = static_cast<PackedTile>((static_cast<uint32_t>(y) * 64 + static_cast<uint32_t>(x)) & 0xFFF);

    char *f[2];
    if (!Scenario_SplitFields(value, f, 2, false)) return;
    uint32_t flags = static_cast<uint32_t>(Scenario_Number(f[0])) & 0xFF;
    uint16_t ground = static_cast<uint16_t>(Scenario_Number(f[1]) & 0x1FF);

    MapTile *cell = &g_mapTiles[tile];
    // The low three bits are the house and the next five are single flags. A value of 42 (binary
    // 00101010) means house 2, unveiled and with a structure.
    cell->houseId = flags & 7;
    cell->isUnveiled = (flags >> 3) & 1;
    cell->hasUnit = (flags >> 4) & 1;
    cell->hasStructure = (flags >> 5) & 1;
    cell->hasAnimation = (flags >> 6) & 1;
    cell->hasExplosion = (flags >> 7) & 1;
    cell->groundTileId = ground;
    // Bit 0x8000 is set where the file's ground differs from the copy already held for the tile,
    // so the entry no longer compares equal to a plain 9-bit tile id.
    if (g_terrainCopy[tile] != ground) g_terrainCopy[tile] |= 0x8000;
    if (!cell->isUnveiled) cell->overlayTileId = g_tileIdVeiled & 0x7F;
}

// The position in this list is the number stored in Reinforcement::location, so reordering the
// names changes what the stored values mean.
static const char *const s_locationNames[8] = {
    "NORTH", "EAST", "SOUTH", "WEST", "AIR", "VISIBLE", "ENEMYBASE", "HOMEBASE",
};

static void Scenario_AddReinforcement(const char *key, char *value)
{
    int32_t slot = Scenario_Number(key);
    if (slot < 0 || slot > 15) return;
    // This has to run before the split, which puts a terminator at the first comma; strlen would
    // then reach no further than the house name.
    bool plus = value[0] != '\0' && value[strlen(value) - 1] == '+';
    char *f[4];
    if (!Scenario_SplitFields(value, f, 4, false)) return;
    int house = Scenario_HouseFromName(f[0]);
    int type = Unit_TypeFromName(f[1]);
    int location = Scenario_IndexInList(f[2], s_locationNames, 8);
    int32_t time = Scenario_Number(f[3]);
    if (house < 0 || type < 0 || location < 0) return;

    // The unit is created at once but kept off the map, and the slot refers to it by pool index.
    // If creation fails, the slot is left as it was, normally with unit index 0xFFFF.
    Unit *u = Unit_New(0xFFFF, static_cast<uint8_t>(type), static_cast<uint8_t>(house), UNIT_OFF_MAP, 0);
    if (u == nullptr) return;
    Reinforcement *r = &g_scenario.reinforcements[slot];
    r->unitIndex = u->o.index;
    r->location = static_cast<uint16_t>(location);
    // A time of 10 is stored as 10 * 6 + 1 = 61. The multiplication is unsigned so that a
    // saturated number wraps instead of overflowing, and the result is cut to 16 bits.
    r->timeLeft = static_cast<uint16_t>(static_cast<uint32_t>(time) * 6 + 1);
    r->timeBetween = r->timeLeft;
    // The trailing '+' counts only under the enhanced rules; otherwise the reinforcement comes
    // once.
    r->repeat = (g_enhancedRules && plus) ? 1 : 0;
}

static void Scenario_CreateTeamLine(const char *key, char *value)
{
    (void)key;
    char *cursor = value;
    char *f[5];
    for (char *&field : f) {
        // Each of the five fields, the last included, must be followed by a comma, or the whole
        // line is dropped.
        field = Scenario_NextField(&cursor, true);
        if (field == nullptr) return;
    }
    int house = Scenario_HouseFromName(f[0]);
    int action = Scenario_IndexInList(f[1], g_teamActionNameList, TEAM_ACTION_MAX);
    int movement = Unit_MovementFromName(f[2]);
    if (house < 0 || action < 0 || movement < 0) return;
    Team_New(static_cast<uint8_t>(house), static_cast<uint8_t>(action), static_cast<uint8_t>(movement),
             static_cast<uint16_t>(Scenario_Number(f[3])), static_cast<uint16_t>(Scenario_Number(f[4])));
}

static void Scenario_SetStarportStock(const char *key, char *value)
{
    int type = Unit_TypeFromName(key);
    // The key is a unit name and its type number indexes the stock table, so types beyond the
    // table's length are refused.
    if (type < 0 || type >= static_cast<int>(sizeof(g_starportStock) / sizeof(g_starportStock[0]))) return;
    g_starportStock[type] = static_cast<int16_t>(Scenario_Number(value));
}

static void Scenario_PlaceBloomTile(PackedTile tile, MapTile *cell)
{
    cell->groundTileId = g_tileIdBloom & 0x1FF;
    g_terrainCopy[tile] |= 0x8000;
}

static void Scenario_PlaceSpecialTile(PackedTile tile, MapTile *cell)
{
    // The special tile is the one directly after the bloom tile, so the two ids must stay adjacent
    // in the tile set.
    cell->groundTileId = (g_tileIdBloom + 1) & 0x1FF;
    g_terrainCopy[tile] |= 0x8000;
}

static void Scenario_PlaceSpiceField(PackedTile tile, MapTile *cell)
{
    Map_BurstSpiceBloom(tile, 0xFF);
    // Comes after the burst so that in debug mode the marker tile replaces whatever ground the
    // burst left on the centre tile.
    if (g_debugScenario) cell->groundTileId = 0x1FF;
}

// Asks for the section's key names first, then looks up each value and passes both to the handler.
// The handler may cut up the value, which is a fresh copy for each key.
void Scenario_ForEachLine(const char *section, ScenarioLineHandler handler)
{
    if (s_scenarioText == nullptr || g_readBuffer == nullptr || g_readBufferSize < 3) return;
    uint16_t size = static_cast<uint16_t>(g_readBufferSize > 0xFFFF ? 0xFFFF : g_readBufferSize);
    // The names sit in the shared read buffer for the whole walk, one after another, each with its
    // terminator, and an empty name ends the list. A handler must not overwrite g_readBuffer, or
    // the remaining keys are lost.
    char *keys = reinterpret_cast<char *>(g_readBuffer);
    if (Ini_GetString(section, nullptr, nullptr, keys, size, s_scenarioText) == nullptr) return;
    for (char *key = keys; key < keys + size && *key != '\0'; key += strlen(key) + 1) {
        char value[kValueSize];
        Ini_GetString(section, key, nullptr, value, kValueSize, s_scenarioText);
        handler(key, value);
    }
}

void Scenario_ForEachListedTile(const char *key, ScenarioTileHandler handler)
{
    if (s_scenarioText == nullptr) return;
    char value[kValueSize];
    Ini_GetString("MAP", key, "", value, kValueSize, s_scenarioText);
    char *save = nullptr;
    // Runs of separators count as one, so "12,,40" gives tiles 12 and 40. The reentrant strtok_r
    // keeps its place in a local, so a handler may tokenise text of its own.
    for (char *piece = strtok_r(value, ",\r\n", &save); piece != nullptr; piece = strtok_r(nullptr, ",\r\n", &save)) {
        int32_t tile = Scenario_Number(piece);
        if (tile < 0 || tile > 4095) continue;
        handler(static_cast<PackedTile>(tile), &g_mapTiles[tile]);
    }
}

// The view shows 16 by 10 tiles from its top-left tile; keep them on the map.
static PackedTile Scenario_ClampView(PackedTile tile)
{
    uint16_t x = tile & 0x3F;
    uint16_t y = (tile >> 6) & 0x3F;
    // 48 + 16 reaches the right edge of 64, and 54 + 10 the bottom. Tile 4095 (x 63, y 63) becomes
    // 54 * 64 + 48 = 3504.
    if (x > 48) x = 48;
    if (y > 54) y = 54;
    return static_cast<PackedTile>(y * 64 + x);
}

static void Scenario_ReadBasic(const char *text)
{
    g_scenario.winFlags = static_cast<uint16_t>(Ini_GetInteger("BASIC", "WinFlags", 0, text));
    g_scenario.loseFlags = static_cast<uint16_t>(Ini_GetInteger("BASIC", "LoseFlags", 0, text));
    g_scenario.mapSeed = static_cast<uint32_t>(Ini_GetInteger("MAP", "Seed", 0, text));
    g_scenario.timeOut = static_cast<uint16_t>(Ini_GetInteger("BASIC", "TimeOut", 0, text));

    // The current position is the default, so a missing key keeps the view where it was, as does a
    // number outside the map. The cursor below follows the same rule.
    int32_t view = Ini_GetInteger("BASIC", "TacticalPos", g_tacticalPos, text);
    if (view >= 0 && view <= 4095) g_tacticalPos = Scenario_ClampView(static_cast<PackedTile>(view));
    int32_t cursor = Ini_GetInteger("BASIC", "CursorPos", g_mapCursorPos, text);
    if (cursor >= 0 && cursor <= 4095) g_mapCursorPos = static_cast<PackedTile>(cursor);

    int32_t scale = Ini_GetInteger("BASIC", "MapScale", 0, text);
    g_scenario.mapScale = (scale >= 0 && scale <= 2) ? static_cast<uint16_t>(scale) : 0;

    Ini_GetString("BASIC", "BriefPicture", "HARVEST.WSA", g_scenario.pictureBriefing, sizeof(g_scenario.pictureBriefing), text);
    Ini_GetString("BASIC", "WinPicture", "WIN1.WSA", g_scenario.pictureWin, sizeof(g_scenario.pictureWin), text);
    Ini_GetString("BASIC", "LosePicture", "LOSTBILD.WSA", g_scenario.pictureLose, sizeof(g_scenario.pictureLose), text);

    // Copied last, so that the pending positions agree with the ones just settled.
    g_tacticalPosNext = g_tacticalPos;
    g_mapCursorPosNext = g_mapCursorPos;
}

// The houses the file names; false when none of them is the player's.
static bool Scenario_ReadHouses(const char *text)
{
    static const char kBrains[] = "HUMAN$CPU";
    bool havePlayer = false;
    for (uint8_t i = 0; i < HOUSE_POOL_SIZE; i++) {
        const char *name = g_houseTypeInfo[i].name;
        char brain[kValueSize];
        Ini_GetString(name, "Brain", "NONE", brain, kValueSize, text);
        for (char *c = brain; *c != '\0'; c++) *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
        // The file's word is searched for inside "HUMAN$CPU": a match at the start means the human
        // player, one further in a computer house. "NONE", the default for a house the file leaves
        // out, does not occur there and skips the house.
        const char *match = strstr(kBrains, brain);
        if (match == nullptr) continue;
        House *h = House_PoolAllocate(i);
        if (h == nullptr) continue;
        h->credits = static_cast<uint16_t>(Ini_GetInteger(name, "Credits", 0, text));
        h->creditsQuota = static_cast<uint16_t>(Ini_GetInteger(name, "Quota", 0, text));
        h->unitCountMax = static_cast<uint16_t>(Ini_GetInteger(name, "MaxUnit", 39, text));
        if (match == kBrains) {
            h->flags.human = 1;
            // If several houses are marked human, each replaces the one before, and the last
            // becomes the player's.
            g_playerHouseId = i;
            g_playerHouse = h;
            g_creditsOverStorage = h->credits;
            havePlayer = true;
        }
    }
    if (!havePlayer) {
        Log_Error("Scenario %u names no human house\n", static_cast<unsigned>(g_scenarioId));
        return false;
    }
    // A limit of 0 for the player means whatever the other houses leave of 80: with a single
    // computer house at the default 39, the player gets 41. It is worked out after the loop
    // because it needs the limits of all houses.
    if (g_playerHouse->unitCountMax == 0) {
        uint8_t cap = 80;
        for (uint8_t i = 0; i < HOUSE_POOL_SIZE; i++) {
            House *h = House_PoolGet(i);
            if (h->flags.used && !h->flags.human) cap = static_cast<uint8_t>(cap - h->unitCountMax);
        }
        g_playerHouse->unitCountMax = cap;
    }
    return true;
}

bool Scenario_ReadText(const char *text)
{
    s_scenarioText = text;
    // Comes first because it supplies the map seed that the terrain is generated from.
    Scenario_ReadBasic(text);
    if (g_tileGroupMap == nullptr) Sprites_LoadIconFile();
    Map_GenerateTerrain(g_scenario.mapSeed);
    // Marks the slots as empty. Zero would not do, since it is a pool index like any other.
    for (Reinforcement &r : g_scenario.reinforcements) r.unitIndex = 0xFFFF;

    // Houses must exist before the sections below create units, structures and teams for them. On
    // failure those sections are skipped, but the terrain and basic settings have already been
    // replaced.
    bool ok = Scenario_ReadHouses(text);
    if (ok) {
        Scenario_ForEachLine("UNITS", Scenario_CreateUnitLine);
        Scenario_ForEachLine("STRUCTURES", Scenario_CreateStructureLine);
        Scenario_ForEachLine("MAP", Scenario_SetMapCell);
        Scenario_ForEachLine("REINFORCEMENTS", Scenario_AddReinforcement);
        Scenario_ForEachLine("TEAMS", Scenario_CreateTeamLine);
        Scenario_ForEachLine("KAVEX", Scenario_SetStarportStock);
        // The listed tiles follow the "MAP" section so that they overwrite the ground it set for
        // the same cells.
        Scenario_ForEachListedTile("Bloom", Scenario_PlaceBloomTile);
        Scenario_ForEachListedTile("Field", Scenario_PlaceSpiceField);
        Scenario_ForEachListedTile("Special", Scenario_PlaceSpecialTile);
        g_scenarioStartTick = g_timerGame;
    }
    // The caller may free the text as soon as this returns, so the pointer must not outlive the
    // call.
    s_scenarioText = nullptr;
    return ok;
}

bool Scenario_ReadIni(uint16_t number, uint8_t houseId)
{
    // House ids above 5 are refused before anything is changed. From the next line on g_scenarioId
    // holds the new number, even if the file turns out to be missing.
    if (houseId > 5) return false;
    g_scenarioId = number;
    char name[16];
    // Number 7 is written as 007. The longest name, with a five-digit number, has 14 characters
    // plus the terminator and fits the 16 bytes.
    snprintf(name, sizeof(name), "SCEN%c%03hu.INI", House_FileLetter(houseId), number);
    if (!File_Exists(FILE_DIR_DATA, name)) return false;
    char *text = reinterpret_cast<char *>(File_ReadWholeFile(name));
    if (text == nullptr) return false;
    // Cleared only once the text is in memory, so a missing or unreadable file leaves the previous
    // scenario record intact.
    memset(&g_scenario, 0, sizeof(g_scenario));
    LogSource source(name);
    bool ok = Scenario_ReadText(text);
    // The text belongs to this function and is freed whether or not parsing succeeded.
    free(text);
    return ok;
}
