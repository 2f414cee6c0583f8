// Fixture writers for string files: the offset table with its texts, and a
// pair encoder for the compressed files.
#pragma once

#include "tools/bytes.h"

#include <string>
#include <string_view>
#include <vector>

// A string file: u16 offsets (the first one the table's size) and the texts,
// each with its NUL.
Bytes StringFile_Build(const std::vector<std::string> &texts);

// The string tables as the program has them after loading only these texts:
// whatever an earlier load left is freed first. String_Uninit ends them.
void StringFile_Install(const std::vector<std::string> &texts);

// Greedy pair encoding: each two characters that one byte 0x80.. stands for
// become that byte; everything else stays as it is.
std::string StringFile_Compress(std::string_view plain);
