/*
 * Turns game records into a fixed byte layout and back, driven by tables that give each field's
 * file type, memory type and place in the struct. SaveLoad_WriteRecord and SaveLoad_ReadRecord
 * walk a table row by row, recursing into nested tables, and pass every value through one 32-bit
 * integer between its two forms. Output goes through SaveWriter, which fills a buffer of given
 * size, and input comes from a ByteReader; both carry an ok flag that ends the walk once it is
 * false. Row order and file types are the file format itself, so the tables are checked for size
 * when compiled.
 */
#include "world/saveload.h"

#include "frame/log.h"
#include "world/house.h"
#include "world/object.h"
#include "world/script.h"
#include "world/structure.h"
#include "world/team.h"
#include "world/unit.h"

#include <cstring>
#include <utility>

// Appends n bytes or none at all. Every other append goes through here, so this is the one bounds
// check they need. A failure is sticky: ok stays false and later writes do nothing, which lets a
// caller write a whole run and test ok once at the end.
void SaveWriter::bytes(const void *source, size_t n)
{
    // Comparing with the room left, rather than testing pos + n against the size, cannot overflow
    // for a huge n. It relies on pos never passing data.size(), which holds because pos only grows
    // here after this test.
    if (!ok || n > data.size() - pos) {
        ok = false;
        return;
    }
    memcpy(data.data() + pos, source, n);
    pos += n;
}

void SaveWriter::u8(uint8_t v)
{
    bytes(&v, 1);
}

// Values inside records are stored low byte first whatever the host's byte order: 0x0290 becomes
// 90 02. Building the bytes first means a value that does not fit is left out whole, not cut in
// half.
void SaveWriter::le16(uint16_t v)
{
    uint8_t b[2];
    Write_LE16(b, v);
    bytes(b, 2);
}

void SaveWriter::le32(uint32_t v)
{
    uint8_t b[4];
    Write_LE32(b, v);
    bytes(b, 4);
}

// High byte first, unlike the record values; the table walk below uses only u8, le16 and le32.
void SaveWriter::be32(uint32_t v)
{
    uint8_t b[4];
    Write_BE32(b, v);
    bytes(b, 4);
}

// Overwrites four bytes that were already written and leaves pos alone, so a value known only
// later can be filled in. With pos at 20, at may be 16 but not 17, since only three written bytes
// follow 17.
void SaveWriter::patchBE32(size_t at, uint32_t v)
{
    // The order of the tests matters: pos - at is unsigned and would wrap to a huge number if at
    // were past pos.
    if (!ok || at > pos || pos - at < 4) {
        ok = false;
        return;
    }
    Write_BE32(data.data() + at, v);
}

// Rows are made by these helpers only, which check at compile time that the
// memory type fits the field it names.
constexpr size_t SaveLoad_MemorySize(SaveLoadType type)
{
    // The default of 0 covers the types with no plain value in memory: nested tables, callbacks
    // and filler.
    switch (type) {
    case SLDT_U8: case SLDT_I8: return 1;
    case SLDT_U16: case SLDT_I16: return 2;
    case SLDT_U32: case SLDT_I32: return 4;
    case SLDT_HOUSEFLAGS: return sizeof(HouseFlags);
    case SLDT_OBJECTFLAGS: return sizeof(ObjectFlags);
    case SLDT_TEAMFLAGS: return sizeof(TeamFlags);
    default: return 0;
    }
}

// Never defined: a row whose memory type does not fit its field stops the
// build where the row is evaluated.
void SaveLoad_RowDoesNotFitItsField();

