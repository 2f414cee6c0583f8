/*
 * Turns scancodes into key numbers, keeps a bitmap of held keys and stores events in a ring for
 * menus and text readers. Input_HandleScancode adds modifiers and aliases and passes the event to
 * Input_HandleInput, which updates the key map, informs the recorder and decides whether the event
 * stays queued. Readers look with Input_Peek, then take with Input_Take; both choose between the
 * ring and a running replay. A button event fills three slots, and whatever moves the read
 * position must step over all of them.
 */
#include "frame/input.h"

#include "frame/inputlog.h"
#include "frame/mouse.h"
#include "frame/timer.h"

#include <array>

uint16_t g_mouseClickX;
uint16_t g_mouseClickY;

// A ring of 128 slots addressed by byte offsets stepping by 2 modulo 256;
// one slot always stays free, so 127 are usable.
static uint16_t s_queue[128];
static uint16_t s_queueWrite;
static uint16_t s_queueRead;
// One bit per key number: key 65 is bit 1 of byte 8.
static uint8_t s_keyMap[16];
static uint8_t s_scancodePrefix;
static uint16_t s_inputFlags;

// Scancode set 1 without prefix; unlisted codes are "no key".
static constexpr std::array<uint8_t, 128> s_scancodeKeys = [] {
    std::array<uint8_t, 128> t{};
    for (uint8_t &k : t) k = KEY_NONE;
    t[0x01] = 110;
    for (int i = 0x02; i <= 0x0D; i++) t[i] = static_cast<uint8_t>(i);
    t[0x0E] = 15;
    for (int i = 0x0F; i <= 0x1B; i++) t[i] = static_cast<uint8_t>(i + 1);
    t[0x1C] = 43;
    t[0x1D] = 58;
    for (int i = 0x1E; i <= 0x28; i++) t[i] = static_cast<uint8_t>(i + 1);
    t[0x29] = 1;
    t[0x2A] = 44;
    t[0x2B] = 29;
    for (int i = 0x2C; i <= 0x35; i++) t[i] = static_cast<uint8_t>(i + 2);
    t[0x36] = 57;
    t[0x37] = 100;
    t[0x38] = 60;
    t[0x39] = 61;
    t[0x3A] = 30;
    for (int i = 0x3B; i <= 0x44; i++) t[i] = static_cast<uint8_t>(i + 53);
    t[0x45] = 90;
    t[0x46] = 125;
    const uint8_t keypad[] = {91, 96, 101, 105, 92, 97, 102, 106, 93, 98, 103, 99, 104};
    for (int i = 0; i < 13; i++) t[0x47 + i] = keypad[i];
    t[0x57] = 122;
    t[0x58] = 123;
    t[0x7A] = 128;
    return t;
}();

struct KeyPair {
    uint8_t from, to;
};

// After the 0xE0 prefix; other scancodes after it are ignored.
static constexpr KeyPair s_prefixKeys[] = {
    {0x38, 62}, {0x1D, 64}, {0x52, 75}, {0x53, 76}, {0x4B, 79}, {0x47, 80}, {0x4F, 81}, {0x48, 83},
    {0x50, 84}, {0x49, 85}, {0x51, 86}, {0x4D, 89}, {0x35, 95}, {0x1C, 108}, {0x37, 124}, {0x46, 0},
};

// The grey keys act as their keypad and main-block twins.
static constexpr KeyPair s_greyAliases[] = {
    {62, 60}, {64, 58}, {75, 99}, {76, 104}, {79, 92}, {80, 91}, {81, 93},
    {83, 96}, {84, 98}, {85, 101}, {86, 103}, {89, 102}, {95, 55}, {108, 43},
};

// US layout for keys 0..61, plain and shifted; 0 where a key has no character.
static constexpr char s_asciiPlain[] =
    "\0`1234567890-=\0\b\tqwertyuiop[]\\\0asdfghjkl;'\0\r\0-zxcvbnm,./\0\0\0\0\0 ";
