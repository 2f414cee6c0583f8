// Every text the player sees, found by number in the language's string files,
// with the pair decompression of the advisor's texts, the escape bytes of the
// font's upper characters, and the one formatter for data texts that hold
// printf conversions. Loaded once at start-up by String_Init.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

constexpr uint16_t STRING_TEXT_LIMIT = 1024;   // expansion buffer of one compressed text

void String_Init();
// Appends the texts of one string file at the next free number; last -1 takes
// the whole file.
void String_Load(const char *name, bool compressed, int first, int last);
// The same for a string file already in memory.
void String_LoadTable(std::span<const uint8_t> file, bool compressed, int first, int last);
void String_Uninit();

// The text of a number, or nullptr ("none") for an empty slot and for a number
// outside the table. Drawing and measuring treat none as "".
const char *String_Get(uint16_t id);

// "<name>.<language extension>" in a buffer of 14 bytes that the next call
// overwrites; empty (with an error) when the name does not fit.
const char *String_GenerateFilename(const char *name);

// Expands pair-compressed text up to its NUL or the end of the view; writes at
// most destSize - 1 characters and the NUL; returns the characters written.
uint16_t String_Decompress(std::string_view source, char *dest, uint16_t destSize);
// In place: 0x1B c becomes the character c + 127.
void String_TranslateSpecial(char *text);
// In place: removes trailing white space.
void String_Trim(char *text);

// Help entries: a length byte, its bytes, zero bytes between entries. The
// walkers never step outside [start, end).
const uint8_t *String_NextEntry(const uint8_t *entry, const uint8_t *end);
const uint8_t *String_PrevEntry(const uint8_t *entry, const uint8_t *start);

// One argument of String_Format: an integer or a text (nullptr prints as "").
struct FormatArg {
    enum Kind : uint8_t { INTEGER, TEXT } kind;
    int64_t number = 0;
    const char *text = nullptr;

    template <std::integral T>
    constexpr FormatArg(T value) : kind(INTEGER), number(static_cast<int64_t>(value)) {}
    constexpr FormatArg(const char *value) : kind(TEXT), text(value) {}
};

// Formats a data text that may hold printf conversions with exactly the
// arguments given. Accepted: %% and %[-+ #0][width][.precision][hh|h|l|ll]
// d i u x X o c (integers) and s (texts). Any other conversion, a conversion
// without an argument or with one of the wrong kind refuses the whole text:
// dest becomes "" and the result is -1 (with a warning). Otherwise the result
// is the length written, cut to size - 1 like snprintf.
int String_Format(char *dest, size_t size, const char *text, std::span<const FormatArg> args);
inline int String_Format(char *dest, size_t size, const char *text, std::initializer_list<FormatArg> args)
{
    return String_Format(dest, size, text, std::span<const FormatArg>(args.begin(), args.size()));
}