// Builds one row, always at compile time because it is consteval. Reaching the call to the
// undefined, non-constexpr function makes the expression non-constant, and that is the build
// error. It checks the size of plain fields, and that a nested table or a callback is given
// exactly when the memory type asks for one. The file type is not checked, as it may rightly
// differ from the memory type.
consteval SaveLoadField SaveLoad_Row(size_t offset, size_t size, SaveLoadType file, SaveLoadType memory,
                                     size_t count = 1, size_t stride = 0, const SaveLoadField *nested = nullptr,
                                     SaveLoadCallback callback = nullptr)
{
    bool sized = memory != SLDT_NESTED && memory != SLDT_CALLBACK && memory != SLDT_NULL;
    if (sized && size != SaveLoad_MemorySize(memory)) SaveLoad_RowDoesNotFitItsField();
    if ((memory == SLDT_NESTED) != (nested != nullptr) || (memory == SLDT_CALLBACK) != (callback != nullptr)) {
        SaveLoad_RowDoesNotFitItsField();
    }
    return SaveLoadField{static_cast<uint32_t>(offset), file, memory, static_cast<uint16_t>(count), nested,
                         static_cast<uint32_t>(stride), callback};
}

// Used only inside sizeof, so no object is ever made; it also accepts paths such as position.x.
#define SL_MEMBER(R, m) std::declval<R &>().m
#define SL_FIELD(R, m, file, memory) SaveLoad_Row(offsetof(R, m), sizeof(SL_MEMBER(R, m)), file, memory)
// The element count comes from the array's declaration, so resizing the array in its struct also
// changes the file layout. The length checks after the tables catch that.
#define SL_ARRAY(R, m, file, memory)                                                                          \
    SaveLoad_Row(offsetof(R, m), sizeof(SL_MEMBER(R, m)[0]), file, memory,                                    \
                 sizeof(SL_MEMBER(R, m)) / sizeof(SL_MEMBER(R, m)[0]), sizeof(SL_MEMBER(R, m)[0]))
// The stride is the member's size divided by count, so count must equal the number of elements, or
// be 1 for a single struct. The size is passed as 0 because nested rows skip the size check.
#define SL_NESTED(R, m, table, count)                                                                         \
    SaveLoad_Row(offsetof(R, m), 0, SLDT_NESTED, SLDT_NESTED, count, sizeof(SL_MEMBER(R, m)) / (count), table)
// Filler that keeps the layout's place: writes zero, and on reading takes the bytes and drops
// them. Its file type is not SLDT_NULL, so it does not end the table as SL_END does.
#define SL_ZERO(file) SaveLoad_Row(0, 0, file, SLDT_NULL)
#define SL_END SaveLoad_Row(0, 0, SLDT_NULL, SLDT_NULL, 0)

// Position as a count of code words; 0 also stands for a script that does not run.
static uint32_t SaveLoad_ScriptPositionField(void *record, uint32_t value, bool loading)
{
    // Callbacks get the start of the record, not the field, so the row's offset plays no part
    // here. When loading, the value is stored unchanged, so a 0 comes back as position 0 and not
    // as SCRIPT_NO_INSTRUCTION; the returned value is then ignored.
    ScriptState *state = static_cast<ScriptState *>(record);
    if (loading) {
        state->instruction = value;
        return 0;
    }
    return state->instruction == SCRIPT_NO_INSTRUCTION ? 0 : state->instruction;
}

// Tables that are nested elsewhere must be defined before the tables that point to them, hence the
// inner-to-outer order from here on.
constexpr SaveLoadField g_saveLoadReinforcement[] = {
    SL_FIELD(Reinforcement, unitIndex, SLDT_U16, SLDT_U16),
    SL_FIELD(Reinforcement, location, SLDT_U16, SLDT_U16),
    SL_FIELD(Reinforcement, timeLeft, SLDT_U16, SLDT_U16),
    SL_FIELD(Reinforcement, timeBetween, SLDT_U16, SLDT_U16),
    SL_FIELD(Reinforcement, repeat, SLDT_U16, SLDT_U16),
    SL_END,
};

constexpr SaveLoadField g_saveLoadScenario[] = {
    SL_FIELD(Scenario, score, SLDT_U16, SLDT_U16),
    SL_FIELD(Scenario, winFlags, SLDT_U16, SLDT_U16),
    SL_FIELD(Scenario, loseFlags, SLDT_U16, SLDT_U16),
    SL_FIELD(Scenario, mapSeed, SLDT_U32, SLDT_U32),
    SL_FIELD(Scenario, mapScale, SLDT_U16, SLDT_U16),
    SL_FIELD(Scenario, timeOut, SLDT_U16, SLDT_U16),
    SL_ARRAY(Scenario, pictureBriefing, SLDT_U8, SLDT_U8),
    SL_ARRAY(Scenario, pictureWin, SLDT_U8, SLDT_U8),
    SL_ARRAY(Scenario, pictureLose, SLDT_U8, SLDT_U8),
    SL_ARRAY(Scenario, scoreCounters, SLDT_U16, SLDT_U16),
    SL_NESTED(Scenario, reinforcements, g_saveLoadReinforcement, 16),
    SL_END,
};

