/*
 * Collects members in order and lays them out as one archive. offsets() derives every data
 * position from indexSize(), and write() puts down the index with the offsets it is handed, then
 * the data. The damaged variants alter a copy of the offsets or cut the finished bytes, so the
 * PakWriter itself stays unchanged.
 */
#include "tools/pak.h"

PakWriter &PakWriter::member(const std::string &name, const Bytes &data)
{
    members.push_back({name, data});
    return *this;
}

PakWriter &PakWriter::member(const std::string &name, const std::string &text)
{
    return member(name, Bytes_Of(text));
}

size_t PakWriter::indexSize() const
{
    // The 4 is the closing zero offset. A member named "A.B" adds 4 + 3 + 1 bytes, so an archive
    // of it alone has a 12-byte index and its data starts at 12.
    size_t size = 4;
    for (const Member &m : members) size += 4 + m.name.size() + 1;
    return size;
}

std::vector<uint32_t> PakWriter::offsets() const
{
    std::vector<uint32_t> out;
    size_t at = indexSize();
    for (const Member &m : members) {
        out.push_back(static_cast<uint32_t>(at));
        at += m.data.size();
    }
    return out;
}

uint32_t PakWriter::offsetOf(size_t i) const
{
    return offsets().at(i);
}

Bytes PakWriter::write(const std::vector<uint32_t> &stored) const
{
    ByteWriter w;
    for (size_t i = 0; i < members.size(); i++) w.le32(stored[i]).cstr(members[i].name);
    w.le32(0);
    for (const Member &m : members) w.bytes(m.data);
    return w.out;
}

Bytes PakWriter::build() const
{
    return write(offsets());
}

Bytes PakWriter::truncatedIndex(size_t keep) const
{
    Bytes out = build();
    out.resize(keep < indexSize() ? keep : indexSize());
    return out;
}

Bytes PakWriter::offsetsOutOfOrder() const
{
    std::vector<uint32_t> stored = offsets();
    if (stored.size() >= 2) stored[1] = stored[0] - 1;
    return write(stored);
}

Bytes PakWriter::offsetPastEnd() const
{
    std::vector<uint32_t> stored = offsets();
    Bytes good = build();
    if (!stored.empty()) stored.back() = static_cast<uint32_t>(good.size() + 1);
    return write(stored);
}
