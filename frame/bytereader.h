// The one way outside bytes are read: a cursor over a span that never reads
// past its end. Past the end every read returns 0 (or an empty span) and
// clears `ok`; a decoder checks `ok` and reports with Log_Error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct ByteReader {
    std::span<const uint8_t> data;
    size_t pos = 0;
    bool ok = true;

    explicit ByteReader(std::span<const uint8_t> bytes) : data(bytes) {}

    size_t remaining() const { return pos <= data.size() ? data.size() - pos : 0; }
    bool has(size_t n) const { return n <= remaining(); }

    uint8_t u8();
    uint16_t le16();
    uint32_t le32();
    uint16_t be16();
    uint32_t be32();
    std::span<const uint8_t> take(size_t n);
    void skip(size_t n);
    void seek(size_t position);
};

// Plain little- and big-endian access to bytes the caller has already
// checked to lie inside its buffer.
inline uint16_t Read_LE16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Read_LE32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
inline uint16_t Read_BE16(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t Read_BE32(const uint8_t *p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
inline void Write_LE16(uint8_t *p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
inline void Write_LE32(uint8_t *p, uint32_t v) { for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i)); }
inline void Write_BE16(uint8_t *p, uint16_t v) { p[0] = static_cast<uint8_t>(v >> 8); p[1] = static_cast<uint8_t>(v); }
inline void Write_BE32(uint8_t *p, uint32_t v) { for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i)); }
