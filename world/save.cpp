// Saved games. A save builds the whole file in memory, writes it to a
// temporary file in the personal directory and renames that over the slot.
// A load reads the whole file, checks every chunk and field into staging
// records, and only then resets the running world and fills it: every index,
// type, house, link, route entry and script position in a file is outside
// input.
#include "world/save.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/game_scenario.h"
#include "frame/log.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/messagebox.h"
#include "gui/strategicmap.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "world/house.h"
#include "world/map.h"
#include "world/saveload.h"
#include "world/scenario.h"
#include "world/script.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <cstdio>
#include <cstring>

// The map is 64 by 64 cells, so a packed tile runs from 0 to 0xFFF.
constexpr uint16_t kMapCells = 4096;
// Two bytes of tile, one of low ground bits, one of high ground bit and overlay, one of house and
// flags, one of index.
constexpr uint8_t kMapEntryLength = 6;

// The whole file, as built by a save or as read by a load.
static uint8_t s_fileBytes[SAVE_FILE_MAX_SIZE];

// A pointer means nothing in a later run, so the file holds the pool index. 0xFFFF stands for
// none, and Load_UnitRef turns it back into a null pointer.
static uint16_t Save_UnitIndex(const Unit *u)
{
    return u == nullptr ? 0xFFFF : u->o.index;
}

// Gathers the globals into one record that the field table can write. Load_ApplyInfo is the
// reverse, so a value added here needs a table entry and an assignment there too.
static bool Save_InfoChunk(SaveWriter *out)
{
    // Zeroed, so that a field left unset below does not carry stack contents into the file.
    SaveInfo info{};
    info.scenario = g_scenario;
    info.creditsOverStorage = g_creditsOverStorage;
    info.tacticalPos = g_tacticalPos;
    info.mapCursorPos = g_mapCursorPos;
    info.selectionType = g_selectionType;
    info.placingStructureType = g_placingStructureType;
    info.placingFactoryPos = g_placingFactoryPos;
    // The index counts only while a structure type is being placed. A pointer left over from
    // earlier is saved as none.
    info.placingStructure = g_placingStructureType == 0xFFFF || g_placingStructure == nullptr
                                ? 0xFFFF
                                : g_placingStructure->o.index;
    info.selectedUnit = Save_UnitIndex(g_selectedUnit);
    info.targetingUnit = Save_UnitIndex(g_targetingUnit);
    info.targetingAction = g_targetingAction;
    info.playedRegions = g_playedRegions;
    info.scenarioId = g_scenarioId;
    info.campaignId = g_campaignId;
    info.hintsSeenMessage = g_hintsSeenMessage;
    info.hintsSeenOther = g_hintsSeenOther;
    // The elapsed time is saved and not the start tick, because the timer stands elsewhere when
    // the game is loaded. With the timer at 5000 and the start at 2000, 3000 is written.
    info.scenarioTime = g_timerGame - g_scenarioStartTick;
    // The record has two places for this value. Both get the same number, so it does not matter
    // which one a reader keeps.
    info.creditsOverStorageAgain = g_creditsOverStorage;
    // The size here is that of the record's array, while Load_ApplyInfo copies by the size of the
    // global. The two must stay equally large.
    memcpy(info.starportStock, g_starportStock, sizeof(info.starportStock));
    info.missileCountdown = g_missileCountdown;
    info.missileUnit = Save_UnitIndex(g_missileUnit);
    info.starportOrderStructure = g_starportOrderStructure;

    // The version stands before the table's fields and is not part of SAVE_INFO_LENGTH. Load_Parse
    // reads it by itself to choose the layout before it trusts the rest of the chunk.
    out->le16(SAVE_VERSION);
    return SaveLoad_WriteRecord(g_saveLoadInfo, out, &info);
}

// Every record of a pool's iterator, in its order.
template <typename T, T *(*Next)(PoolFilter *)>
static bool Save_PoolRecords(SaveWriter *out, const SaveLoadField *table)
{
    // Any house, any type, and the start position of a walk. Save_GameFile has raised
    // g_loadInProgress by now, so the walk also returns records that are off the map.
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (T *record = Next(&filter); record != nullptr; record = Next(&filter)) {
        if (!SaveLoad_WriteRecord(table, out, record)) return false;
    }
    return true;
}

// The order of these records matters: the load notes it in houseOrder and allocates the houses in
// the same order.
static bool Save_PlayersChunk(SaveWriter *out)
{
    return Save_PoolRecords<House, House_PoolFindNext>(out, g_saveLoadHouse);
}

// Units inside a structure or carrier have to be among these records, since the linkedIndex of
// another record may name them. That is why the walk needs g_loadInProgress raised.
static bool Save_UnitsChunk(SaveWriter *out)
{
    return Save_PoolRecords<Unit, Unit_PoolFindNext>(out, g_saveLoadUnit);
}

// The order of the records is of no account to a load, which puts each one into the slot its own
// index names.
static bool Save_BuildingsChunk(SaveWriter *out)
{
    return Save_PoolRecords<Structure, Structure_PoolFindNext>(out, g_saveLoadStructure);
}

static bool Save_TeamsChunk(SaveWriter *out)
{
    return Save_PoolRecords<Team, Team_PoolFindNext>(out, g_saveLoadTeam);
}

// Only cells that a load could not rebuild by itself are written. The load generates the terrain
// again from the map seed and veils every cell, so a veiled, empty cell with its generated ground
// needs no entry.
static bool Save_MapChunk(SaveWriter *out)
{
    for (uint16_t tile = 0; tile < kMapCells; tile++) {
        const MapTile &cell = g_mapTiles[tile];
        bool flagged = cell.isUnveiled || cell.hasUnit || cell.hasStructure || cell.hasAnimation || cell.hasExplosion;
        // With nothing flagged, ground 130 over a copy of 130 is skipped, while ground 131 is
        // written. The mark 0x8000, which Load_Apply sets where loaded ground differs from the
        // generated one, also forces an entry.
        if (!flagged && (g_terrainCopy[tile] & 0x8000) == 0 && cell.groundTileId == g_terrainCopy[tile]) continue;
        out->le16(tile);
        out->u8(static_cast<uint8_t>(cell.groundTileId));
        // A ground id has nine bits: the ninth goes into bit 0 here, the overlay's seven into bits
        // 1 to 7. Ground 0x1A3 with overlay 5 gives the bytes 0xA3 and 0x0B.
        out->u8(static_cast<uint8_t>((cell.groundTileId >> 8) | cell.overlayTileId << 1));
        // The house takes bits 0 to 2 and the flags one bit each above it. House 2 on an unveiled
        // cell with a unit gives 2 + 8 + 16 = 0x1A.
        out->u8(static_cast<uint8_t>(cell.houseId | cell.isUnveiled << 3 | cell.hasUnit << 4 | cell.hasStructure << 5 |
                                     cell.hasAnimation << 6 | cell.hasExplosion << 7));
        out->u8(static_cast<uint8_t>(cell.index));
    }
    return out->ok;
}

