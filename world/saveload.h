// The description tables of a saved game and the engine that walks them: each
// record is written and read field by field, little-endian and packed, so the
// file layout is independent of the memory layout. Used by world/save.cpp.
#pragma once

#include "frame/bytereader.h"
#include "world/scenario.h"

#include <cstddef>
#include <cstdint>
#include <span>

// As a file type: how a value is stored; as a memory type: how it is held.
// Codes 9 to 11 are memory types only: the flag records of houses (bits 0-4),
// objects (the bits of OBJECTFLAGS_SAVE_MASK) and teams (bit 0).
enum SaveLoadType : uint8_t {
    SLDT_U8 = 1,
    SLDT_U16 = 2,
    SLDT_U32 = 3,
    SLDT_I8 = 4,
    SLDT_I16 = 5,
    SLDT_I32 = 6,
    SLDT_CALLBACK = 7,
    SLDT_NESTED = 8,
    SLDT_HOUSEFLAGS = 9,
    SLDT_OBJECTFLAGS = 10,
    SLDT_TEAMFLAGS = 11,
    SLDT_NULL = 12,   // file type: the end of a table; memory type: 0 written, the value read dropped
};

// Saving: returns the value to store (value is 0); loading: consumes value, returns 0.
using SaveLoadCallback = uint32_t (*)(void *record, uint32_t value, bool loading);

struct SaveLoadField {
    uint32_t offset;
    SaveLoadType fileType;
    SaveLoadType memoryType;
    uint16_t count;
    const SaveLoadField *nested;
    uint32_t stride;
    SaveLoadCallback callback;
};

// File bytes of one record of the table.
constexpr uint32_t SaveLoad_TableLength(const SaveLoadField *table)
{
    uint32_t length = 0;
    for (const SaveLoadField *f = table; f->fileType != SLDT_NULL; f++) {
        uint32_t each = 0;
        switch (f->fileType) {
        case SLDT_U8: case SLDT_I8: each = 1; break;
        case SLDT_U16: case SLDT_I16: each = 2; break;
        case SLDT_U32: case SLDT_I32: each = 4; break;
        case SLDT_NESTED: each = SaveLoad_TableLength(f->nested); break;
        default: break;
        }
        length += each * f->count;
    }
    return length;
}

// A bounded output buffer; a write past its end clears ok and writes nothing.
struct SaveWriter {
    std::span<uint8_t> data;
    size_t pos = 0;
    bool ok = true;

    explicit SaveWriter(std::span<uint8_t> bytes) : data(bytes) {}
    void u8(uint8_t v);
    void le16(uint16_t v);
    void le32(uint32_t v);
    void be32(uint32_t v);
    void bytes(const void *source, size_t n);
    void patchBE32(size_t at, uint32_t v);
};

bool SaveLoad_WriteRecord(const SaveLoadField *table, SaveWriter *out, const void *record);
// Fills the fields the table describes; false on a short read (no message).
bool SaveLoad_ReadRecord(const SaveLoadField *table, ByteReader *in, void *record);

// The INFO record as the file holds it: the scenario and the running game's
// globals, references as pool indices (0xFFFF none).
struct SaveInfo {
    Scenario scenario;
    uint16_t creditsOverStorage;
    uint16_t tacticalPos;
    uint16_t mapCursorPos;
    uint16_t selectionType;
    uint16_t placingStructureType;
    uint16_t placingFactoryPos;
    uint16_t placingStructure;
    uint16_t selectedUnit;
    uint16_t targetingUnit;
    uint16_t targetingAction;
    uint32_t playedRegions;
    uint16_t scenarioId;
    uint16_t campaignId;
    uint32_t hintsSeenMessage;
    uint32_t hintsSeenOther;
    uint32_t scenarioTime;          // game ticks since the scenario started
    uint16_t creditsOverStorageAgain;
    int16_t starportStock[27];
    uint16_t missileCountdown;
    uint16_t missileUnit;
    uint16_t starportOrderStructure;
};

// The index that leads a "TARM" entry.
struct SaveUnitIndex {
    uint16_t index;
};

extern const SaveLoadField g_saveLoadInfo[];
extern const SaveLoadField g_saveLoadScenario[];
extern const SaveLoadField g_saveLoadHouse[];
extern const SaveLoadField g_saveLoadUnit[];
extern const SaveLoadField g_saveLoadStructure[];
extern const SaveLoadField g_saveLoadTeam[];
extern const SaveLoadField g_saveLoadUnitIndex[];
extern const SaveLoadField g_saveLoadUnitExtra[];

constexpr uint32_t SAVE_INFO_LENGTH = 328;
constexpr uint32_t SAVE_HOUSE_LENGTH = 66;
constexpr uint32_t SAVE_UNIT_LENGTH = 128;
constexpr uint32_t SAVE_STRUCTURE_LENGTH = 88;
constexpr uint32_t SAVE_TEAM_LENGTH = 83;
constexpr uint32_t SAVE_UNITEXTRA_LENGTH = 18;   // index and extension
