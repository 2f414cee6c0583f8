/*
 * Patches the unit and structure type tables in place from a text of named number lists.
 * Profile_Load reads the file and hands it to Profile_Apply, which goes through the "construct"
 * keys and then the "combat" keys. A key names a type, and a number's position in the comma list
 * decides its column. A number that is refused costs only its own column, which keeps the value it
 * had before.
 */
#include "frame/profile.h"

#include "frame/file.h"
#include "frame/ini.h"
#include "frame/log.h"
#include "frame/strings.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

static constexpr uint32_t PROFILE_MAX_SIZE = 32000;
static constexpr uint16_t PROFILE_KEYS_SIZE = 2000;
static constexpr uint16_t PROFILE_VALUE_SIZE = 120;

// Reads up to `max` unsigned decimal numbers separated by commas, blanks
// allowed before each; stops at the first thing that is not one. Values too
// large for 32 bits read as 0xFFFFFFFF, which no column takes.
static int Profile_ParseNumbers(const char *text, uint32_t *values, int max)
{
    int count = 0;
    const char *p = text;
    while (count < max) {
        while (*p == ' ' || *p == '\t') p++;
        // The digit test is needed because strtoul itself would also accept a sign. For "12, 5,,7"
        // the loop stores 12 and 5, then finds a comma where a digit is due and returns 2, so a
        // column cannot be skipped by leaving its place empty.
        if (!std::isdigit(static_cast<unsigned char>(*p))) break;
        char *end = nullptr;
        unsigned long value = std::strtoul(p, &end, 10);
        values[count++] = value > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
        p = end;
        if (*p != ',') break;
        p++;
    }
    return count;
}

// Stores a value into a column when it fits and is allowed there.
template <typename T>
static void Profile_Store(T *column, uint32_t value, uint32_t maximum, bool zeroAllowed, const char *key, const char *field)
{
    // The test is on the full 32-bit value, before the narrowing cast: 65536 for a maximum of
    // 0xFFFF is refused instead of wrapping to 0.
    if (value > maximum || (value == 0 && !zeroAllowed)) {
        Log_Warning("PROFILE.INI: %s of '%s' refuses %lu\n", field, key, static_cast<unsigned long>(value));
        return;
    }
    *column = static_cast<T>(value);
}

static void Profile_ApplyConstruct(const char *key, const char *value)
{
    // Unit names are tried first, so a name known to both lookups patches the unit only. A name
    // known to neither is passed over without a warning.
    ObjectTypeInfo *o = nullptr;
    int8_t type = Unit_TypeFromName(key);
    if (type >= 0) {
        o = &g_unitTypeInfo[type].o;
    } else {
        type = Structure_TypeFromName(key);
        if (type >= 0) o = &g_structureTypeInfo[type].o;
    }
    if (o == nullptr) return;

    uint32_t v[8];
    int n = Profile_ParseNumbers(value, v, 8);
    // Hit points and build time divide later (repair price, production step),
    // so 0 is refused for them.
    if (n > 0) Profile_Store(&o->cost, v[0], 0xFFFF, true, key, "cost");
    // A short list is allowed and leaves the later columns alone: "300,0,200" sets the cost to
    // 300, refuses the build time and sets the hit points to 200.
    if (n > 1) Profile_Store(&o->buildTime, v[1], 0xFFFF, false, key, "buildTime");
    if (n > 2) Profile_Store(&o->hitpoints, v[2], 0xFFFF, false, key, "hitpoints");
    if (n > 3) Profile_Store(&o->fogRadius, v[3], 0xFFFF, true, key, "fogRadius");
    if (n > 4) Profile_Store(&o->campaign, v[4], 0xFFFF, true, key, "campaign");
    if (n > 5) Profile_Store(&o->buildPriority, v[5], 0xFFFF, true, key, "buildPriority");
    if (n > 6) Profile_Store(&o->targetPriority, v[6], 0xFFFF, true, key, "targetPriority");
    if (n > 7) Profile_Store(&o->sortPriority, v[7], 0xFF, true, key, "sortPriority");
}

static void Profile_ApplyCombat(const char *key, char *value)
{
    String_Trim(value);
    uint32_t v[4];
    // Unlike the "construct" lists, this one needs all four numbers: "4,25,60" changes nothing.
    // With four present, each is still checked separately.
    if (Profile_ParseNumbers(value, v, 4) < 4) return;
    int8_t type = Unit_TypeFromName(key);
    if (type < 0) return;
    UnitTypeInfo &u = g_unitTypeInfo[type];
    Profile_Store(&u.range, v[0], 0xFFFF, true, key, "range");
    Profile_Store(&u.damage, v[1], 0xFFFF, true, key, "damage");
    Profile_Store(&u.fireDelay, v[2], 0xFFFF, true, key, "fireDelay");
    Profile_Store(&u.speed, v[3], 0xFFFF, true, key, "speed");
}

static void Profile_ApplySection(const char *section, const char *text, bool combat)
{
    char keys[PROFILE_KEYS_SIZE];
    if (Ini_GetString(section, nullptr, nullptr, keys, sizeof(keys), text) == nullptr) return;
    // With no key given, the lookup fills the buffer with the section's key names, each ending in
    // a NUL and the list in an empty name, so the step is the name's length plus one.
    for (const char *key = keys; *key != '\0'; key += std::strlen(key) + 1) {
        char value[PROFILE_VALUE_SIZE];
        Ini_GetString(section, key, "", value, sizeof(value), text);
        if (combat) {
            Profile_ApplyCombat(key, value);
        } else {
            Profile_ApplyConstruct(key, value);
        }
    }
}

void Profile_Apply(const char *text)
{
    if (text == nullptr) return;
    Profile_ApplySection("construct", text, false);
    Profile_ApplySection("combat", text, true);
}

void Profile_Load()
{
    uint32_t size = 0;
    if (!File_Exists(FILE_DIR_DATA, "PROFILE.INI", &size)) return;
    if (size >= PROFILE_MAX_SIZE) {
        Log_Warning("PROFILE.INI: %lu bytes is too large, the file is ignored\n", static_cast<unsigned long>(size));
        return;
    }
    // The buffer belongs to this function and is released with free once the tables are patched;
    // Profile_Apply returns at once on a null text.
    uint8_t *text = File_ReadWholeFile("PROFILE.INI");
    Profile_Apply(reinterpret_cast<const char *>(text));
    std::free(text);
}