// Holds the unit fields that "UNIT" records do not carry. Each entry begins with the unit's index,
// so the load can match it to its unit without relying on the order of either chunk.
static bool Save_UnitExtrasChunk(SaveWriter *out)
{
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        SaveUnitIndex index = {u->o.index};
        if (!SaveLoad_WriteRecord(g_saveLoadUnitIndex, out, &index)) return false;
        if (!SaveLoad_WriteRecord(g_saveLoadUnitExtra, out, u)) return false;
    }
    return true;
}

// One chunk around the writer's data: the length patched in, a pad byte after
// an odd length (not counted).
static bool Save_WriteChunk(SaveWriter *out, const char *tag, bool (*writer)(SaveWriter *))
{
    // A tag is exactly four bytes without a terminator, hence the trailing space in "MAP ".
    out->bytes(tag, 4);
    size_t lengthAt = out->pos;
    // A placeholder, since the length is known only once the writer has run. Chunk lengths are
    // big-endian, while the version and the map's tile numbers inside the chunks are
    // little-endian.
    out->be32(0);
    size_t start = out->pos;
    if (!writer(out) || !out->ok) return false;
    // Measured before the pad byte goes out. Data of 15 bytes is recorded as 15 but takes up 16,
    // and Load_NextChunk works out the pad again from the odd length.
    size_t length = out->pos - start;
    if (length & 1) out->u8(0);
    out->patchBE32(lengthAt, static_cast<uint32_t>(length));
    return out->ok;
}

// The file in s_fileBytes; 0 when it does not fit.
static size_t Save_BuildFile(const char *description)
{
    SaveWriter out(s_fileBytes);
    // The head is the tag, a length patched in at the end, and the form type: 12 bytes in all. The
    // load seeks to offset 12 for the first chunk.
    out.bytes("FORM", 4);
    out.be32(0);
    out.bytes("SCEN", 4);

    // At most 255 bytes: a description that long loses its terminator.
    size_t textLength = strlen(description);
    // The length counts the terminator. Ten characters give 11 and a pad byte after it; 254 give
    // 255 with the terminator; 255 or more give 255 without one.
    size_t length = textLength + 1 > 255 ? 255 : textLength + 1;
    out.bytes("NAME", 4);
    out.be32(static_cast<uint32_t>(length));
    out.bytes(description, textLength < length ? textLength : length);
    if (textLength < length) out.u8(0);
    if (length & 1) out.u8(0);

    // The first chunk that fails ends the chain, and the whole file is given up. A load finds
    // "INFO" by itself and takes the others in any order, but it refuses a file that lacks one of
    // those six.
    bool ok = out.ok && Save_WriteChunk(&out, "INFO", Save_InfoChunk) && Save_WriteChunk(&out, "PLYR", Save_PlayersChunk) &&
              Save_WriteChunk(&out, "UNIT", Save_UnitsChunk) && Save_WriteChunk(&out, "BLDG", Save_BuildingsChunk) &&
              Save_WriteChunk(&out, "MAP ", Save_MapChunk) && Save_WriteChunk(&out, "TEAM", Save_TeamsChunk) &&
              Save_WriteChunk(&out, "TARM", Save_UnitExtrasChunk);
    if (!ok) return 0;
    // The form length leaves out the tag and the length field itself: a file of 1000 bytes records
    // 992. Load_Parse compares it with the file size on the same terms.
    out.patchBE32(4, static_cast<uint32_t>(out.pos - 8));
    return out.ok ? out.pos : 0;
}

// With every tile shown for debugging, the file gets the fog the player's
// objects really uncover.
static void Save_RestoreFog()
{
    // The fog is put back into the live map, not into a copy, so the running game shows it as well
    // after the save.
    for (MapTile &cell : g_mapTiles) {
        // An overlay id has seven bits, so the tile id is cut down to fit.
        cell.overlayTileId = g_tileIdVeiled & 0x7F;
        cell.isUnveiled = 0;
    }
    // Save_GameFile calls this before it raises g_loadInProgress. The walk therefore does not take
    // in units off the map on that account, and they uncover nothing.
    PoolFilter units = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&units); u != nullptr; u = Unit_PoolFindNext(&units)) Unit_UncoverAround(u);
    PoolFilter structures = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&structures); s != nullptr; s = Structure_PoolFindNext(&structures)) {
        // Slabs and walls give no sight, so they are left out.
        if (s->o.type != STRUCTURE_CONCRETE && s->o.type != STRUCTURE_CONCRETE4 && s->o.type != STRUCTURE_WALL) {
            Structure_UncoverAround(s);
        }
    }
}

// A null filename fails at once, while a null description is saved as an empty one. The result is
// true only when the file was built, written in full and closed without error.
bool Save_GameFile(const char *filename, const char *description)
{
    if (filename == nullptr) return false;
    if (description == nullptr) description = "";
    // Has to come before the file is built, because the map chunk takes its overlay and unveiled
    // bits from the live cells.
    if (g_debugScenario) Save_RestoreFog();

    // Raised just for the build, so that the pool walks take in records off the map. It is a
    // count, so raising it here does not disturb a caller that has raised it already.
    g_loadInProgress++;
    size_t length = Save_BuildFile(description);
    g_loadInProgress--;

    // The slot is replaced only by a whole file: a failed write keeps the old one.
    uint8_t handle = length != 0 ? File_OpenReplacing(filename) : FILE_HANDLE_NONE;
    if (length != 0 && handle == FILE_HANDLE_NONE) {
        Log_Error("Failed to open file '%s' for writing.\n", filename);
        return false;
    }
    // A length of 0 means that the build failed and no file was opened. The short circuit then
    // keeps the empty handle away from File_Write and File_Close. Closing counts toward the result
    // as much as writing does.
    bool ok = length != 0 && File_Write(handle, s_fileBytes, static_cast<uint32_t>(length)) == length;
    ok = ok && File_Close(handle);
    if (!ok) Log_Error("Error while writing savegame.\n");
    return ok;
}

