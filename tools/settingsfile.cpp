/*
 * Builds a scrambled settings file and a plain options file in memory; the check byte sums the
 * eight plain bytes modulo 256, leaving the language out.
 */
#include "tools/settingsfile.h"

#include "frame/settings.h"

Bytes SettingsFile_Build(const std::array<uint8_t, 8> &plain, uint8_t language)
{
    ByteWriter w;
    uint8_t sum = 0;
    for (int i = 0; i < 8; i++) {
        w.u8(static_cast<uint8_t>(plain[i] + SETTINGS_SCRAMBLE_OFFSET - i) ^ SETTINGS_SCRAMBLE_KEY);
        sum = static_cast<uint8_t>(sum + plain[i]);
    }
    return w.u8(language).u8(sum ^ SETTINGS_SCRAMBLE_KEY).out;
}

Bytes OptionsFile_Build(std::initializer_list<uint16_t> values)
{
    ByteWriter w;
    for (uint16_t value : values) w.le16(value);
    return w.out;
}
