/*
 * Collects finished chunks in body and puts the container header in front only in build(), when
 * the total length is known. build() changes nothing, so it can be called again after more chunks.
 */
#include "tools/chunk.h"

ChunkWriter::ChunkWriter(const std::string &containerTag, const std::string &formType)
    : container(containerTag), type(formType)
{
}

ChunkWriter &ChunkWriter::chunk(const std::string &tag, const Bytes &data, std::optional<uint32_t> storedLength)
{
    ByteWriter w;
    w.text(tag.substr(0, 4)).be32(storedLength.value_or(static_cast<uint32_t>(data.size()))).bytes(data);
    // Padding follows the real data size, even when another length is stored.
    if (padOdd && (data.size() & 1)) w.u8(0);
    body.insert(body.end(), w.out.begin(), w.out.end());
    return *this;
}

ChunkWriter &ChunkWriter::chunk(const std::string &tag, const std::string &text)
{
    return chunk(tag, Bytes_Of(text));
}

ChunkWriter &ChunkWriter::zeroWord()
{
    body.insert(body.end(), 4, 0);
    return *this;
}

ChunkWriter &ChunkWriter::nested(const ChunkWriter &inner)
{
    Bytes built = inner.build();
    body.insert(body.end(), built.begin(), built.end());
    if (padOdd && (built.size() & 1)) body.push_back(0);
    return *this;
}

Bytes ChunkWriter::build() const
{
    // The length counts the type and the chunks but not the tag and itself: one chunk with 3 data
    // bytes makes a body of 8 + 3 + 1 = 12 and a stored length of 16.
    return ByteWriter().text(container.substr(0, 4)).be32(static_cast<uint32_t>(4 + body.size()))
        .text(type.substr(0, 4)).bytes(body).out;
}
