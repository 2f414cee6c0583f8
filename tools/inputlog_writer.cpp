/*
 * Converts input records to little-endian bytes and back. InputLog_HasPosition picks the record
 * size, four bytes or eight, for both directions, so a file parses back only while writer and
 * parser share that test.
 */
#include "tools/inputlog_writer.h"

#include "frame/bytereader.h"

bool InputLog_HasPosition(uint16_t value)
{
    uint8_t key = value & 0xFF;
    return key == 45 || (key >= 65 && key <= 68);
}

Bytes InputLog_Write(const std::vector<InputLogRecord> &records)
{
    ByteWriter w;
    for (const InputLogRecord &r : records) {
        w.le16(r.value).le16(r.delay);
        if (InputLog_HasPosition(r.value)) w.le16(r.x).le16(r.y);
    }
    return w.out;
}

std::vector<InputLogRecord> InputLog_Parse(const Bytes &file)
{
    std::vector<InputLogRecord> records;
    size_t p = 0;
    while (p + 4 <= file.size()) {
        InputLogRecord r{Read_LE16(&file[p]), Read_LE16(&file[p + 2])};
        p += 4;
        if (InputLog_HasPosition(r.value)) {
            // A pointer record cut off after its delay is dropped whole instead of being returned
            // with zero coordinates.
            if (p + 4 > file.size()) break;
            r.x = Read_LE16(&file[p]);
            r.y = Read_LE16(&file[p + 2]);
            p += 4;
        }
        records.push_back(r);
    }
    return records;
}