static constexpr char s_asciiShifted[] =
    "\0~!@#$%^&*()_+\0\b\tQWERTYUIOP{}|\0ASDFGHJKL:\"\0\r\0-ZXCVBNM<>?\0\0\0\0\0 ";
// 62 keys plus the terminator; a missing entry would shift the characters after it.
static_assert(sizeof(s_asciiPlain) == 63 && sizeof(s_asciiShifted) == 63);

static constexpr char s_asciiKeypad[20] = {
    0, '7', '4', '1', 0, '/', '8', '5', '2', '0', '*', '9', '6', '3', '.', '-', '+', 0, 13, 0,
};

// Input_HandleScancode stores keys through this and Input_Test asks through it, so both agree on
// which twin is held.
static uint8_t Input_Alias(uint8_t key)
{
    if (s_inputFlags & INPUT_FLAG_NO_ALIASES) return key;
    for (const KeyPair &pair : s_greyAliases) {
        if (pair.from == key) return pair.to;
    }
    return key;
}

static bool Input_KeyHeld(uint8_t key)
{
    return (s_keyMap[(key >> 3) & 15] & (1u << (key & 7))) != 0;
}

static bool Input_CarriesPosition(uint16_t value)
{
    uint8_t key = value & 0xFF;
    return key == KEY_MOUSE_LEFT || key == KEY_MOUSE_RIGHT;
}

static uint16_t Input_SlotsUsed()
{
    // The mask undoes the wrap: write at 4 and read at 250 give 10 bytes, so 5 slots.
    return static_cast<uint16_t>(((s_queueWrite - s_queueRead) & 0xFF) / 2);
}

static uint16_t Input_Next(uint16_t position)
{
    return static_cast<uint16_t>((position + 2) & 0xFF);
}

void Input_HandleScancode(uint8_t scancode)
{
    if (scancode == 0xE0) {
        s_scancodePrefix = 1;
        return;
    }
    // The top bit marks a release: 0x9E releases 0x1E, key 31, and is passed on as 0x81F when no
    // modifier is held.
    uint16_t release = (scancode & 0x80) ? INPUT_RELEASE : 0;
    scancode &= 0x7F;

    uint8_t key;
    if (s_scancodePrefix) {
        // Cleared before the lookup, so an unlisted code cannot leave the prefix on for the next
        // one.
        s_scancodePrefix = 0;
        const KeyPair *found = nullptr;
        for (const KeyPair &pair : s_prefixKeys) {
            if (pair.from == scancode) found = &pair;
        }
        if (found == nullptr) return;
        key = found->to;
    } else {
        key = s_scancodeKeys[scancode];
    }

    if (Input_KeyHeld(58)) return;

    // Read before this event changes the key map: pressing Alt carries no INPUT_ALT, while its
    // release does.
    uint16_t modifiers = 0;
    if (Input_KeyHeld(60) || Input_KeyHeld(62)) modifiers |= INPUT_ALT;
    if (Input_KeyHeld(57)) modifiers |= INPUT_SHIFT;  // the left Shift gives none
    Input_HandleInput(static_cast<uint16_t>(modifiers | release | Input_Alias(key)));
}

