// Lookups in an INI text held in memory as one NUL-terminated string, without
// parsing it: sections "[name]" at a line start (case ignored), "key=value"
// lines in their bodies. Used for the configuration, scenarios, region files
// and the rules override text; the setter edits a text in place.
#pragma once

#include <cstddef>
#include <cstdint>

// With a key: copies its value (trailing white space removed, at most
// destSize - 1 characters) into dest and returns the start of the key's line.
// Without a key: lists the section's key names into dest as NUL-terminated
// names followed by two more NULs, never writing more than destSize bytes,
// and returns the start of the section's body. Returns nullptr when the
// section or key is absent; dest then holds the default (or is empty).
// dest may be nullptr; destSize 0 copies nothing.
const char *Ini_GetString(const char *section, const char *key, const char *defaultValue,
                          char *dest, uint16_t destSize, const char *source);

// The key's value parsed like strtol (leading blanks and a sign accepted,
// 0 when there is no digit) and clamped to the int32 range; the default when
// the key is absent.
int32_t Ini_GetInteger(const char *section, const char *key, int32_t defaultValue, const char *source);

// Sets key=value in the section, replacing the key's line in place or
// inserting it as the first line of the body; an absent section is appended
// as "\r\n[section]\r\n". A value of nullptr deletes the key's line.
// `capacity` is the size of the buffer holding `source`, terminator included.
// Returns false and leaves the text unchanged when the result would not fit
// or the line would exceed 127 bytes.
bool Ini_SetString(const char *section, const char *key, const char *value, char *source, size_t capacity);
