#include "tools/fame_writer.h"

#include "gui/halloffame.h"

Bytes FameWriter_Plain(const std::vector<FameEntry> &entries) {
    ByteWriter w;
    for (const FameEntry &e : entries) {
        Bytes name(6, 0);
        for (size_t i = 0; i < e.name.size() && i < name.size(); i++) name[i] = static_cast<uint8_t>(e.name[i]);
        w.bytes(name).le16(e.score).le16(e.rankIndex).le16(e.campaignStep).u8(e.houseId).fill(3);
    }
    while (w.size() < HALLOFFAME_FILE_SIZE) w.u8(0);
    return w.out;
}

Bytes FameWriter_Scrambled(Bytes plain) {
    HallOfFame_Scramble(plain);
    return plain;
}
