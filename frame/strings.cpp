#include "frame/strings.h"

#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The pair compression: a byte from 0x80 up stands for the characters
// s_pairFirst[(b & 0x7F) >> 3] and s_pairSecond[b & 0x7F].
static constexpr char s_pairFirst[] = " etainosrlhcdupm";
static constexpr char s_pairSecond[] =
    "tasio wb"  // after ' '
    " rnsdalm"  // e
    "h ieoras"  // t
    "nrtlc sy"  // a
    "nstcloer"  // i
    " dtgesio"  // n
    "nr ufmsw"  // o
    " tep.ica"  // s
    "e oiadur"  // r
    " laeiyod"  // l
    "eia otru"  // h
    "etoakhlr"  // c
    " eiu,.oa"  // d
    "nsrctlai"  // u
    "leoiratp"  // p
    "eaoip bm"; // m
static_assert(sizeof(s_pairFirst) == 16 + 1 && sizeof(s_pairSecond) == 128 + 1);

static constexpr const char *s_languageExtensions[LANGUAGE_COUNT] = {"ENG", "FRE", "GER", "ITA", "SPA"};

// Texts by number; a null slot is "none". Each text owns its copy, so the
// pointers String_Get hands out stay put while the table grows.
static std::vector<std::unique_ptr<char[]>> s_strings;
static uint16_t s_stringCount;
static char s_stringFileName[14];

static std::unique_ptr<char[]> String_Copy(const char *text)
{
    size_t length = strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    memcpy(copy.get(), text, length + 1);
    return copy;
}

uint16_t String_Decompress(std::string_view source, char *dest, uint16_t destSize)
{
    if (destSize == 0) return 0;
    const uint16_t limit = destSize - 1;
    uint16_t count = 0;

    for (size_t i = 0; i < source.size() && source[i] != '\0'; i++) {
        const uint8_t b = static_cast<uint8_t>(source[i]);
        const uint16_t width = b < 0x80 ? 1 : 2;
        if (count + width > limit) {
            Log_Warning("String_Decompress() : truncating output !\n");
            break;
        }
        if (b < 0x80) {
            dest[count++] = static_cast<char>(b);
        } else {
            dest[count++] = s_pairFirst[(b & 0x7F) >> 3];
            dest[count++] = s_pairSecond[b & 0x7F];
        }
        if (count == limit) {
            Log_Warning("String_Decompress() : truncating output !\n");
            break;
        }
    }
    dest[count] = '\0';
    return count;
}

void String_TranslateSpecial(char *text)
{
    if (text == nullptr) return;
    char *out = text;
    for (const char *in = text; *in != '\0'; in++) {
        if (*in != 0x1B) {
            *out++ = *in;
            continue;
        }
        // An escape with nothing after it is dropped.
        if (in[1] == '\0') break;
        in++;
        *out++ = static_cast<char>(static_cast<uint8_t>(*in) + 127);
    }
    *out = '\0';
}

static bool String_IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void String_Trim(char *text)
{
    if (text == nullptr) return;
    size_t length = strlen(text);
    while (length > 0 && String_IsBlank(text[length - 1])) length--;
    text[length] = '\0';
}

const char *String_Get(uint16_t id)
{
    if (id >= s_strings.size()) return nullptr;
    return s_strings[id].get();
}

const char *String_GenerateFilename(const char *name)
{
    const uint8_t language = g_settings.language < LANGUAGE_COUNT ? g_settings.language : uint8_t{LANGUAGE_ENGLISH};
    int length = snprintf(s_stringFileName, sizeof(s_stringFileName), "%s.%s", name, s_languageExtensions[language]);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(s_stringFileName)) {
        Log_Error("File name '%s' with its language extension is too long.\n", name);
        s_stringFileName[0] = '\0';
    }
    return s_stringFileName;
}

// Takes the text at an offset of the file: the bytes up to its NUL. A text
// that starts outside the file or has no NUL inside it does not fit.
static bool String_TextAt(std::span<const uint8_t> file, uint16_t offset, std::string_view *text)
{
    if (offset >= file.size()) return false;
    const void *end = memchr(file.data() + offset, 0, file.size() - offset);
    if (end == nullptr) return false;
    *text = std::string_view(reinterpret_cast<const char *>(file.data() + offset),
                             static_cast<const uint8_t *>(end) - (file.data() + offset));
    return true;
}

static std::unique_ptr<char[]> String_Prepare(std::string_view text, bool compressed)
{
    if (compressed) {
        char buffer[STRING_TEXT_LIMIT];
        String_Decompress(text, buffer, sizeof(buffer));
        String_TranslateSpecial(buffer);
        String_Trim(buffer);
        return String_Copy(buffer);
    }
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    String_Trim(copy.get());
    return copy;
}