// Writes the event at the write position first and decides afterwards: advancing s_queueWrite
// keeps it, leaving it in place drops it, and the next event overwrites the slots. An event
// dropped that way still changes the key map.
void Input_HandleInput(uint16_t value)
{
    if (value == 0) return;
    uint8_t key = value & 0xFF;
    bool withPosition = key == KEY_MOUSE_LEFT || key == KEY_MOUSE_RIGHT || key == KEY_MOUSE_MOVE;
    uint16_t needed = withPosition ? 3 : 1;
    // A full queue drops the event whole: no key map change, so the held state
    // stays what the rest of the program last saw.
    if (127 - Input_SlotsUsed() < needed) return;

    uint16_t start = s_queueWrite;
    uint16_t position = s_queueWrite;
    s_queue[position / 2] = value;
    position = Input_Next(position);
    if (withPosition) {
        s_queue[position / 2] = g_mouseX;
        position = Input_Next(position);
        s_queue[position / 2] = g_mouseY;
        position = Input_Next(position);
    }

    bool keep = true;
    bool release = (value & INPUT_RELEASE) != 0;
    // Moves still reach the recorder below, but they never stay in the ring.
    if (key == KEY_MOUSE_MOVE || key == KEY_NONE) keep = false;
    if (release && key != KEY_MOUSE_LEFT && key != KEY_MOUSE_RIGHT && !(s_inputFlags & INPUT_FLAG_QUEUE_RELEASES)) keep = false;

    // A press of a key already held is an automatic repeat. The test has to precede
    // Input_SetKeyHeld, or each press would count as one.
    if (!release && Input_KeyHeld(key) && !(s_inputFlags & INPUT_FLAG_KEEP_REPEATS)) keep = false;
    Input_SetKeyHeld(key, !release);

    if (keep || key == KEY_MOUSE_MOVE) Input_RecordEvent(value);
    s_queueWrite = keep ? position : start;
}

// Steps the caller's position over one whole event and, for a button, sets the click position from
// its two extra slots. It does not check for an empty ring, so the caller must.
uint16_t Input_ReadQueueEntry(uint16_t *readPosition)
{
    uint16_t value = s_queue[*readPosition / 2];
    *readPosition = Input_Next(*readPosition);
    if (Input_CarriesPosition(value)) {
        g_mouseClickX = s_queue[*readPosition / 2];
        *readPosition = Input_Next(*readPosition);
        g_mouseClickY = s_queue[*readPosition / 2];
        *readPosition = Input_Next(*readPosition);
    }
    return value;
}

// The next event without taking it: while replaying the replayed one once it
// is due, else the queue's. A replay that runs out hands over to the queue.
static bool Input_Peek(uint16_t *value)
{
    if (Input_GetLogMode() == INPUT_LOG_REPLAY) {
        uint16_t replayed = Input_ReplayPoll(0);
        // The poll may have ended the replay, so the mode is asked again before its result counts.
        if (Input_GetLogMode() == INPUT_LOG_REPLAY) {
            *value = replayed;
            return replayed != 0;
        }
    }
    if (s_queueWrite == s_queueRead) return false;
    *value = s_queue[s_queueRead / 2];
    return true;
}

// Takes the event Input_Peek found.
static uint16_t Input_Take()
{
    if (Input_GetLogMode() == INPUT_LOG_REPLAY) return Input_ReplayTake();
    return Input_ReadQueueEntry(&s_queueRead);
}

uint16_t Input_IsInputAvailable()
{
    uint16_t value;
    return Input_Peek(&value) ? 1 : 0;
}

// While replaying, waits for the replayed event to fall due, so that it
// comes at the recorded tick even to a caller that did not ask first.
uint16_t Input_Wait()
{
    uint16_t value;
    while (!Input_Peek(&value)) Timer_WaitForTick();
    return Input_Take();
}

uint8_t Input_Test(uint16_t key)
{
    // The map index wraps at 128, so larger numbers are refused instead of reporting another key.
    if (key > 127) return 0;
    if (Input_GetLogMode() == INPUT_LOG_REPLAY) Input_ReplayPoll(0);
    return Input_KeyHeld(Input_Alias(static_cast<uint8_t>(key))) ? 1 : 0;
}

