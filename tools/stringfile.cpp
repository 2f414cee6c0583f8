/*
 * Builds string files in memory, loads one into the game's string tables and compresses text into
 * pair bytes. Offsets count from the start of the file, so with three texts the first is 6.
 */
#include "tools/stringfile.h"

#include "frame/strings.h"

#include <cstdio>

Bytes StringFile_Build(const std::vector<std::string> &texts)
{
    ByteWriter table;
    ByteWriter body;
    const size_t tableSize = 2 * texts.size();
    for (const std::string &text : texts) {
        table.le16(static_cast<uint16_t>(tableSize + body.size()));
        body.cstr(text);
    }
    return table.bytes(body.out).out;
}

void StringFile_Install(const std::vector<std::string> &texts)
{
    String_Uninit();
    String_LoadTable(StringFile_Build(texts), false, 0, -1);
}

std::string StringFile_Compress(std::string_view plain)
{
    // The pairs are taken from the decoder itself, so the encoder can only
    // produce bytes that decode.
    char pairs[128][4];
    for (int b = 0x80; b <= 0xFF; b++) {
        const char source[2] = {static_cast<char>(b), '\0'};
        String_Decompress(source, pairs[b - 0x80], sizeof(pairs[0]));
    }

    std::string out;
    for (size_t i = 0; i < plain.size(); i++) {
        int found = -1;
        // A pair needs a following character, so the last one left over is copied as it is. The
        // lowest code wins if two give the same pair.
        for (int k = 0; k < 128 && i + 1 < plain.size(); k++) {
            if (pairs[k][0] == plain[i] && pairs[k][1] == plain[i + 1]) { found = k; break; }
        }
        if (found < 0) {
            out += plain[i];
        } else {
            out += static_cast<char>(0x80 | found);
            // The pair used up two characters, so the second is skipped.
            i++;
        }
    }
    return out;
}