// Everything a load has read and checked, kept apart from the running world
// until the whole file has passed.
struct LoadStage {
    SaveInfo info;
    House houses[HOUSE_POOL_SIZE];
    // The house indexes in the order of their records; the first houseCount entries are in use.
    uint8_t houseOrder[HOUSE_POOL_SIZE];
    uint8_t houseCount;
    bool houseRead[HOUSE_POOL_SIZE];
    Unit units[UNIT_POOL_SIZE];
    // Marks the units the file has a record for. It exposes a second record of the same unit, ends
    // the walk along link chains, and tells Load_UnitRef which indexes name something.
    bool unitRead[UNIT_POOL_SIZE];
    Structure structures[STRUCTURE_POOL_SIZE];
    bool structureRead[STRUCTURE_POOL_SIZE];
    Team teams[TEAM_POOL_SIZE];
    bool teamRead[TEAM_POOL_SIZE];
    // Set by a "MAP " chunk even if that has no entries; Load_Apply then veils the whole live map.
    bool mapRead;
    MapTile cells[kMapCells];
    // Cells without an entry keep their generated ground when the stage is applied.
    bool cellRead[kMapCells];
    // The extras stay apart from the units until Load_Apply, so "TARM" may come before or after
    // "UNIT".
    bool extraRead[UNIT_POOL_SIZE];
    uint16_t extraFireDelay[UNIT_POOL_SIZE];
    uint8_t extraDeviatedHouse[UNIT_POOL_SIZE];
    // The older layout: what to restart.
    uint16_t olderScenarioId;
    uint16_t olderCampaignId;
    uint8_t olderHouseId;
};

// Load_GameFile clears it before every parse, so no mark of an earlier file can carry over.
static LoadStage s_stage;

// Returns false in every case, so that a check can report and fail in one statement. Records count
// from 0.
static bool Load_Bad(const char *chunk, unsigned record, const char *field, uint32_t value)
{
    Log_Error("Saved game chunk \"%s\", record %u: %s %u is out of range.\n", chunk, record, field, static_cast<unsigned>(value));
    return false;
}

// A tag as text, with bytes that do not print shown as '?'.
static void Load_TagText(const uint8_t *tag, char text[5])
{
    // Keeps a damaged tag from putting control bytes into the log: the bytes 'M', 'A', 0, 'P' come
    // out as "MA?P".
    for (int i = 0; i < 4; i++) text[i] = tag[i] >= 0x20 && tag[i] < 0x7F ? static_cast<char>(tag[i]) : '?';
    text[4] = '\0';
}

// Both members point into the file buffer and own nothing, so they hold only until the next file
// is read. The tag has no terminator and must be compared by length.
struct LoadChunk {
    const uint8_t *tag;
    std::span<const uint8_t> data;
};

static bool Load_TagIs(const LoadChunk &chunk, const char *tag)
{
    return memcmp(chunk.tag, tag, 4) == 0;
}

// The next chunk of the form; false at the form's end, and also with *broken
// set when a chunk does not fit inside the form.
static bool Load_NextChunk(ByteReader *r, LoadChunk *chunk, bool *broken)
{
    *broken = false;
    // Nothing left is the regular end. One to seven bytes left are a cut-off head and count as
    // broken.
    if (r->remaining() == 0) return false;
    if (!r->has(8)) {
        Log_Error("Saved game: the chunk head at offset %zu is cut off.\n", r->pos);
        *broken = true;
        return false;
    }
    chunk->tag = r->take(4).data();
    // The length comes from the file, so it is compared with what remains before any data is
    // taken.
    uint32_t length = r->be32();
    if (!r->has(length)) {
        char text[5];
        Load_TagText(chunk->tag, text);
        Log_Error("Saved game chunk \"%s\": its length %u runs past the end of the file.\n", text, static_cast<unsigned>(length));
        *broken = true;
        return false;
    }
    chunk->data = r->take(length);
    // The pad byte of an odd last chunk may be missing.
    if ((length & 1) && r->has(1)) r->skip(1);
    return true;
}

// Whole records only: a chunk length that is no multiple of the record fails.
static bool Load_RecordCount(const char *chunk, std::span<const uint8_t> data, uint32_t recordLength, uint32_t *count)
{
    // With 6-byte records, 12 bytes pass as two and 13 fail. An empty chunk passes with a count of
    // 0.
    if (data.size() % recordLength != 0) {
        Log_Error("Saved game chunk \"%s\": its length %zu is not a whole number of %u-byte records.\n", chunk,
                  data.size(), static_cast<unsigned>(recordLength));
        return false;
    }
    *count = static_cast<uint32_t>(data.size() / recordLength);
    return true;
}

// Checks the saved stack, frame and code positions, then ties the state to its program. The
// program pointer is set here and not taken from the file.
static bool Load_CheckScript(const char *chunk, unsigned record, ScriptState *state, ScriptProgram *program)
{
    if (state->stackPointer > SCRIPT_STACK_SIZE) return Load_Bad(chunk, record, "script stackPointer", state->stackPointer);
    if (state->framePointer > SCRIPT_STACK_SIZE + 2) return Load_Bad(chunk, record, "script framePointer", state->framePointer);
    // Without a program the count is 0 and just position 0 passes. With 500 words, 0 to 499 pass
    // and 500 fails.
    uint32_t words = program != nullptr ? program->codeWordCount : 0;
    // Position 0 also stands for a script that did not run: it starts at the first word.
    if (state->instruction != 0 && state->instruction >= words) return Load_Bad(chunk, record, "script position", state->instruction);
    state->program = program;
    return true;
}

static bool Load_CheckOnMapPosition(const char *chunk, unsigned record, const Object &o)
{
    // The position of an object off the map is not checked, so code that uses it must look at this
    // flag first.
    if (o.flags.isNotOnMap) return true;
    // Positions count in 1/256 of a tile, and 64 tiles times 256 is 0x4000, the first value past
    // the edge.
    if (o.position.x >= 0x4000) return Load_Bad(chunk, record, "position x", o.position.x);
    if (o.position.y >= 0x4000) return Load_Bad(chunk, record, "position y", o.position.y);
    return true;
}