uint16_t Input_KeyToAscii(uint16_t value)
{
    if (value & (INPUT_RELEASE | 0x8000)) return 0;
    uint8_t key = value & 0xFF;
    uint16_t modifiers = value & (INPUT_SHIFT | INPUT_CONTROL | INPUT_ALT);

    if (key == 110) return static_cast<uint16_t>(27 | modifiers);
    if (key >= 1 && key <= 61) {
        uint8_t c = static_cast<uint8_t>((modifiers & INPUT_SHIFT) ? s_asciiShifted[key] : s_asciiPlain[key]);
        if (c == 0) return 0;
        bool letter = (key >= 17 && key <= 26) || (key >= 31 && key <= 39) || (key >= 46 && key <= 52);
        // Control with a letter gives its control code: key 48, 'c' (0x63), becomes 3, with
        // INPUT_CONTROL still set above it.
        if ((modifiers & INPUT_CONTROL) && letter) c &= 0x1F;
        return static_cast<uint16_t>(c | modifiers);
    }
    if (key >= 65 && key <= 74) return static_cast<uint16_t>((key + 133) | modifiers);
    if (key >= 90 && key <= 109) return static_cast<uint8_t>(s_asciiKeypad[key - 90]);
    if (key >= 112 && key <= 121) {
        // Function keys count downwards and the result carries no modifier bits: F1 gives 197, F10
        // gives 188. With several modifiers, Alt wins over Control and Control over Shift.
        uint16_t n = key - 112;
        if (modifiers == 0) return static_cast<uint16_t>(197 - n);
        if (modifiers & INPUT_ALT) return static_cast<uint16_t>(152 - n);
        if (modifiers & INPUT_CONTROL) return static_cast<uint16_t>(162 - n);
        return static_cast<uint16_t>(172 - n);
    }
    return static_cast<uint16_t>(value | 0x80);
}

// Modifier keys and keys beyond F10 give no character to text readers.
static bool Input_GivesNoChar(uint16_t value)
{
    if (value & INPUT_RELEASE) return true;
    uint8_t key = value & 0xFF;
    if (key > 121) return true;
    switch (key) {
        case 30: case 44: case 57: case 58: case 60: case 62: case 64: case 90: return true;
        default: return false;
    }
}

// Discards events until one passes Input_GivesNoChar; the cast cuts the modifier bits, so text
// readers see the low byte alone.
uint8_t Input_WaitForChar()
{
    for (;;) {
        uint16_t value = Input_Wait();
        if (!Input_GivesNoChar(value)) return static_cast<uint8_t>(Input_KeyToAscii(value));
    }
}

// Leaves the event it reports in place, but removes the characterless ones ahead of it.
uint8_t Input_PeekChar()
{
    uint16_t value;
    while (Input_Peek(&value)) {
        if (!Input_GivesNoChar(value)) return static_cast<uint8_t>(Input_KeyToAscii(value));
        if (Input_GetLogMode() == INPUT_LOG_REPLAY) {
            Input_ReplayTake();
        } else {
            s_queueRead = Input_Next(s_queueRead);
            // A button event that gets here is a release; its two position slots must go too, or
            // they would be read as events.
            if (Input_CarriesPosition(value)) s_queueRead = Input_Next(Input_Next(s_queueRead));
        }
        Timer_WaitForTick();
    }
    return 0;
}

// Empties the ring by moving the write position back; held keys stay held. During a replay the due
// records are still applied as they are discarded.
void Input_Flush()
{
    s_queueWrite = s_queueRead;
    Input_ReplayFlush();
}

void Input_SetKeyHeld(uint8_t key, bool held)
{
    uint8_t &byte = s_keyMap[(key >> 3) & 15];
    uint8_t bit = static_cast<uint8_t>(1u << (key & 7));
    byte = static_cast<uint8_t>(held ? (byte | bit) : (byte & ~bit));
}

void Input_ClearKeyMap()
{
    for (uint8_t &byte : s_keyMap) byte = 0;
}

void Input_SetFlags(uint16_t bits)
{
    s_inputFlags |= bits;
    // Recording sets this flag; starting from an empty key map matches the replay, which clears
    // the map too.
    if (bits & INPUT_FLAG_QUEUE_RELEASES) Input_ClearKeyMap();
}

void Input_ClearFlags(uint16_t bits)
{
    s_inputFlags &= static_cast<uint16_t>(~bits);
}
