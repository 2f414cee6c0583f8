/*
 * Feeds raw scancodes or finished key values into the input code and checks what the queue, the
 * key map and the character readers give back. Input_HandleScancode translates a code to a key
 * number with modifier bits, Input_HandleInput takes such a number directly, and Input_Wait takes
 * events out in order. Flags, held keys, a pending prefix and queued events carry over from call
 * to call, so the order of the steps within a test matters.
 */
#include "frame/input.h"
#include "frame/mouse.h"
#include "tools/input_script.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Each test finds the input as a new process does.
struct FreshInput : testing::Test {
    // The suite names below are aliases of this one type, so the same reset runs before each of
    // their tests.
    void SetUp() override { InputScript_ResetInput(); }
};
using InputTranslation = FreshInput;
using InputQueue = FreshInput;
using InputAscii = FreshInput;
using InputReaders = FreshInput;

// Availability is asked before each read, so an empty queue gives an empty vector instead of a
// wait.
std::vector<uint16_t> Drain()
{
    std::vector<uint16_t> out;
    while (Input_IsInputAvailable()) out.push_back(Input_Wait());
    return out;
}

void Press(uint8_t scancode) { Input_HandleScancode(scancode); }
// Bit 0x80 marks a release: 0x1E goes down and 0x9E comes up.
void Release(uint8_t scancode) { Input_HandleScancode(scancode | 0x80); }
void Tap(uint8_t scancode)
{
    Press(scancode);
    Release(scancode);
}

}  // namespace

TEST_F(InputTranslation, ScancodesBecomeKeyNumbers)
{
    struct Case {
        bool prefix;
        uint8_t scancode;
        // The key number expected without and with INPUT_FLAG_NO_ALIASES. Prefixed 0x48 shares 96
        // with the unprefixed code by default and becomes 83 once aliases are off.
        uint16_t aliased, plain;
    };
    const Case cases[] = {
        {false, 0x01, 110, 110}, {false, 0x02, 2, 2},    {false, 0x0E, 15, 15},   {false, 0x10, 17, 17},
        {false, 0x1C, 43, 43},   {false, 0x1E, 31, 31},  {false, 0x29, 1, 1},     {false, 0x2C, 46, 46},
        {false, 0x39, 61, 61},   {false, 0x3B, 112, 112}, {false, 0x44, 121, 121}, {false, 0x48, 96, 96},
        {false, 0x53, 104, 104}, {false, 0x57, 122, 122}, {false, 0x58, 123, 123},
        {true, 0x48, 96, 83},    {true, 0x50, 98, 84},   {true, 0x1C, 43, 108},   {true, 0x35, 55, 95},
        {true, 0x52, 99, 75},    {true, 0x37, 124, 124},
    };
    Input_SetFlags(INPUT_FLAG_KEEP_REPEATS);
    for (bool noAliases : {false, true}) {
        if (noAliases) Input_SetFlags(INPUT_FLAG_NO_ALIASES);
        for (const Case &c : cases) {
            if (c.prefix) Press(0xE0);
            Press(c.scancode);
            // A prefix counts for one code only, so the release needs its own.
            if (c.prefix) Press(0xE0);
            Release(c.scancode);
            std::vector<uint16_t> got = Drain();
            // Exactly one event also proves that the release was not queued. The assertion stops
            // the test before got[0] could read an empty vector.
            ASSERT_EQ(got.size(), 1u) << std::hex << int(c.scancode);
            EXPECT_EQ(got[0], noAliases ? c.plain : c.aliased) << std::hex << int(c.scancode) << " prefix " << c.prefix;
        }
    }
}

TEST_F(InputTranslation, UnlistedAndUnprefixableCodesQueueNothing)
{
    Tap(0x60);  // unlisted: no key
    Press(0xE0);
    Press(0x10);  // not in the prefix table: ignored
    EXPECT_TRUE(Drain().empty());
    Tap(0x10);  // the prefix was used up
    EXPECT_EQ(Drain(), std::vector<uint16_t>{17});
}

TEST_F(InputTranslation, ModifiersAndControl)
{
    Press(0x36);  // right Shift
    Tap(0x1E);
    Release(0x36);
    Press(0x2A);  // left Shift: no modifier
    Tap(0x1E);
    Release(0x2A);
    Press(0x38);  // Alt
    Tap(0x3D);
    Release(0x38);
    // Modifier keys queue their own numbers as well. Right Shift adds 0x100 and Alt adds 0x400 to
    // the key that follows, while left Shift leaves the 31 bare.
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{57, 0x100 | 31, 44, 31, 60, 0x400 | 114}));
    Press(0x1D);  // Control held drops everything, its own release included
    Tap(0x1E);
    Release(0x1D);
    Tap(0x1E);
    // Only the Control press itself, 58, arrives. Because its release is dropped too, Control
    // still counts as held and the last tap queues nothing.
    EXPECT_EQ(Drain(), std::vector<uint16_t>{58});
}