// The length is that of the chunk without the two version bytes, which the caller has already
// read.
static bool Load_InfoChunk(ByteReader *in, uint32_t length)
{
    if (length != SAVE_INFO_LENGTH) {
        Log_Error("Saved game chunk \"INFO\": %u bytes after the version, not %u.\n", static_cast<unsigned>(length),
                  static_cast<unsigned>(SAVE_INFO_LENGTH));
        return false;
    }
    // Filling the stage directly is harmless even if a later check fails, since nothing reaches
    // the globals before Load_ApplyInfo.
    SaveInfo &info = s_stage.info;
    if (!SaveLoad_ReadRecord(g_saveLoadInfo, in, &info)) return false;

    const char *c = "INFO";
    Scenario &scenario = info.scenario;
    // The names are fixed arrays filled from the file and may lack a terminator. Ending each in
    // its last byte keeps later string calls inside the array.
    scenario.pictureBriefing[sizeof(scenario.pictureBriefing) - 1] = '\0';
    scenario.pictureWin[sizeof(scenario.pictureWin) - 1] = '\0';
    scenario.pictureLose[sizeof(scenario.pictureLose) - 1] = '\0';
    if (scenario.mapScale > 2) return Load_Bad(c, 0, "mapScale", scenario.mapScale);
    for (unsigned i = 0; i < 16; i++) {
        const Reinforcement &r = scenario.reinforcements[i];
        // 0xFFFF marks a free slot, whose location is then of no account.
        if (r.unitIndex == 0xFFFF) continue;
        if (r.unitIndex >= UNIT_POOL_SIZE) return Load_Bad(c, i, "reinforcement unitIndex", r.unitIndex);
        if (r.location >= LOCATION_MAX) return Load_Bad(c, i, "reinforcement location", r.location);
    }
    // The view is 15 by 10 tiles and must lie on the map.
    if (info.tacticalPos > 0xFFF || info.tacticalPos % 64 > 64 - 15 || info.tacticalPos / 64 > 64 - 10) {
        return Load_Bad(c, 0, "g_tacticalPos", info.tacticalPos);
    }
    if (info.mapCursorPos > 0xFFF) return Load_Bad(c, 0, "g_mapCursorPos", info.mapCursorPos);
    // The modes of the game screen; 5 and above belong to other screens.
    if (info.selectionType > 4) return Load_Bad(c, 0, "g_selectionType", info.selectionType);
    if (info.placingStructureType >= STRUCTURE_MAX && info.placingStructureType != 0xFFFF) {
        return Load_Bad(c, 0, "g_placingStructureType", info.placingStructureType);
    }
    // An index within the pool may still name no record of the file; Load_StructureRef settles
    // that later. The selected, targeting and missile units are not checked here at all, because
    // Load_UnitRef makes null of any index beyond the pool.
    if (info.placingStructure >= STRUCTURE_POOL_SIZE && info.placingStructure != 0xFFFF) {
        return Load_Bad(c, 0, "g_placingStructure", info.placingStructure);
    }
    if (info.starportOrderStructure >= STRUCTURE_POOL_SIZE && info.starportOrderStructure != 0xFFFF) {
        return Load_Bad(c, 0, "g_starportOrderStructure", info.starportOrderStructure);
    }
    if (info.targetingAction >= ACTION_MAX && info.targetingAction != 0xFFFF) {
        return Load_Bad(c, 0, "g_targetingAction", info.targetingAction);
    }
    if (info.campaignId > 8) return Load_Bad(c, 0, "g_campaignId", info.campaignId);
    if (info.missileCountdown > 7) return Load_Bad(c, 0, "g_missileCountdown", info.missileCountdown);
    return true;
}

// Each whole record of the chunk read into a zeroed record and handed to
// `take`, which checks it and keeps it in the stage.
template <typename T>
static bool Load_Records(const char *chunk, std::span<const uint8_t> data, const SaveLoadField *table,
                         uint32_t recordLength, bool (*take)(unsigned n, T &record))
{
    uint32_t count;
    if (!Load_RecordCount(chunk, data, recordLength, &count)) return false;
    ByteReader in(data);
    for (uint32_t n = 0; n < count; n++) {
        // A fresh zeroed record each time: fields the table does not list stay 0, and nothing of
        // the previous record remains.
        T record{};
        // `take` gets a reference and may adjust the record before it stores its copy in the
        // stage.
        if (!SaveLoad_ReadRecord(table, &in, &record) || !take(n, record)) return false;
    }
    return true;
}

static bool Load_TakeHouse(unsigned n, House &h)
{
    const char *c = "PLYR";
    // Comes first, because the index is used on the stage arrays from the next line on.
    if (h.index >= HOUSE_POOL_SIZE) return Load_Bad(c, n, "index", h.index);
    // Refusing a second record also bounds houseCount: it cannot pass HOUSE_POOL_SIZE, so the
    // write to houseOrder below stays inside the array.
    if (s_stage.houseRead[h.index]) return Load_Bad(c, n, "index (a second record of the house)", h.index);
    if (h.starportOrderHead >= UNIT_POOL_SIZE && h.starportOrderHead != 0xFFFF) {
        return Load_Bad(c, n, "starportOrderHead", h.starportOrderHead);
    }
    for (const RebuildSlot &slot : h.rebuildSlots) {
        if (slot.type >= STRUCTURE_MAX) return Load_Bad(c, n, "rebuild slot type", slot.type);
        // Type 0 counts as an empty slot, whose tile may hold anything.
        if (slot.type != 0 && slot.packedTile > 0xFFF) return Load_Bad(c, n, "rebuild slot tile", slot.packedTile);
    }
    // An order that is under way thus never goes with a countdown of 0.
    if (h.starportOrderHead != 0xFFFF && h.starportCountdown == 0) h.starportCountdown = 1;
    s_stage.houses[h.index] = h;
    s_stage.houseRead[h.index] = true;
    s_stage.houseOrder[s_stage.houseCount++] = h.index;
    return true;
}

static bool Load_TakeUnit(unsigned n, Unit &u)
{
    const char *c = "UNIT";
    if (u.o.index >= UNIT_POOL_SIZE) return Load_Bad(c, n, "index", u.o.index);
    if (s_stage.unitRead[u.o.index]) return Load_Bad(c, n, "index (a second record of the unit)", u.o.index);
    if (u.o.type >= UNIT_MAX) return Load_Bad(c, n, "type", u.o.type);
    if (u.o.houseId >= HOUSE_MAX) return Load_Bad(c, n, "houseId", u.o.houseId);
    if (u.o.linkedIndex >= UNIT_POOL_SIZE && u.o.linkedIndex != 0xFF) return Load_Bad(c, n, "linkedIndex", u.o.linkedIndex);
    if (u.action >= ACTION_MAX) return Load_Bad(c, n, "action", u.action);
    if (u.nextAction >= ACTION_MAX && u.nextAction != 0xFF) return Load_Bad(c, n, "nextAction", u.nextAction);
    // Runs up to and including TEAM_POOL_SIZE, one value more than there are teams, unlike the
    // plain pool indexes above.
    if (u.teamIndex > TEAM_POOL_SIZE) return Load_Bad(c, n, "teamIndex", u.teamIndex);
    if (u.drawOffset > 7) return Load_Bad(c, n, "drawOffset", u.drawOffset);
    for (uint8_t step : u.route) {
        // Entries are the eight directions or the end marker 0xFF. The removed marker 0xFE is
        // refused: smoothing closes such gaps before a route is finished.
        if (step > 7 && step != 0xFF) return Load_Bad(c, n, "route entry", step);
    }
    if (!Load_CheckOnMapPosition(c, n, u.o) || !Load_CheckScript(c, n, &u.o.script, g_unitScript)) return false;

    // Waits do not carry over: the script delay here and the animation timer below start again at
    // 0, whatever the file says.
    u.o.script.delay = 0;
    // The owner always counts as having seen its unit. For house 2, a saved 0x01 becomes 0x05.
    u.o.seenByHouses = static_cast<uint8_t>(u.o.seenByHouses | 1 << u.o.houseId);
    u.animTimer = 0;
    // What a file without "TARM" implies; "TARM" may say otherwise.
    if (u.deviation != 0) u.deviatedHouse = HOUSE_VINTA;
    s_stage.units[u.o.index] = u;
    s_stage.unitRead[u.o.index] = true;
    return true;
}

