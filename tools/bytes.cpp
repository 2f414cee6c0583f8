/*
 * Appends numbers, text and raw bytes to one buffer, each call returning the writer so that calls
 * chain. Numbers are taken apart by shifts, so the host's byte order does not matter: 0x1234
 * becomes 34 12 through le16 and 12 34 through be16.
 */
#include "tools/bytes.h"

ByteWriter &ByteWriter::u8(uint8_t v) { out.push_back(v); return *this; }
ByteWriter &ByteWriter::le16(uint16_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); return *this; }
ByteWriter &ByteWriter::le32(uint32_t v) { for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i))); return *this; }
ByteWriter &ByteWriter::be16(uint16_t v) { out.push_back(uint8_t(v >> 8)); out.push_back(uint8_t(v)); return *this; }
ByteWriter &ByteWriter::be32(uint32_t v) { for (int i = 3; i >= 0; i--) out.push_back(uint8_t(v >> (8 * i))); return *this; }
ByteWriter &ByteWriter::text(std::string_view s) { out.insert(out.end(), s.begin(), s.end()); return *this; }
// A NUL inside s is copied as well, so a reader stopping at the first NUL would see a shorter
// string.
ByteWriter &ByteWriter::cstr(std::string_view s) { text(s); out.push_back(0); return *this; }
ByteWriter &ByteWriter::bytes(const Bytes &b) { out.insert(out.end(), b.begin(), b.end()); return *this; }
ByteWriter &ByteWriter::fill(size_t n, uint8_t v) { out.insert(out.end(), n, v); return *this; }

Bytes Bytes_Of(std::string_view s) { return Bytes(s.begin(), s.end()); }