// selectionType and placingStructureType are words in memory but one signed byte in the file.
// 0xFFFF is written as FF, and reading sign-extends it back to 0xFFFF. With SLDT_U8 as the file
// type it would return as 0x00FF. Only values from -128 to 127, seen as signed, survive the trip.
constexpr SaveLoadField g_saveLoadInfo[] = {
    SL_NESTED(SaveInfo, scenario, g_saveLoadScenario, 1),
    SL_FIELD(SaveInfo, creditsOverStorage, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, tacticalPos, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, mapCursorPos, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, selectionType, SLDT_I8, SLDT_U16),
    SL_FIELD(SaveInfo, placingStructureType, SLDT_I8, SLDT_U16),
    SL_FIELD(SaveInfo, placingFactoryPos, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, placingStructure, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, selectedUnit, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, targetingUnit, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, targetingAction, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, playedRegions, SLDT_U32, SLDT_U32),
    SL_FIELD(SaveInfo, scenarioId, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, campaignId, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, hintsSeenMessage, SLDT_U32, SLDT_U32),
    SL_FIELD(SaveInfo, hintsSeenOther, SLDT_U32, SLDT_U32),
    SL_FIELD(SaveInfo, scenarioTime, SLDT_U32, SLDT_U32),
    SL_FIELD(SaveInfo, creditsOverStorageAgain, SLDT_U16, SLDT_U16),
    SL_ARRAY(SaveInfo, starportStock, SLDT_I16, SLDT_I16),
    SL_FIELD(SaveInfo, missileCountdown, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, missileUnit, SLDT_U16, SLDT_U16),
    SL_FIELD(SaveInfo, starportOrderStructure, SLDT_U16, SLDT_U16),
    SL_END,
};

// The position row goes through a callback because its memory form has a special value for a
// script that does not run. The fixed fields take 15 bytes, and the two arrays together must
// supply 20 words to reach the 55 checked below.
constexpr SaveLoadField g_saveLoadScript[] = {
    SL_FIELD(ScriptState, delay, SLDT_U16, SLDT_U16),
    SaveLoad_Row(offsetof(ScriptState, instruction), 0, SLDT_U32, SLDT_CALLBACK, 1, 0, nullptr,
                 SaveLoad_ScriptPositionField),
    SL_ZERO(SLDT_U32),
    SL_FIELD(ScriptState, returnValue, SLDT_U16, SLDT_U16),
    SL_FIELD(ScriptState, framePointer, SLDT_U8, SLDT_U8),
    SL_FIELD(ScriptState, stackPointer, SLDT_U8, SLDT_U8),
    SL_ARRAY(ScriptState, variables, SLDT_U16, SLDT_U16),
    SL_ARRAY(ScriptState, stack, SLDT_U16, SLDT_U16),
    SL_FIELD(ScriptState, inSubroutine, SLDT_U8, SLDT_U8),
    SL_END,
};

// Shared head of units and structures: 16 bytes of its own fields and then the 55-byte script, 71
// in all.
constexpr SaveLoadField g_saveLoadObject[] = {
    SL_FIELD(Object, index, SLDT_U16, SLDT_U16),
    SL_FIELD(Object, type, SLDT_U8, SLDT_U8),
    SL_FIELD(Object, linkedIndex, SLDT_U8, SLDT_U8),
    SL_FIELD(Object, flags, SLDT_U32, SLDT_OBJECTFLAGS),
    SL_FIELD(Object, houseId, SLDT_U8, SLDT_U8),
    SL_FIELD(Object, seenByHouses, SLDT_U8, SLDT_U8),
    SL_FIELD(Object, position.x, SLDT_U16, SLDT_U16),
    SL_FIELD(Object, position.y, SLDT_U16, SLDT_U16),
    SL_FIELD(Object, hitpoints, SLDT_U16, SLDT_U16),
    SL_NESTED(Object, script, g_saveLoadScript, 1),
    SL_END,
};