TEST_F(InputQueue, RepeatsReleasesAndButtons)
{
    Press(0x1E);
    Press(0x1E);
    Press(0x1E);
    EXPECT_EQ(Drain(), std::vector<uint16_t>{31});
    // Taking the event out of the queue does not release the key; the map follows presses and
    // releases.
    EXPECT_EQ(Input_Test(31), 1);
    Release(0x1E);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(Input_Test(31), 0);

    Input_SetFlags(INPUT_FLAG_KEEP_REPEATS);
    Press(0x1E);
    Press(0x1E);
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{31, 31}));
    // Key 31 is still down from the two presses above, so the 0 read next comes from the cleared
    // map and not from a release.
    Input_SetFlags(INPUT_FLAG_QUEUE_RELEASES);  // also clears the key map
    EXPECT_EQ(Input_Test(31), 0);
    Tap(0x1E);
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{31, 0x800 | 31}));
    Input_ClearFlags(INPUT_FLAG_QUEUE_RELEASES);

    g_mouseX = 100;
    g_mouseY = 50;
    Input_HandleInput(KEY_MOUSE_MOVE);
    EXPECT_FALSE(Input_IsInputAvailable());
    Input_HandleInput(KEY_NONE);
    EXPECT_FALSE(Input_IsInputAvailable());
    Input_HandleInput(KEY_MOUSE_LEFT);
    // The pointer moves between press and release to show that each button event carries its own
    // position: the click coordinates read 100 after the first wait and 101 after the second.
    g_mouseX = 101;
    Input_HandleInput(KEY_MOUSE_LEFT | INPUT_RELEASE);
    EXPECT_EQ(Input_Wait(), KEY_MOUSE_LEFT);
    EXPECT_EQ(g_mouseClickX, 100);
    EXPECT_EQ(g_mouseClickY, 50);
    EXPECT_EQ(Input_Wait(), KEY_MOUSE_LEFT | INPUT_RELEASE);
    EXPECT_EQ(g_mouseClickX, 101);
    EXPECT_FALSE(Input_IsInputAvailable());
}

TEST_F(InputQueue, AFullQueueDropsWholeEvents)
{
    Input_SetFlags(INPUT_FLAG_KEEP_REPEATS);
    // 125 key events take one slot each and leave 2 of the 127 usable ones. The button does not
    // fit and is dropped whole, then 17 and 18 fill the rest and 19 finds no slot.
    for (int i = 0; i < 125; i++) Input_HandleInput(31);
    Input_HandleInput(KEY_MOUSE_LEFT);  // needs three slots, two are free
    Input_HandleInput(17);
    Input_HandleInput(18);
    Input_HandleInput(19);  // the 128th slot always stays free
    std::vector<uint16_t> got = Drain();
    ASSERT_EQ(got.size(), 127u);
    EXPECT_EQ(got[125], 17);
    EXPECT_EQ(got[126], 18);
    EXPECT_EQ(Input_Test(65), 0);  // a dropped event leaves the key map alone
    EXPECT_EQ(Input_Test(19), 0);

    // The ring wraps: a long run of presses and reads stays in step.
    for (int i = 0; i < 300; i++) {
        // 300 button events of three slots each use 900 slots, which is seven times round the
        // 128-slot ring. KEEP_REPEATS is still set, so pressing again without a release is queued.
        Input_HandleInput(KEY_MOUSE_RIGHT);
        EXPECT_EQ(Input_Wait(), KEY_MOUSE_RIGHT);
    }
    EXPECT_FALSE(Input_IsInputAvailable());
}

// Shift and Control bits stay in the result beside the character for keys such as 'a', but the
// function and keypad cases here return the bare code: 0x400 | 114 gives 150. Keys without a
// character and releases give 0.
TEST_F(InputAscii, KeyNumbersToCharacters)
{
    struct Case {
        uint16_t value, ascii;
    };
    const Case cases[] = {
        {31, 'a'},          {0x100 | 31, 0x100 | 'A'}, {0x200 | 31, 0x200 | 1}, {0x200 | 2, 0x200 | '1'},
        {0x100 | 3, 0x100 | '@'}, {110, 27},     {43, 13},  {61, ' '},  {44, 0},   {58, 0},
        {114, 195},         {0x400 | 114, 150},       {0x200 | 114, 160},    {0x100 | 114, 170},
        {96, '8'},          {0x100 | 105, '-'},        {108, 13},  {90, 0},  {65, 198},  {62, 62 | 0x80},
        {122, 122 | 0x80},  {0x800 | 31, 0},           {0x8003, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(Input_KeyToAscii(c.value), c.ascii) << std::hex << c.value;
}

TEST_F(InputReaders, CharacterReadersSkipKeysWithoutCharacters)
{
    // With this flag the F11 release enters the queue as well, so the readers have releases to
    // skip besides presses.
    Input_SetFlags(INPUT_FLAG_QUEUE_RELEASES);
    Press(0x2A);  // left Shift
    Press(0x3A);  // Caps Lock
    Press(0x57);  // F11
    Release(0x57);
    Input_HandleInput(KEY_MOUSE_LEFT | INPUT_RELEASE);
    Press(0x1E);
    // Peeking removes the events in front of the first one that has a character and leaves that
    // one queued, so a second peek gives the same answer.
    EXPECT_EQ(Input_PeekChar(), 'a');
    EXPECT_EQ(Input_PeekChar(), 'a');
    EXPECT_EQ(Input_Wait(), 31);  // the character stayed queued, the junk before it is gone

    Press(0x36);  // right Shift
    Press(0x10);
    // The reader skips the Shift press itself and returns a plain 'Q' without the 0x100 bit that
    // Input_KeyToAscii would keep. Unlike a peek, it takes the event out.
    EXPECT_EQ(Input_WaitForChar(), 'Q');
    EXPECT_FALSE(Input_IsInputAvailable());
    // On an empty queue a peek returns 0 at once.
    EXPECT_EQ(Input_PeekChar(), 0);
}
