/*
 * Each read tests the whole field against what is left before it touches a byte, then advances. A
 * read that does not fit drops the remainder, so no later read starts inside a cut field, and
 * nothing here sets `ok` back to true.
 */
#include "frame/bytereader.h"

uint8_t ByteReader::u8()
{
    // No byte left means pos is already at the end, so it stays.
    if (!has(1)) { ok = false; return 0; }
    return data[pos++];
}

uint16_t ByteReader::le16()
{
    if (!has(2)) { ok = false; pos = data.size(); return 0; }
    uint16_t v = Read_LE16(&data[pos]);
    pos += 2;
    return v;
}

uint32_t ByteReader::le32()
{
    if (!has(4)) { ok = false; pos = data.size(); return 0; }
    uint32_t v = Read_LE32(&data[pos]);
    pos += 4;
    return v;
}

uint16_t ByteReader::be16()
{
    if (!has(2)) { ok = false; pos = data.size(); return 0; }
    uint16_t v = Read_BE16(&data[pos]);
    pos += 2;
    return v;
}

uint32_t ByteReader::be32()
{
    if (!has(4)) { ok = false; pos = data.size(); return 0; }
    uint32_t v = Read_BE32(&data[pos]);
    pos += 4;
    return v;
}

std::span<const uint8_t> ByteReader::take(size_t n)
{
    if (!has(n)) { ok = false; pos = data.size(); return {}; }
    std::span<const uint8_t> s = data.subspan(pos, n);
    pos += n;
    return s;
}

void ByteReader::skip(size_t n)
{
    if (!has(n)) { ok = false; pos = data.size(); return; }
    pos += n;
}

void ByteReader::seek(size_t position)
{
    // The end itself is a valid position.
    if (position > data.size()) { ok = false; pos = data.size(); return; }
    pos = position;
}