// The house table reads the slots as plain words two bytes apart, so the struct may have no
// padding and packedTile must be the second word of each slot.
static_assert(sizeof(RebuildSlot) == 4 && offsetof(RebuildSlot, packedTile) == 2,
              "the rebuild slots are stored as one run of ten words");

// index is one byte in memory but a word in the file, so its high byte is written as 0 and dropped
// on reading. The rebuild slots use a hand-made row, since SL_ARRAY would take a whole four-byte
// slot as one element.
constexpr SaveLoadField g_saveLoadHouse[] = {
    SL_FIELD(House, index, SLDT_U16, SLDT_U8),
    SL_FIELD(House, harvesterPending, SLDT_U16, SLDT_U16),
    SL_FIELD(House, flags, SLDT_U16, SLDT_HOUSEFLAGS),
    SL_FIELD(House, unitCount, SLDT_U16, SLDT_U16),
    SL_FIELD(House, unitCountMax, SLDT_U16, SLDT_U16),
    SL_FIELD(House, seenEnemyUnits, SLDT_U16, SLDT_U16),
    SL_FIELD(House, seenAlliedUnits, SLDT_U16, SLDT_U16),
    SL_FIELD(House, ownedTypes, SLDT_U32, SLDT_U32),
    SL_FIELD(House, credits, SLDT_U16, SLDT_U16),
    SL_FIELD(House, storage, SLDT_U16, SLDT_U16),
    SL_FIELD(House, powerOutput, SLDT_U16, SLDT_U16),
    SL_FIELD(House, powerUsage, SLDT_U16, SLDT_U16),
    SL_FIELD(House, windtrapCount, SLDT_U16, SLDT_U16),
    SL_FIELD(House, creditsQuota, SLDT_U16, SLDT_U16),
    SL_FIELD(House, basePosition.x, SLDT_U16, SLDT_U16),
    SL_FIELD(House, basePosition.y, SLDT_U16, SLDT_U16),
    SL_ZERO(SLDT_U16),
    SL_FIELD(House, enemyWarningCountdown, SLDT_U16, SLDT_U16),
    SL_FIELD(House, wormWarningCountdown, SLDT_U16, SLDT_U16),
    SL_FIELD(House, attackWarningCountdown, SLDT_U16, SLDT_U16),
    SL_FIELD(House, starportCountdown, SLDT_U16, SLDT_U16),
    SL_FIELD(House, starportOrderHead, SLDT_U16, SLDT_U16),
    SaveLoad_Row(offsetof(House, rebuildSlots), 2, SLDT_U16, SLDT_U16, 10, 2),
    SL_END,
};

constexpr SaveLoadField g_saveLoadStructure[] = {
    SL_NESTED(Structure, o, g_saveLoadObject, 1),
    SL_FIELD(Structure, creatorHouseId, SLDT_U16, SLDT_U16),
    SL_FIELD(Structure, frameOffset, SLDT_U16, SLDT_U16),
    SL_ZERO(SLDT_U8),
    SL_FIELD(Structure, objectType, SLDT_U16, SLDT_U16),
    SL_FIELD(Structure, upgradeLevel, SLDT_U8, SLDT_U8),
    SL_FIELD(Structure, upgradePoints, SLDT_U8, SLDT_U8),
    SL_FIELD(Structure, countdown, SLDT_U16, SLDT_U16),
    SL_FIELD(Structure, fraction, SLDT_U16, SLDT_U16),
    SL_FIELD(Structure, state, SLDT_I16, SLDT_I16),
    SL_FIELD(Structure, hitpointCap, SLDT_U16, SLDT_U16),
    SL_END,
};