static bool Load_TakeStructure(unsigned n, Structure &s)
{
    const char *c = "BLDG";
    uint16_t index = s.o.index;
    uint8_t type = s.o.type;
    if (index >= STRUCTURE_POOL_SIZE) return Load_Bad(c, n, "index", index);
    // Relies on the range check just above, as the index goes straight into the stage array.
    if (s_stage.structureRead[index]) return Load_Bad(c, n, "index (a second record of the structure)", index);
    if (type >= STRUCTURE_MAX) return Load_Bad(c, n, "type", type);
    // The wall and the two slab records have their fixed places, and nothing else has.
    uint8_t fixedType = index == STRUCTURE_INDEX_WALL        ? STRUCTURE_WALL
                        : index == STRUCTURE_INDEX_CONCRETE4 ? STRUCTURE_CONCRETE4
                        : index == STRUCTURE_INDEX_CONCRETE  ? STRUCTURE_CONCRETE
                                                             : STRUCTURE_INVALID;
    bool fixed = type == STRUCTURE_WALL || type == STRUCTURE_CONCRETE4 || type == STRUCTURE_CONCRETE;
    // Works both ways. At one of the three fixed places the type has to be the one that belongs
    // there; at any other place it must be none of the three. A wall at an ordinary index fails,
    // and so does an ordinary structure at the wall's.
    if (fixedType != STRUCTURE_INVALID ? type != fixedType : fixed) return Load_Bad(c, n, "type at its index", type);
    if (s.o.houseId >= HOUSE_MAX) return Load_Bad(c, n, "houseId", s.o.houseId);
    if (s.creatorHouseId >= HOUSE_MAX) return Load_Bad(c, n, "creatorHouseId", s.creatorHouseId);
    // A yard links the structure it builds and makes structure types; others link and make units.
    bool yard = type == STRUCTURE_CONSTRUCTION_YARD;
    if (s.o.linkedIndex >= (yard ? STRUCTURE_POOL_SIZE : UNIT_POOL_SIZE) && s.o.linkedIndex != 0xFF) {
        return Load_Bad(c, n, "linkedIndex", s.o.linkedIndex);
    }
    unsigned types = yard ? static_cast<unsigned>(STRUCTURE_MAX) : static_cast<unsigned>(UNIT_MAX);
    // 0xFFFE and 0xFFFF are let through as values that name no type.
    if (s.objectType >= types && s.objectType != 0xFFFE && s.objectType != 0xFFFF) {
        return Load_Bad(c, n, "objectType", s.objectType);
    }
    if (s.upgradeLevel > 3) return Load_Bad(c, n, "upgradeLevel", s.upgradeLevel);
    // The script check also sets the program pointer in the record, so it has to run before the
    // record is copied into the stage.
    if (!Load_CheckOnMapPosition(c, n, s.o) || !Load_CheckScript(c, n, &s.o.script, g_structureScript)) return false;
    s_stage.structures[index] = s;
    s_stage.structureRead[index] = true;
    return true;
}

static bool Load_TakeTeam(unsigned n, Team &t)
{
    const char *c = "TEAM";
    if (t.index >= TEAM_POOL_SIZE) return Load_Bad(c, n, "index", t.index);
    if (s_stage.teamRead[t.index]) return Load_Bad(c, n, "index (a second record of the team)", t.index);
    if (t.houseId >= HOUSE_MAX) return Load_Bad(c, n, "houseId", t.houseId);
    if (t.movementType >= MOVEMENT_MAX) return Load_Bad(c, n, "movementType", t.movementType);
    if (t.action >= TEAM_ACTION_MAX) return Load_Bad(c, n, "action", t.action);
    if (t.initialAction >= TEAM_ACTION_MAX) return Load_Bad(c, n, "initialAction", t.initialAction);
    if (!Load_CheckScript(c, n, &t.script, g_teamScript)) return false;
    s_stage.teams[t.index] = t;
    s_stage.teamRead[t.index] = true;
    return true;
}

// The table and the record length belong together here and in the three functions below. If the
// table read more or fewer bytes than the length says, every record after the first would start at
// the wrong place.
static bool Load_PlayersChunk(std::span<const uint8_t> data)
{
    return Load_Records<House>("PLYR", data, g_saveLoadHouse, SAVE_HOUSE_LENGTH, Load_TakeHouse);
}

static bool Load_UnitsChunk(std::span<const uint8_t> data)
{
    return Load_Records<Unit>("UNIT", data, g_saveLoadUnit, SAVE_UNIT_LENGTH, Load_TakeUnit);
}

static bool Load_BuildingsChunk(std::span<const uint8_t> data)
{
    return Load_Records<Structure>("BLDG", data, g_saveLoadStructure, SAVE_STRUCTURE_LENGTH, Load_TakeStructure);
}

static bool Load_TeamsChunk(std::span<const uint8_t> data)
{
    return Load_Records<Team>("TEAM", data, g_saveLoadTeam, SAVE_TEAM_LENGTH, Load_TakeTeam);
}

// Touches the fog alone; ground, owner and contents stay. It serves both the staged cells and the
// live map.
static void Load_VeilCell(MapTile *cell)
{
    cell->overlayTileId = g_tileIdVeiled & 0x7F;
    cell->isUnveiled = 0;
}

