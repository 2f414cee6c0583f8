// Saved games for tests and fuzz seeds: script programs with code to point
// into, a busy world with every kind of record a saved game holds, the file
// our writer makes of it, and the chunk-level tools to reorder, drop and patch
// the chunks of a saved file.
#pragma once

#include "tools/bytes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Installs unit, structure and team programs of `words` code words each
// (every word a jump to itself, every entry at word 0), kept for the run.
void SaveFixture_InstallPrograms(uint16_t words = 40);

// The world fixture with the programs installed and records of every kind:
// six houses (one with a rebuild slot and a starport order), units on and off
// the map (a carried one, a deviated one with a long fire delay, one whose
// script has stopped), structures with the wall and slab records, a
// construction yard waiting for its upgrade points, teams, a reinforcement,
// the starport stock and a selected unit. The map keeps every cell.
void SaveFixture_BuildWorld();

// Saves into the personal directory (File_Init done) and returns the file;
// empty when the save failed.
Bytes SaveFixture_Save(const char *filename, const char *description);

struct SaveChunk {
    std::string tag;
    size_t offset;      // of the data in the file
    uint32_t length;    // as stored
    Bytes data;
};

// The chunks after the form head, in file order.
std::vector<SaveChunk> SaveFixture_Chunks(const Bytes &file);
// The data of the first chunk with the tag; empty when there is none.
Bytes SaveFixture_ChunkData(const Bytes &file, const std::string &tag);
// The file rebuilt with the chunks of these tags in this order (tags not
// listed are left out).
Bytes SaveFixture_Rebuild(const Bytes &file, std::initializer_list<const char *> tags);
// Writes value little-endian, `width` bytes, at offset inside the first chunk
// with the tag. False when the chunk is missing or too short.
bool SaveFixture_Patch(Bytes *file, const std::string &tag, size_t offset, int width, uint32_t value);