void String_LoadTable(std::span<const uint8_t> file, bool compressed, int first, int last)
{
    ByteReader reader(file);
    uint16_t count = reader.le16() / 2;
    if (!reader.ok) {
        Log_Warning("String file of %zu bytes holds no offset table.\n", file.size());
        count = 0;
    } else if (count * 2u > file.size()) {
        Log_Warning("String file offset table of %u entries runs past the file's %zu bytes.\n", count, file.size());
        count = static_cast<uint16_t>(file.size() / 2);
    }
    if (last == -1) last = first + count - 1;
    if (last > 0xFFFE) last = 0xFFFE;   // numbers are u16
    if (last < s_stringCount) return;

    if (s_strings.size() < static_cast<size_t>(last) + 1) s_strings.resize(static_cast<size_t>(last) + 1);
    s_strings[s_stringCount].reset();

    for (uint16_t i = 0; i < count && s_stringCount <= last; i++) {
        const uint16_t offset = Read_LE16(file.data() + 2 * i);
        std::string_view text;
        if (!String_TextAt(file, offset, &text)) {
            // Its number stays, empty, so that the later texts keep theirs.
            Log_Warning("String %u at offset %u does not fit in the file; left empty.\n", s_stringCount, offset);
            s_strings[s_stringCount++].reset();
            continue;
        }
        std::unique_ptr<char[]> copy = String_Prepare(text, compressed);
        if (copy[0] == '\0' && s_strings[0] != nullptr) continue;
        s_strings[s_stringCount++] = std::move(copy);
    }

    // A first string file one text short lacks the last one, which repeats text 92.
    if (s_stringCount == 339 && last >= 339) {
        s_strings[339] = s_strings[92] != nullptr ? String_Copy(s_strings[92].get()) : nullptr;
        s_stringCount = 340;
    }

    for (int id = s_stringCount; id <= last; id++) s_strings[id].reset();
    s_stringCount = static_cast<uint16_t>(last + 1);
}

void String_Load(const char *name, bool compressed, int first, int last)
{
    uint32_t size = 0;
    const char *fileName = String_GenerateFilename(name);
    uint8_t *file = File_ReadWholeFile(fileName, &size);
    if (file == nullptr) return;
    LogSource source(fileName);
    String_LoadTable(std::span<const uint8_t>(file, size), compressed, first, last);
    free(file);
}

// The string files in the order they fill the numbers, each up to its last number.
static constexpr struct {
    const char *name;
    bool compressed;
    int first;
    int last;
} s_stringFiles[] = {
    {"TOLM", false, 0, 339},
    {"MESSAGE", false, 340, 367},
    {"INTRO", false, 368, 404},
    {"TEXTH", true, 405, 444},   // the advisor's texts of houses 0, 1 and 2
    {"TEXTA", true, 445, 484},
    {"TEXTO", true, 485, 524},
};

void String_Init()
{
    String_Uninit();
    for (const auto &f : s_stringFiles) String_Load(f.name, f.compressed, f.first, f.last);
}

void String_Uninit()
{
    s_strings.clear();
    s_strings.shrink_to_fit();
    s_stringCount = 0;
}

const uint8_t *String_NextEntry(const uint8_t *entry, const uint8_t *end)
{
    if (entry >= end) return end;
    const size_t length = entry[0];
    if (length > static_cast<size_t>(end - entry)) return end;
    const uint8_t *p = entry + length;
    while (p < end && *p == 0) p++;
    return p;
}

const uint8_t *String_PrevEntry(const uint8_t *entry, const uint8_t *start)
{
    const uint8_t *p = entry;
    while (p > start && p[-1] == 0) p--;
    if (p == start) return start;
    p--;   // the previous entry's last byte, its length
    const size_t back = p[0] > 0 ? p[0] - 1u : 0u;
    if (back > static_cast<size_t>(p - start)) return start;
    return p - back;
}

// One conversion of a data text as read by String_Format.
struct FormatSpec {
    char flags[6];
    int width = -1;        // -1 none
    int precision = -1;    // -1 none
    int length = 0;        // -2 hh, -1 h, 0 none, 1 l, 2 ll
    char conversion = 0;
};

// Reads up to three digits; false for more, which no text of the game needs.
static bool String_ReadNumber(const char **p, int *value)
{
    int digits = 0;
    *value = 0;
    while (**p >= '0' && **p <= '9') {
        if (++digits > 3) return false;
        *value = *value * 10 + (**p - '0');
        (*p)++;
    }
    return true;
}