static bool Load_MapChunk(std::span<const uint8_t> data)
{
    const char *c = "MAP ";
    uint32_t count;
    if (!Load_RecordCount(c, data, kMapEntryLength, &count)) return false;
    // Each chunk veils the whole map first, cells of an earlier chunk too.
    s_stage.mapRead = true;
    for (uint16_t t = 0; t < kMapCells; t++) {
        // For the first "MAP " chunk no cell is marked yet and nothing happens. Cells without an
        // entry need no veil here, as Load_Apply veils the live map.
        if (s_stage.cellRead[t]) Load_VeilCell(&s_stage.cells[t]);
    }
    ByteReader in(data);
    for (uint32_t n = 0; n < count; n++) {
        uint16_t tile = in.le16();
        // Initialisers in braces are evaluated from left to right, so the four bytes arrive in
        // file order. Function arguments would not guarantee that.
        uint8_t b[4] = {in.u8(), in.u8(), in.u8(), in.u8()};
        if (tile > 0xFFF) return Load_Bad(c, n, "tile", tile);
        MapTile cell{};
        // Undoes the packing of Save_MapChunk: the bytes 0xA3 and 0x0B give ground 0xA3 + 0x100 =
        // 0x1A3 and overlay 5.
        cell.groundTileId = b[0] | (b[1] & 1) << 8;
        cell.overlayTileId = b[1] >> 1;
        cell.houseId = b[2] & 7;
        cell.isUnveiled = b[2] >> 3 & 1;
        cell.hasUnit = b[2] >> 4 & 1;
        cell.hasStructure = b[2] >> 5 & 1;
        cell.hasAnimation = b[2] >> 6 & 1;
        cell.hasExplosion = b[2] >> 7 & 1;
        cell.index = b[3];
        // The index in a cell counts from 1, so 0 names nothing and UNIT_POOL_SIZE itself is the
        // last valid value. A cell flagged for both a unit and a structure has to pass both
        // limits.
        if (cell.hasUnit && (b[3] == 0 || b[3] > UNIT_POOL_SIZE)) return Load_Bad(c, n, "unit index", b[3]);
        if (cell.hasStructure && (b[3] == 0 || b[3] > STRUCTURE_POOL_SIZE)) return Load_Bad(c, n, "structure index", b[3]);
        // A later entry for the same tile replaces the earlier one; repeats are no error here,
        // unlike in the pools.
        s_stage.cells[tile] = cell;
        s_stage.cellRead[tile] = true;
    }
    return true;
}

static bool Load_UnitExtrasChunk(std::span<const uint8_t> data)
{
    const char *c = "TARM";
    uint32_t count;
    if (!Load_RecordCount(c, data, SAVE_UNITEXTRA_LENGTH, &count)) return false;
    ByteReader in(data);
    for (uint32_t n = 0; n < count; n++) {
        SaveUnitIndex index{};
        // A blank unit that serves just to receive the extra fields. The ones wanted are picked
        // out below, so a field added to the table also needs its own array in the stage and a
        // line in Load_Apply.
        Unit extra{};
        if (!SaveLoad_ReadRecord(g_saveLoadUnitIndex, &in, &index) || !SaveLoad_ReadRecord(g_saveLoadUnitExtra, &in, &extra)) {
            return false;
        }
        if (index.index >= UNIT_POOL_SIZE) return Load_Bad(c, n, "unit index", index.index);
        if (extra.deviatedHouse >= HOUSE_MAX) return Load_Bad(c, n, "deviatedHouse", extra.deviatedHouse);
        // Whether the unit has a record is not asked, since "UNIT" may still follow. Extras
        // without a unit have no effect, because Load_Apply looks at them for staged units alone.
        s_stage.extraRead[index.index] = true;
        s_stage.extraFireDelay[index.index] = extra.fireDelay;
        s_stage.extraDeviatedHouse[index.index] = extra.deviatedHouse;
    }
    return true;
}

// The checks that need every chunk: a human house, and link chains among
// the file's units that end.
static bool Load_CheckWhole()
{
    bool human = false;
    for (uint8_t i = 0; i < HOUSE_POOL_SIZE; i++) human = human || (s_stage.houseRead[i] && s_stage.houses[i].flags.human);
    if (!human) {
        Log_Error("Saved game chunk \"PLYR\": no house is the human player's.\n");
        return false;
    }
    // Starts a walk at every staged unit, so a loop is found wherever it lies.
    for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) {
        if (!s_stage.unitRead[i]) continue;
        uint16_t next = i;
        for (uint16_t steps = 0; s_stage.unitRead[next]; steps++) {
            // A chain without a loop meets each unit at most once, so more steps than the pool has
            // units prove a loop. Unit 5 linked to 7 and 7 linked back to 5 ends here.
            if (steps > UNIT_POOL_SIZE) return Load_Bad("UNIT", i, "linkedIndex (the chain loops)", s_stage.units[i].o.linkedIndex);
            next = s_stage.units[next].o.linkedIndex;
            // 0xFF for none leaves here. The test has to stand before the loop condition, which
            // uses the index on unitRead.
            if (next >= UNIT_POOL_SIZE) break;
        }
    }
    return true;
}

// Reads the chunks after "INFO" in file order into the stage.
static bool Load_AllChunks(ByteReader *r)
{
    // Every part of the world: a file lacking one (or whose tag is damaged)
    // would load with all its units, structures or teams gone.
    static const char *const required[] = {"PLYR", "UNIT", "BLDG", "MAP ", "TEAM", "TARM"};
    // Runs parallel to the list above, entry by entry.
    bool seen[6] = {};
    LoadChunk chunk;
    bool broken = false;
    while (Load_NextChunk(r, &chunk, &broken)) {
        // A tag counts as seen even when its chunk is empty, so a world without teams still loads
        // as long as "TEAM" is there.
        for (size_t i = 0; i < 6; i++) seen[i] = seen[i] || Load_TagIs(chunk, required[i]);
        bool ok = true;
        if (Load_TagIs(chunk, "PLYR")) ok = Load_PlayersChunk(chunk.data);
        else if (Load_TagIs(chunk, "UNIT")) ok = Load_UnitsChunk(chunk.data);
        else if (Load_TagIs(chunk, "BLDG")) ok = Load_BuildingsChunk(chunk.data);
        else if (Load_TagIs(chunk, "MAP ")) ok = Load_MapChunk(chunk.data);
        else if (Load_TagIs(chunk, "TEAM")) ok = Load_TeamsChunk(chunk.data);
        else if (Load_TagIs(chunk, "TARM")) ok = Load_UnitExtrasChunk(chunk.data);
        else if (!Load_TagIs(chunk, "NAME") && !Load_TagIs(chunk, "INFO")) {
            char text[5];
            Load_TagText(chunk.tag, text);
            Log_Error("Unknown chunk in savegame: %c%c%c%c (length: %u). Skipped.\n", text[0], text[1], text[2], text[3],
                      static_cast<unsigned>(chunk.data.size()));
        }
        if (!ok) return false;
    }
    // The loop ends in the same way at the form's end and at a chunk that does not fit; this flag
    // tells the two apart.
    if (broken) return false;
    for (size_t i = 0; i < 6; i++) {
        if (!seen[i]) {
            Log_Error("Saved game: no \"%s\" chunk.\n", required[i]);
            return false;
        }
    }
    return true;
}

