/*
 * Appends encoded events to a byte vector, then wraps the finished stream in chunks. Each event
 * method returns the same object, so calls can be chained in playing order; nothing adds the end
 * event by itself.
 */
#include "tools/xmidi.h"

#include "tools/chunk.h"

Bytes Xmi_Number(uint32_t value)
{
    Bytes groups;
    do {
        // The lowest 7 bits come out first and are pushed back by later groups. 200 gives 0x81
        // 0x48: every byte but the last has its top bit set, and 0 still gives one byte.
        groups.insert(groups.begin(), static_cast<uint8_t>(value & 0x7F));
        value >>= 7;
    } while (value != 0);
    for (size_t i = 0; i + 1 < groups.size(); i++) groups[i] |= 0x80;
    return groups;
}

XmiEvents &XmiEvents::wait(uint32_t steps)
{
    do {
        // A wait of 300 becomes 127, 127, 46.
        const uint32_t part = steps > 127 ? 127 : steps;
        out.push_back(static_cast<uint8_t>(part));
        steps -= part;
    } while (steps != 0);
    return *this;
}

XmiEvents &XmiEvents::note(uint8_t channel, uint8_t key, uint8_t velocity, uint32_t duration)
{
    // The duration follows the velocity, so no note-off event is written. The channel is ORed into
    // the status byte and must be 0 to 15.
    out.insert(out.end(), {static_cast<uint8_t>(0x90 | channel), key, velocity});
    return raw(Xmi_Number(duration));
}

XmiEvents &XmiEvents::control(uint8_t channel, uint8_t controller, uint8_t value)
{
    return raw({static_cast<uint8_t>(0xB0 | channel), controller, value});
}

XmiEvents &XmiEvents::program(uint8_t channel, uint8_t value)
{
    return raw({static_cast<uint8_t>(0xC0 | channel), value});
}

XmiEvents &XmiEvents::pitchBend(uint8_t channel, uint8_t low, uint8_t high)
{
    return raw({static_cast<uint8_t>(0xE0 | channel), low, high});
}

XmiEvents &XmiEvents::sysEx(const Bytes &data)
{
    out.push_back(0xF0);
    raw(Xmi_Number(static_cast<uint32_t>(data.size())));
    return raw(data);
}

XmiEvents &XmiEvents::meta(uint8_t type, const Bytes &data)
{
    out.insert(out.end(), {0xFF, type});
    raw(Xmi_Number(static_cast<uint32_t>(data.size())));
    return raw(data);
}

XmiEvents &XmiEvents::end()
{
    return meta(0x2F, {});
}

XmiEvents &XmiEvents::raw(const Bytes &bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
    return *this;
}

static ChunkWriter Xmi_Form(const XmiEvents &events)
{
    ChunkWriter form("FORM", "XMID");
    form.padOdd = false;
    // The same one-entry list whatever programs the events select.
    form.chunk("TIMB", ByteWriter().le16(1).u8(0).u8(0).out);
    form.chunk("EVNT", events.out);
    return form;
}

Bytes Xmi_Sequence(const XmiEvents &events)
{
    return Xmi_Form(events).build();
}

Bytes Xmi_Collection(const std::vector<XmiEvents> &sequences)
{
    ChunkWriter directory("FORM", "XDIR");
    directory.padOdd = false;
    directory.chunk("INFO", ByteWriter().le16(static_cast<uint16_t>(sequences.size())).out);
    ChunkWriter cat("CAT ", "XMID");
    cat.padOdd = false;
    for (const XmiEvents &events : sequences) cat.nested(Xmi_Form(events));
    // The catalogue follows the directory form as a sibling instead of being nested in it.
    Bytes file = directory.build();
    const Bytes body = cat.build();
    file.insert(file.end(), body.begin(), body.end());
    return file;
}