// The three filler bytes after houseId have offset and stride 0; rows with memory type SLDT_NULL
// never touch the record.
constexpr SaveLoadField g_saveLoadTeam[] = {
    SL_FIELD(Team, index, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, flags, SLDT_U16, SLDT_TEAMFLAGS),
    SL_FIELD(Team, memberCount, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, minMembers, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, maxMembers, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, movementType, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, action, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, initialAction, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, houseId, SLDT_U8, SLDT_U8),
    SaveLoad_Row(0, 0, SLDT_U8, SLDT_NULL, 3),
    SL_FIELD(Team, position.x, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, position.y, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, flankTile, SLDT_U16, SLDT_U16),
    SL_FIELD(Team, target, SLDT_U16, SLDT_U16),
    SL_NESTED(Team, script, g_saveLoadScript, 1),
    SL_END,
};

constexpr SaveLoadField g_saveLoadOrientation[] = {
    SL_FIELD(Orientation, turnSpeed, SLDT_I8, SLDT_I8),
    SL_FIELD(Orientation, targetDirection, SLDT_I8, SLDT_I8),
    SL_FIELD(Orientation, currentDirection, SLDT_I8, SLDT_I8),
    SL_END,
};

// fireDelay is a word in memory but only its low byte fits here: 300 is stored as 44. The full
// word is in g_saveLoadUnitExtra, so when both are read into the same unit, this table has to come
// first or the full value is lost.
constexpr SaveLoadField g_saveLoadUnit[] = {
    SL_NESTED(Unit, o, g_saveLoadObject, 1),
    SL_ZERO(SLDT_U16),
    SL_FIELD(Unit, stepGoal.x, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, stepGoal.y, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, home, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, action, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, nextAction, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, fireDelay, SLDT_U8, SLDT_U16),
    SL_FIELD(Unit, stepDistance, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, attackTarget, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, moveTarget, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, load, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, deviation, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, prevPosition.x, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, prevPosition.y, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, prevPosition2.x, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, prevPosition2.y, SLDT_U16, SLDT_U16),
    SL_NESTED(Unit, orientation, g_saveLoadOrientation, 2),
    SL_FIELD(Unit, stepPerTick, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, stepAccumulator, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, speed, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, speedPercent, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, drawOffset, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, animFrame, SLDT_I8, SLDT_I8),
    SL_FIELD(Unit, blinkCounter, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, teamIndex, SLDT_U8, SLDT_U8),
    SL_FIELD(Unit, animTimer, SLDT_U16, SLDT_U16),
    SL_ARRAY(Unit, route, SLDT_U8, SLDT_U8),
    SL_END,
};

constexpr SaveLoadField g_saveLoadUnitIndex[] = {
    SL_FIELD(SaveUnitIndex, index, SLDT_U16, SLDT_U16),
    SL_END,
};

// Fields of a unit that the main unit table lacks or cuts short. Together with the index in
// g_saveLoadUnitIndex, a record is 2 + 16 = 18 bytes, of which the last 13 are filler.
constexpr SaveLoadField g_saveLoadUnitExtra[] = {
    SL_FIELD(Unit, fireDelay, SLDT_U16, SLDT_U16),
    SL_FIELD(Unit, deviatedHouse, SLDT_U8, SLDT_U8),
    SL_ZERO(SLDT_U8),
    SaveLoad_Row(0, 0, SLDT_U16, SLDT_NULL, 6),
    SL_END,
};

// These catch a row added, removed or changed in width. They cannot catch two rows of equal width
// being swapped, which would compile and silently misread existing files.
static_assert(SaveLoad_TableLength(g_saveLoadInfo) == SAVE_INFO_LENGTH);
static_assert(SaveLoad_TableLength(g_saveLoadScenario) == 228);
static_assert(SaveLoad_TableLength(g_saveLoadReinforcement) == 10);
static_assert(SaveLoad_TableLength(g_saveLoadObject) == 71);
static_assert(SaveLoad_TableLength(g_saveLoadScript) == 55);
static_assert(SaveLoad_TableLength(g_saveLoadHouse) == SAVE_HOUSE_LENGTH);
static_assert(SaveLoad_TableLength(g_saveLoadStructure) == SAVE_STRUCTURE_LENGTH);
static_assert(SaveLoad_TableLength(g_saveLoadTeam) == SAVE_TEAM_LENGTH);
static_assert(SaveLoad_TableLength(g_saveLoadUnit) == SAVE_UNIT_LENGTH);
static_assert(SaveLoad_TableLength(g_saveLoadOrientation) == 3);
static_assert(SaveLoad_TableLength(g_saveLoadUnitIndex) + SaveLoad_TableLength(g_saveLoadUnitExtra) ==
              SAVE_UNITEXTRA_LENGTH);

