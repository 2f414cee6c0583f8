// Fixture encoders for the two image byte-codes: an LZ-style compressor that
// uses literals, fills, relative and absolute copies, and an XOR-delta encoder
// that uses skips, fills and literals in their short and long forms.
#pragma once

#include "tools/bytes.h"

Bytes Lz_Compress(const Bytes &data);
// Delta turning `before` into `after` (same size), ended by 0x80 0 0.
Bytes Delta_Encode(const Bytes &before, const Bytes &after);