// The older layout names only the scenario to restart: the campaign step and
// scenario from "INFO", the house from the first human record of "PLYR"
// (66-byte records, flags at offset 4). Only a playable house with a
// scenario file is accepted.
static bool Load_OlderLayout(ByteReader *form, ByteReader *info)
{
    if (!info->has(254)) {
        Log_Error("Saved game chunk \"INFO\": the older layout needs 256 bytes.\n");
        return false;
    }
    // The version's two bytes are already read, so 254 of the 256 remain. Skipping 250 leads to
    // the scenario at offset 252 of the chunk and the campaign step at 254.
    info->skip(250);
    s_stage.olderScenarioId = info->le16();
    s_stage.olderCampaignId = info->le16();
    if (s_stage.olderCampaignId > 8) return Load_Bad("INFO", 0, "g_campaignId", s_stage.olderCampaignId);

    // Back to the first chunk, because the reader stands behind "INFO" and "PLYR" may lie before
    // it.
    form->seek(12);
    LoadChunk chunk;
    bool broken = false;
    bool found = false;
    while (!found && Load_NextChunk(form, &chunk, &broken)) found = Load_TagIs(chunk, "PLYR") && !chunk.data.empty();
    if (!found) {
        Log_Error("Saved game: no \"PLYR\" chunk.\n");
        return false;
    }
    ByteReader houses(chunk.data);
    // Stops at the last whole record; a remainder is ignored here and not refused as in
    // Load_RecordCount.
    while (houses.has(SAVE_HOUSE_LENGTH)) {
        std::span<const uint8_t> record = houses.take(SAVE_HOUSE_LENGTH);
        // Bit 1 of the flag word marks the human player's house.
        if ((Read_LE16(record.data() + 4) & 2) == 0) continue;
        uint16_t house = Read_LE16(record.data());
        if (house > HOUSE_VINTA) return Load_Bad("PLYR", 0, "index of the human house", house);
        char name[16];
        // Scenario 7 gives "SCEN", the house's letter and "007.INI". Even the largest 16-bit
        // number needs 14 characters and the terminator, which fits the 16 bytes.
        snprintf(name, sizeof(name), "SCEN%c%03hu.INI", House_FileLetter(static_cast<uint8_t>(house)), s_stage.olderScenarioId);
        // Asked before anything is reset, so a missing scenario leaves the running game as it is.
        if (!File_Exists(FILE_DIR_DATA, name)) {
            Log_Error("Saved game: the scenario file %s to restart does not exist.\n", name);
            return false;
        }
        s_stage.olderHouseId = static_cast<uint8_t>(house);
        return true;
    }
    Log_Error("Saved game chunk \"PLYR\": no house is the human player's.\n");
    return false;
}

// LOAD_CURRENT means the stage is complete and may be applied; LOAD_OLDER means that only the
// three values for a restart are set.
enum LoadKind { LOAD_FAILED, LOAD_CURRENT, LOAD_OLDER };

// Goes from the outside in: head, "INFO" and its version, then all the other chunks. It writes to
// the stage and leaves the world's records alone, so the caller can still refuse the file.
static LoadKind Load_Parse(std::span<const uint8_t> file)
{
    if (file.size() < 4 || memcmp(file.data(), "FORM", 4) != 0) {
        Log_Error("Invalid magic header in savegame. Not an Tarmisol / Tolm2 savegame.");
        return LOAD_FAILED;
    }
    // The form's length must fit the file: every cut-off file fails here.
    uint32_t formLength = file.size() >= 8 ? Read_BE32(file.data() + 4) : 0;
    // The form must hold at least its 4-byte type and at most what follows the first 8 bytes, so
    // 992 is the limit for a file of 1000.
    if (file.size() < 12 || formLength < 4 || formLength > file.size() - 8) {
        Log_Error("Saved game: the form length %u does not fit the file of %zu bytes.\n", static_cast<unsigned>(formLength),
                  file.size());
        return LOAD_FAILED;
    }
    if (memcmp(file.data() + 8, "SCEN", 4) != 0) {
        Log_Error("Saved game: the form type is not \"SCEN\".\n");
        return LOAD_FAILED;
    }

    // The reader ends where the form ends. Bytes after that are ignored, and no chunk can reach
    // into them.
    ByteReader form(file.first(8 + static_cast<size_t>(formLength)));
    form.seek(12);
    LoadChunk chunk;
    bool broken = false;
    bool found = false;
    while (!found && Load_NextChunk(&form, &chunk, &broken)) found = Load_TagIs(chunk, "INFO");
    // Load_NextChunk has already logged the reason.
    if (broken) return LOAD_FAILED;
    if (!found || chunk.data.size() < 2) {
        Log_Error("Saved game: no \"INFO\" chunk with a version.\n");
        return LOAD_FAILED;
    }
    ByteReader info(chunk.data);
    uint16_t version = info.le16();
    if (version == SAVE_VERSION_OLDER) return Load_OlderLayout(&form, &info) ? LOAD_OLDER : LOAD_FAILED;
    if (version != SAVE_VERSION) {
        Log_Error("Saved game chunk \"INFO\": version 0x%04X is not one this program reads.\n", version);
        return LOAD_FAILED;
    }
    if (!Load_InfoChunk(&info, static_cast<uint32_t>(chunk.data.size() - 2))) return LOAD_FAILED;
    // The unit program comes with the tile set: both are there before script
    // positions are checked against it.
    if (g_tileGroupMap == nullptr) Sprites_LoadIconFile();

    // Starts over from the first chunk, since the search for "INFO" may have gone past others.
    form.seek(12);
    if (!Load_AllChunks(&form) || !Load_CheckWhole()) return LOAD_FAILED;
    return LOAD_CURRENT;
}

// A reference into the pools; one naming no record of the file is none, as is
// an index beyond the pool.
static Unit *Load_UnitRef(uint16_t index)
{
    // Asks the stage and not the pool, because Load_ApplyInfo runs before the units are copied in.
    // The pointer leads to a slot that Load_Apply fills afterwards.
    return index < UNIT_POOL_SIZE && s_stage.unitRead[index] ? Unit_PoolGet(index) : nullptr;
}

static Structure *Load_StructureRef(uint16_t index)
{
    return index < STRUCTURE_POOL_SIZE && s_stage.structureRead[index] ? Structure_PoolGet(index) : nullptr;
}

