#include "frame/ini.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// The whole space class of the C locale: line breaks count as white space,
// so a key whose '=' stands on the next line still matches. Stored texts may
// rely on that.
static bool Ini_IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static bool Ini_IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

static bool Ini_AtLineStart(const char *source, const char *p)
{
    return p == source || Ini_IsLineEnd(p[-1]);
}

static const char *Ini_FindLineEnd(const char *p)
{
    while (*p != '\0' && !Ini_IsLineEnd(*p)) p++;
    return *p != '\0' ? p : nullptr;
}

// The first '[' at a line start from p on, or the text's end.
static const char *Ini_FindBodyEnd(const char *source, const char *p)
{
    for (; *p != '\0'; p++) {
        if (*p == '[' && Ini_AtLineStart(source, p)) return p;
    }
    return p;
}

// The body start of the section, or nullptr when it is absent. A name whose
// header would not fit the header buffer is never found, so that a cut name
// cannot match another section.
static const char *Ini_FindSection(const char *section, const char *source, const char **bodyEnd)
{
    char header[1024];
    int headerLength = snprintf(header, sizeof(header), "[%s]", section);
    if (headerLength < 0 || headerLength >= static_cast<int>(sizeof(header))) return nullptr;

    for (const char *p = source; *p != '\0'; p++) {
        if (*p != '[' || !Ini_AtLineStart(source, p)) continue;
        if (strncasecmp(p, header, headerLength) != 0) continue;

        const char *body = p + headerLength;
        while (Ini_IsSpace(*body)) body++;
        *bodyEnd = Ini_FindBodyEnd(source, body);
        return body;
    }
    return nullptr;
}

// The copy helper of both modes: at most size - 1 characters, trailing white
// space removed. Returns the length stored.
static size_t Ini_CopyTrimmed(char *dest, size_t size, const char *from, size_t length)
{
    if (length > size - 1) length = size - 1;
    while (length > 0 && Ini_IsSpace(from[length - 1])) length--;
    memcpy(dest, from, length);
    dest[length] = '\0';
    return length;
}

static const char *Ini_FindKey(const char *key, const char *body, const char *bodyEnd, const char **valueStart)
{
    size_t keyLength = strlen(key);
    const char *lineStart = body;
    const char *p = body;

    while (p < bodyEnd) {
        while (p < bodyEnd && Ini_IsSpace(*p)) {
            if (Ini_IsLineEnd(*p)) lineStart = p + 1;
            p++;
        }
        if (p >= bodyEnd) return nullptr;

        if (strncasecmp(p, key, keyLength) == 0) {
            const char *q = p + keyLength;
            while (Ini_IsSpace(*q)) q++;
            if (*q == '=') {
                *valueStart = q + 1;
                return lineStart;
            }
        }

        const char *end = Ini_FindLineEnd(p);
        if (end == nullptr) return nullptr;
        p = end + 1;
        lineStart = p;
    }
    return nullptr;
}

// Names that do not fit are dropped; the list always ends in its two NULs
// when the destination holds them.
static void Ini_ListKeys(const char *body, const char *bodyEnd, char *dest, size_t size)
{
    size_t written = 0;
    const char *p = body;

    while (true) {
        const char *equals = strchr(p, '=');
        if (equals == nullptr || equals >= bodyEnd) break;

        size_t length = static_cast<size_t>(equals - p);
        while (length > 0 && Ini_IsSpace(p[length - 1])) length--;
        if (written + length + 1 + 2 > size) break;
        memcpy(dest + written, p, length);
        written += length;
        dest[written++] = '\0';

        const char *end = Ini_FindLineEnd(p);
        if (end == nullptr) break;
        p = end;
        while (Ini_IsSpace(*p)) p++;
        if (*p == '\0' || p >= bodyEnd) break;
    }

    for (int i = 0; i < 2 && written < size; i++) dest[written++] = '\0';
}

