// Byte writers for building test fixtures: a growing buffer with little- and
// big-endian appenders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct ByteWriter {
    Bytes out;

    ByteWriter &u8(uint8_t v);
    ByteWriter &le16(uint16_t v);
    ByteWriter &le32(uint32_t v);
    ByteWriter &be16(uint16_t v);
    ByteWriter &be32(uint32_t v);
    ByteWriter &text(std::string_view s);          // without terminator
    ByteWriter &cstr(std::string_view s);          // with a 0 byte
    ByteWriter &bytes(const Bytes &b);
    ByteWriter &fill(size_t n, uint8_t v = 0);
    size_t size() const { return out.size(); }
};

Bytes Bytes_Of(std::string_view s);