static void Load_ApplyInfo()
{
    const SaveInfo &info = s_stage.info;
    g_scenario = info.scenario;
    g_tacticalPos = info.tacticalPos;
    // The current and the next position get the same value, so no move from the previous game
    // stays pending. The map cursor below is treated alike.
    g_tacticalPosNext = info.tacticalPos;
    g_mapCursorPos = info.mapCursorPos;
    g_mapCursorPosNext = info.mapCursorPos;
    g_selectionTypeNext = info.selectionType;
    g_placingStructureType = info.placingStructureType;
    g_placingFactoryPos = info.placingFactoryPos;
    g_placingStructure = Load_StructureRef(info.placingStructure);
    g_selectedUnit = Load_UnitRef(info.selectedUnit);
    g_targetingUnit = Load_UnitRef(info.targetingUnit);
    g_targetingAction = info.targetingAction;
    g_playedRegions = info.playedRegions;
    g_scenarioId = info.scenarioId;
    g_campaignId = info.campaignId;
    g_hintsSeenMessage = info.hintsSeenMessage;
    g_hintsSeenOther = info.hintsSeenOther;
    // Places the start so far back that the same time has elapsed: with the timer at 10000 and
    // 3000 saved, the start is 7000.
    g_scenarioStartTick = g_timerGame - info.scenarioTime;
    // The second copy is read last and wins.
    g_creditsOverStorage = info.creditsOverStorageAgain;
    memcpy(g_starportStock, info.starportStock, sizeof(g_starportStock));
    g_missileCountdown = info.missileCountdown;
    g_missileUnit = Load_UnitRef(info.missileUnit);
    g_starportOrderStructure = info.starportOrderStructure;
}

// The checked stage into the freshly reset world.
static void Load_Apply()
{
    // Must come first, as everything below fills the emptied world. There is no way back from
    // here, which is why all checks lie behind.
    Game_ResetWorld();
    // Stays raised until every pool is filled, so that the iterators return records off the map
    // and the unit caps do not apply.
    g_loadInProgress++;
    Load_ApplyInfo();
    // Needs the seed that Load_ApplyInfo has just put into g_scenario, and must precede the map
    // cells, which are laid over the generated ground.
    Map_GenerateTerrain(g_scenario.mapSeed);

    for (uint8_t n = 0; n < s_stage.houseCount; n++) {
        uint8_t index = s_stage.houseOrder[n];
        House *h = House_PoolAllocate(index);
        *h = s_stage.houses[index];
        // The assignment above has overwritten the whole record, flags included, so the mark that
        // the slot is taken is set again.
        h->flags.used = 1;
        // Load_CheckWhole has made sure that there is such a house. Should there be several, the
        // last one in file order becomes the player's.
        if (h->flags.human) {
            g_playerHouse = h;
            g_playerHouseId = index;
        }
    }

    for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) {
        if (!s_stage.unitRead[i]) continue;
        Unit *u = Unit_PoolGet(i);
        *u = s_stage.units[i];
        // Has to follow the copy, which would otherwise overwrite it. The deviated house from
        // "TARM" replaces the one Load_TakeUnit assumed.
        if (s_stage.extraRead[i]) {
            u->fireDelay = s_stage.extraFireDelay[i];
            u->deviatedHouse = s_stage.extraDeviatedHouse[i];
        }
    }
    // The records went straight into their slots, so the pool has to build its live list from
    // them.
    Unit_PoolRelist();

    for (uint16_t i = 0; i < STRUCTURE_POOL_SIZE; i++) {
        if (s_stage.structureRead[i]) *Structure_PoolGet(i) = s_stage.structures[i];
    }
    Structure_PoolRelist();
    // Needs the campaign step and the owners' records in place.
    for (uint16_t i = 0; i < STRUCTURE_POOL_SIZE; i++) {
        Structure *s = Structure_PoolGet(i);
        if (s_stage.structureRead[i] && s->upgradePoints == 0 && Structure_CanUpgrade(s)) s->upgradePoints = 100;
    }

    // Veiling everything first is what allows the save to leave out veiled cells with unchanged
    // ground.
    if (s_stage.mapRead) {
        for (MapTile &cell : g_mapTiles) Load_VeilCell(&cell);
    }
    for (uint16_t t = 0; t < kMapCells; t++) {
        if (!s_stage.cellRead[t]) continue;
        g_mapTiles[t] = s_stage.cells[t];
        // Marks ground that differs from the generated one. If 130 was generated and 131 loaded,
        // the cell gets the mark, and the next save writes it again.
        if (g_mapTiles[t].groundTileId != g_terrainCopy[t]) g_terrainCopy[t] |= 0x8000;
    }

    for (uint16_t i = 0; i < TEAM_POOL_SIZE; i++) {
        if (s_stage.teamRead[i]) *Team_PoolGet(i) = s_stage.teams[i];
    }
    Team_PoolRelist();
    g_loadInProgress--;
}

// The whole file into s_fileBytes: its length, -1 when it cannot be opened
// and -2 when it cannot be read whole (each with its error printed).
static long Load_ReadFile(const char *filename)
{
    FILE *stream = File_OpenStream(FILE_DIR_PERSONAL, filename, "rb");
    if (stream == nullptr) {
        Log_Error("Failed to open file '%s' for reading.\n", filename);
        return -1;
    }
    size_t length = fread(s_fileBytes, 1, sizeof(s_fileBytes), stream);
    // A file that just fills the buffer is fine. Only one more byte to read shows that it is too
    // long.
    bool tooLong = length == sizeof(s_fileBytes) && fgetc(stream) != EOF;
    // Covers the fread and the extra fgetc, and has to be asked before the stream is closed.
    bool failed = ferror(stream) != 0;
    fclose(stream);
    if (tooLong) Log_Error("Saved game '%s' is larger than any saved game.\n", filename);
    else if (failed) Log_Error("Saved game '%s' could not be read.\n", filename);
    return tooLong || failed ? -2 : static_cast<long>(length);
}

// Every false result comes before Game_ResetWorld, so a refused file leaves the running game's
// records in place.
bool Load_GameFile(const char *filename)
{
    if (filename == nullptr) return false;
    long length = Load_ReadFile(filename);
    // Load_ReadFile has reported this one. Its -2 goes on instead, to the closing message shared
    // by all other failures.
    if (length == -1) return false;

    memset(&s_stage, 0, sizeof(s_stage));
    // A negative length is sorted out before the cast, which would turn it into a huge size.
    LoadKind kind = length < 0 ? LOAD_FAILED : Load_Parse(std::span<const uint8_t>(s_fileBytes, static_cast<size_t>(length)));
    if (kind == LOAD_FAILED) {
        Log_Error("Error while loading savegame '%s'.\n", filename);
        return false;
    }

    if (kind == LOAD_OLDER) {
        // No records are filled in for the older layout. Just the scenario, campaign step and
        // house are set, and the player is told by a message.
        Game_ResetWorld();
        g_scenarioId = s_stage.olderScenarioId;
        g_campaignId = s_stage.olderCampaignId;
        g_playerHouseId = s_stage.olderHouseId;
        g_gameMode = 2;
        const char *text = String_Get(338);
        // The text goes through "%s", so a percent sign in it is not taken as a format, and a
        // missing string shows as an empty one.
        MessageBox_Show("%s", 0xFFFF, text != nullptr ? text : "");
        return true;
    }

    Load_Apply();
    if (g_gameMode != 2) Game_PrepareWorld();
    return true;
}
