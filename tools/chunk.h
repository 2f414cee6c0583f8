// Writes chunked files for tests: a container ("FORM" or "CAT ") with its
// big-endian length and type, then chunks (tag, big-endian length, data, a
// pad byte after odd lengths). Knobs insert 0 words and store wrong lengths.
#pragma once

#include "tools/bytes.h"

#include <optional>
#include <string>

struct ChunkWriter {
    std::string container;   // "FORM" or "CAT "
    std::string type;        // e.g. "SCEN"
    Bytes body;              // the chunks so far
    bool padOdd = true;      // false: no pad byte after odd lengths (extended-MIDI files)

    ChunkWriter(const std::string &container, const std::string &type);

    // `storedLength` replaces the length written into the header; the data
    // and its padding stay as given.
    ChunkWriter &chunk(const std::string &tag, const Bytes &data, std::optional<uint32_t> storedLength = {});
    ChunkWriter &chunk(const std::string &tag, const std::string &text);
    ChunkWriter &zeroWord();
    ChunkWriter &nested(const ChunkWriter &inner);   // a whole FORM inside (e.g. in a CAT)
    Bytes build() const;
};