// Parses the conversion after a '%'; false for anything outside the accepted set.
static bool String_ParseSpec(const char **p, FormatSpec *conv)
{
    size_t flagCount = 0;
    while (**p != '\0' && strchr("-+ #0", **p) != nullptr) {
        if (flagCount == sizeof(conv->flags) - 1) return false;
        conv->flags[flagCount++] = *(*p)++;
    }
    conv->flags[flagCount] = '\0';

    if (**p >= '0' && **p <= '9' && !String_ReadNumber(p, &conv->width)) return false;
    if (**p == '.') {
        (*p)++;
        if (!String_ReadNumber(p, &conv->precision)) return false;
    }
    if (**p == 'h') { conv->length = -1; (*p)++; if (**p == 'h') { conv->length = -2; (*p)++; } }
    else if (**p == 'l') { conv->length = 1; (*p)++; if (**p == 'l') { conv->length = 2; (*p)++; } }

    conv->conversion = **p;
    if (conv->conversion == '\0' || strchr("diuxXocs", conv->conversion) == nullptr) return false;
    (*p)++;

    const bool numeric = strchr("diuxXo", conv->conversion) != nullptr;
    // Combinations whose printf behaviour is undefined are refused too.
    if (strchr(conv->flags, '#') != nullptr && strchr("xXo", conv->conversion) == nullptr) return false;
    if (!numeric && (conv->length != 0 || strchr(conv->flags, '0') != nullptr)) return false;
    if (conv->conversion == 'c' && conv->precision >= 0) return false;
    return true;
}

// The integer as the conversion's type would hold it: hh, h and no length
// cut it to 8, 16 and 32 bits, l and ll keep all 64.
static long long String_SignedOf(int length, int64_t value)
{
    switch (length) {
        case -2: return static_cast<int8_t>(value);
        case -1: return static_cast<int16_t>(value);
        case 0: return static_cast<int32_t>(value);
        default: return value;
    }
}

static unsigned long long String_UnsignedOf(int length, int64_t value)
{
    switch (length) {
        case -2: return static_cast<uint8_t>(value);
        case -1: return static_cast<uint16_t>(value);
        case 0: return static_cast<uint32_t>(value);
        default: return static_cast<uint64_t>(value);
    }
}

int String_Format(char *dest, size_t size, const char *text, std::span<const FormatArg> args)
{
    if (dest == nullptr || size == 0) return -1;
    dest[0] = '\0';
    if (text == nullptr) return 0;

    size_t out = 0;
    size_t used = 0;
    auto append = [&](int produced) {
        if (produced > 0) out += std::min(static_cast<size_t>(produced), size - 1 - out);
    };

    for (const char *p = text; *p != '\0';) {
        if (*p != '%' || p[1] == '%') {
            if (out < size - 1) dest[out++] = *p;
            p += *p == '%' ? 2 : 1;
            continue;
        }
        p++;
        FormatSpec conv;
        const bool parsed = String_ParseSpec(&p, &conv);
        const bool wantsText = conv.conversion == 's';
        if (!parsed || used >= args.size() || (args[used].kind == FormatArg::TEXT) != wantsText) {
            Log_Warning("Refused to format \"%s\": conversion %zu has no matching argument.\n", text, used + 1);
            dest[0] = '\0';
            return -1;
        }
        const FormatArg &arg = args[used++];

        // The conversion is rebuilt from checked parts; the data text itself
        // never reaches printf as a format.
        char format[32];
        int n = snprintf(format, sizeof(format), "%%%s", conv.flags);
        if (conv.width >= 0) n += snprintf(format + n, sizeof(format) - n, "%d", conv.width);
        if (conv.precision >= 0) n += snprintf(format + n, sizeof(format) - n, ".%d", conv.precision);

        char *at = dest + out;
        const size_t room = size - out;
        if (wantsText) {
            snprintf(format + n, sizeof(format) - n, "s");
            append(snprintf(at, room, format, arg.text != nullptr ? arg.text : ""));
        } else if (conv.conversion == 'c') {
            snprintf(format + n, sizeof(format) - n, "c");
            append(snprintf(at, room, format, static_cast<int>(static_cast<uint8_t>(arg.number))));
        } else {
            snprintf(format + n, sizeof(format) - n, "ll%c", conv.conversion);
            if (conv.conversion == 'd' || conv.conversion == 'i') {
                append(snprintf(at, room, format, String_SignedOf(conv.length, arg.number)));
            } else {
                append(snprintf(at, room, format, String_UnsignedOf(conv.length, arg.number)));
            }
        }
    }
    dest[out] = '\0';
    return static_cast<int>(out);
}