// Reached when a row holds a type the walk cannot handle, for instance a flags type used as the
// file type, which SaveLoad_Row lets through. It points to a mistake in a table, not to a bad
// file.
static void SaveLoad_DescriptionError()
{
    Log_Error("Error in Save/Load structure descriptions");
}

// Each flag gets a fixed bit instead of the struct being copied raw, because the placing of
// bit-fields is up to the compiler. A house that is used, human and has radarOn gives 1 + 2 + 16 =
// 19.
static uint32_t SaveLoad_HouseFlagsWord(const uint8_t *p)
{
    HouseFlags f;
    memcpy(&f, p, sizeof(f));
    return f.used | f.human << 1 | f.isAttacked << 2 | f.enemySighted << 3 | f.radarOn << 4;
}

// The reverse of SaveLoad_HouseFlagsWord, with the same bit numbers; the two must change together.
// Starting from a cleared struct drops any higher bits found in the file.
static void SaveLoad_StoreHouseFlags(uint8_t *p, uint32_t v)
{
    HouseFlags f{};
    f.used = v & 1;
    f.human = v >> 1 & 1;
    f.isAttacked = v >> 2 & 1;
    f.enemySighted = v >> 3 & 1;
    f.radarOn = v >> 4 & 1;
    memcpy(p, &f, sizeof(f));
}

// Copying through memcpy avoids the aliasing and alignment trouble of casting a byte pointer to T.
template <typename T>
static T SaveLoad_Load(const uint8_t *p)
{
    T v;
    memcpy(&v, p, sizeof(v));
    return v;
}

template <typename T>
static void SaveLoad_Store(uint8_t *p, T v)
{
    memcpy(p, &v, sizeof(v));
}

// Walks the table up to the row whose file type is SLDT_NULL. Each element is first widened to 32
// bits by its memory type, then cut to the width of its file type. A false return may leave part
// of the record in the writer.
static bool SaveLoad_Write(const SaveLoadField *table, SaveWriter *out, const uint8_t *record)
{
    for (const SaveLoadField *f = table; f->fileType != SLDT_NULL; f++) {
        for (uint16_t i = 0; i < f->count; i++) {
            const uint8_t *p = record + f->offset + static_cast<size_t>(i) * f->stride;
            uint32_t v = 0;
            switch (f->memoryType) {
            case SLDT_U8: v = *p; break;
            case SLDT_U16: v = SaveLoad_Load<uint16_t>(p); break;
            case SLDT_U32: case SLDT_I32: v = SaveLoad_Load<uint32_t>(p); break;
            // Sign extension keeps a negative value right when the file type is wider: -3 becomes
            // 0xFFFFFFFD, whose low word is still -3.
            case SLDT_I8: v = static_cast<uint32_t>(static_cast<int32_t>(SaveLoad_Load<int8_t>(p))); break;
            case SLDT_I16: v = static_cast<uint32_t>(static_cast<int32_t>(SaveLoad_Load<int16_t>(p))); break;
            // The cast is needed because one callback signature serves both directions; with
            // loading false the callback is expected to leave the record alone.
            case SLDT_CALLBACK: v = f->callback(const_cast<uint8_t *>(record), 0, false); break;
            case SLDT_NESTED:
                if (!SaveLoad_Write(f->nested, out, p)) return false;
                // The nested call has already written its bytes, so the file type switch below
                // must be skipped; SLDT_NESTED would end in its error case.
                continue;
            case SLDT_HOUSEFLAGS: v = SaveLoad_HouseFlagsWord(p); break;
            // The mask is applied both here and on reading, so a file can neither carry nor set
            // flags outside it.
            case SLDT_OBJECTFLAGS: v = Object_FlagsToWord(SaveLoad_Load<ObjectFlags>(p)) & OBJECTFLAGS_SAVE_MASK; break;
            case SLDT_TEAMFLAGS: v = SaveLoad_Load<TeamFlags>(p).used; break;
            case SLDT_NULL: v = 0; break;
            default: SaveLoad_DescriptionError(); return false;
            }
            switch (f->fileType) {
            case SLDT_U8: case SLDT_I8: out->u8(static_cast<uint8_t>(v)); break;
            case SLDT_U16: case SLDT_I16: out->le16(static_cast<uint16_t>(v)); break;
            case SLDT_U32: case SLDT_I32: out->le32(v); break;
            case SLDT_CALLBACK: break;
            default: SaveLoad_DescriptionError(); return false;
            }
            if (!out->ok) return false;
        }
    }
    return true;
}

