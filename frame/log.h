// Error and warning printers shared by the whole program, and the byte swaps
// of big-endian numbers. Each message carries its own newline; neither
// printer ends the program. Formats are always the program's own constants.
#pragma once

#include <cstdint>

void Log_Error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Log_Warning(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Names the data file a reader works on. While one lives (the loader that
// read the file holds it around the decoding), the first error or warning is
// followed by a second line of the same printer: "In file 'NAME'.". The
// readers' own messages stay as they are; the name is added once per load.
// A file decoded piece by piece (the frames of an animation) passes a flag
// of its own: once it is set, messages in later scopes of it are left out.
struct LogSource {
    explicit LogSource(const char *name, bool *reported = nullptr);
    ~LogSource();
    LogSource(const LogSource &) = delete;
    LogSource &operator=(const LogSource &) = delete;

    const char *name;
    bool named = false;
    bool *reported;
    LogSource *outer;
};

constexpr uint16_t Endian_Swap16(uint16_t value)
{
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

constexpr uint32_t Endian_Swap32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}
