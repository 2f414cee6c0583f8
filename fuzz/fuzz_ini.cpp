// INI lookups on a text from the input: the section, key and value are the
// first three NUL-ended parts, then a byte of buffer sizes; the rest is the
// text. Lookups with and without the key, integers, and the setter in a
// buffer of exactly the given capacity.
#include "fuzz/fuzz_common.h"

#include "frame/ini.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    std::string section = in.text();
    std::string key = in.text();
    std::string value = in.text();
    uint8_t sizes = in.byte();
    Bytes rest = in.rest();
    std::string text(rest.begin(), rest.end());
    text = text.c_str();   // the text ends at its first NUL, as loaded texts do

    std::vector<char> dest(1 + (sizes & 0x3F) * 4);
    uint16_t destSize = static_cast<uint16_t>(dest.size());
    Ini_GetString(section.c_str(), key.c_str(), "default", dest.data(), destSize, text.c_str());
    Ini_GetString(section.c_str(), nullptr, nullptr, dest.data(), destSize, text.c_str());
    Ini_GetString(section.c_str(), key.c_str(), nullptr, nullptr, 0, text.c_str());
    Ini_GetInteger(section.c_str(), key.c_str(), -1, text.c_str());

    // The setter's buffer is the text and its terminator plus a little room.
    size_t capacity = text.size() + 1 + (sizes >> 6) * 24;
    std::vector<char> buffer(capacity);
    memcpy(buffer.data(), text.c_str(), text.size() + 1);
    const char *setValue = (sizes & 0x40) != 0 && value.empty() ? nullptr : value.c_str();
    if (Ini_SetString(section.c_str(), key.c_str(), setValue, buffer.data(), capacity)) {
        if (memchr(buffer.data(), 0, capacity) == nullptr) __builtin_trap();
        Ini_GetString(section.c_str(), nullptr, nullptr, dest.data(), destSize, buffer.data());
    } else if (memcmp(buffer.data(), text.c_str(), text.size() + 1) != 0) {
        __builtin_trap();   // a refused edit must leave the text as it was
    }
    return 0;
}