// Mirror of SaveLoad_Write: the file type decides how many bytes are taken and how they are
// widened, the memory type how the value is stored. Both must handle the same types, or a record
// that can be written could not be read back.
static bool SaveLoad_Read(const SaveLoadField *table, ByteReader *in, uint8_t *record)
{
    for (const SaveLoadField *f = table; f->fileType != SLDT_NULL; f++) {
        for (uint16_t i = 0; i < f->count; i++) {
            uint8_t *p = record + f->offset + static_cast<size_t>(i) * f->stride;
            uint32_t v = 0;
            switch (f->fileType) {
            case SLDT_U8: v = in->u8(); break;
            case SLDT_U16: v = in->le16(); break;
            case SLDT_U32: case SLDT_I32: v = in->le32(); break;
            case SLDT_I8: v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(in->u8()))); break;
            case SLDT_I16: v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(in->le16()))); break;
            // Neither takes input here: a nested table reads its own bytes below, and a callback
            // row with this file type would simply be called with 0.
            case SLDT_CALLBACK: case SLDT_NESTED: break;
            default: SaveLoad_DescriptionError(); return false;
            }
            // Tested before the store, so a value read past the end of the input never reaches the
            // record. Fields stored earlier stay changed.
            if (!in->ok) return false;
            switch (f->memoryType) {
            case SLDT_U8: case SLDT_I8: *p = static_cast<uint8_t>(v); break;
            case SLDT_U16: case SLDT_I16: SaveLoad_Store(p, static_cast<uint16_t>(v)); break;
            case SLDT_U32: case SLDT_I32: SaveLoad_Store(p, v); break;
            case SLDT_CALLBACK: f->callback(record, v, true); break;
            case SLDT_NESTED:
                if (!SaveLoad_Read(f->nested, in, p)) return false;
                break;
            case SLDT_HOUSEFLAGS: SaveLoad_StoreHouseFlags(p, v); break;
            case SLDT_OBJECTFLAGS: SaveLoad_Store(p, Object_FlagsFromWord(v & OBJECTFLAGS_SAVE_MASK)); break;
            case SLDT_TEAMFLAGS: {
                TeamFlags t{};
                t.used = v & 1;
                SaveLoad_Store(p, t);
                break;
            }
            case SLDT_NULL: break;
            default: SaveLoad_DescriptionError(); return false;
            }
        }
    }
    return true;
}

// The table must describe the very struct that record points to; the void pointer hides any
// mismatch from the compiler. The result is false if the writer ran out of room, or had already
// failed.
bool SaveLoad_WriteRecord(const SaveLoadField *table, SaveWriter *out, const void *record)
{
    return SaveLoad_Write(table, out, static_cast<const uint8_t *>(record));
}

// Fields with no row in the table keep their earlier contents, so the caller must set them itself.
// Values are not checked for sense, only for being present, so indexes and types still need
// checking before use. After false the record may be half filled.
bool SaveLoad_ReadRecord(const SaveLoadField *table, ByteReader *in, void *record)
{
    return SaveLoad_Read(table, in, static_cast<uint8_t *>(record));
}