const char *Ini_GetString(const char *section, const char *key, const char *defaultValue,
                          char *dest, uint16_t destSize, const char *source)
{
    bool haveDest = dest != nullptr && destSize != 0;
    if (haveDest) {
        dest[0] = '\0';
        if (defaultValue != nullptr) {
            size_t length = strlen(defaultValue);
            if (length > destSize - 1u) length = destSize - 1u;
            memcpy(dest, defaultValue, length);
            dest[length] = '\0';
        }
    }
    if (source == nullptr || section == nullptr) return nullptr;

    const char *bodyEnd = nullptr;
    const char *body = Ini_FindSection(section, source, &bodyEnd);
    if (body == nullptr) return nullptr;

    if (key == nullptr) {
        if (haveDest) Ini_ListKeys(body, bodyEnd, dest, destSize);
        return body;
    }

    const char *value = nullptr;
    const char *line = Ini_FindKey(key, body, bodyEnd, &value);
    if (line == nullptr) return nullptr;

    // A value is only complete when its line ends: the last line of a text
    // without a final line break is not found.
    const char *valueEnd = Ini_FindLineEnd(value);
    if (valueEnd == nullptr) return nullptr;

    if (haveDest) Ini_CopyTrimmed(dest, destSize, value, static_cast<size_t>(valueEnd - value));
    return line;
}

int32_t Ini_GetInteger(const char *section, const char *key, int32_t defaultValue, const char *source)
{
    char text[16];
    char value[16];
    snprintf(text, sizeof(text), "%d", defaultValue);
    Ini_GetString(section, key, text, value, 15, source);

    long long number = strtoll(value, nullptr, 10);
    if (number < INT32_MIN) return INT32_MIN;
    if (number > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(number);
}

bool Ini_SetString(const char *section, const char *key, const char *value, char *source, size_t capacity)
{
    if (source == nullptr || section == nullptr || key == nullptr) return false;

    size_t length = strlen(source);
    if (length >= capacity) return false;

    char header[128];
    size_t headerLength = 0;
    const char *bodyEnd = nullptr;
    bool sectionExists = Ini_FindSection(section, source, &bodyEnd) != nullptr;
    if (!sectionExists) {
        int n = snprintf(header, sizeof(header), "\r\n[%s]\r\n", section);
        if (n < 0 || n >= static_cast<int>(sizeof(header))) return false;
        headerLength = static_cast<size_t>(n);
    }

    char line[128];
    size_t lineLength = 0;
    if (value != nullptr) {
        int n = snprintf(line, sizeof(line), "%s=%s\r\n", key, value);
        if (n < 0 || n >= static_cast<int>(sizeof(line))) return false;
        lineLength = static_cast<size_t>(n);
    }

    // The key's old line: its characters, its line end, and the '\n' of a "\r\n".
    size_t removeAt = 0;
    size_t removeLength = 0;
    if (sectionExists) {
        const char *old = Ini_GetString(section, key, nullptr, nullptr, 0, source);
        if (old != nullptr) {
            const char *end = Ini_FindLineEnd(old);
            end++;
            if (end[-1] == '\r' && *end == '\n') end++;
            removeAt = static_cast<size_t>(old - source);
            removeLength = static_cast<size_t>(end - old);
        }
    }

    if (length + headerLength - removeLength + lineLength + 1 > capacity) return false;

    size_t insertAt;
    if (!sectionExists) {
        memcpy(source + length, header, headerLength + 1);
        length += headerLength;
        insertAt = length;
    } else if (removeLength != 0) {
        memmove(source + removeAt, source + removeAt + removeLength, length - removeAt - removeLength + 1);
        length -= removeLength;
        insertAt = removeAt;
    } else {
        insertAt = static_cast<size_t>(Ini_FindSection(section, source, &bodyEnd) - source);
    }

    if (value == nullptr) return true;
    memmove(source + insertAt + lineLength, source + insertAt, length - insertAt + 1);
    memcpy(source + insertAt, line, lineLength);
    return true;
}
