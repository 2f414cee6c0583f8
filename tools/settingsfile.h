// Fixture writers for the personal directory's settings file and options
// file, byte by byte as they lie on disk.
#pragma once

#include "tools/bytes.h"

#include <array>
#include <initializer_list>

// A settings file with the given plain bytes 0-7 and language, scrambled with
// the program's key and offsets and with a matching check byte.
Bytes SettingsFile_Build(const std::array<uint8_t, 8> &plain, uint8_t language);

// An options file: the values as u16 little-endian, as many as given.
Bytes OptionsFile_Build(std::initializer_list<uint16_t> values);
