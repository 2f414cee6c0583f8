// Writes PAK archives for tests: alternating little-endian u32 member offset
// and NUL-terminated name, ended by an offset of 0, then the members' data.
// The broken variants damage one thing each.
#pragma once

#include "tools/bytes.h"

#include <string>
#include <vector>

struct PakWriter {
    struct Member {
        std::string name;
        Bytes data;
    };
    std::vector<Member> members;

    PakWriter &member(const std::string &name, const Bytes &data);
    PakWriter &member(const std::string &name, const std::string &text);

    size_t indexSize() const;             // bytes of the index, final 0 offset included
    uint32_t offsetOf(size_t i) const;    // where member i's data starts
    Bytes build() const;

    // The archive cut after `keep` bytes of its index (no data follows).
    Bytes truncatedIndex(size_t keep) const;
    // The second member's offset stored below the first's (needs two members).
    Bytes offsetsOutOfOrder() const;
    // The last member's offset stored past the file's end.
    Bytes offsetPastEnd() const;

private:
    Bytes write(const std::vector<uint32_t> &offsets) const;
    std::vector<uint32_t> offsets() const;
};
