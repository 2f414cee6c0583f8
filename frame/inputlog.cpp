#include "frame/inputlog.h"

#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/input.h"
#include "frame/log.h"
#include "frame/mouse.h"
#include "frame/timer.h"
#include "world/random.h"

#include <algorithm>

static uint8_t s_inputMode;
static uint8_t s_logFile = FILE_HANDLE_NONE;
// The pending replayed record, when s_replayIdle is 0.
static uint16_t s_replayValue;
static uint16_t s_replayDelay;
static uint16_t s_replayX;
static uint16_t s_replayY;
static uint8_t s_replayIdle = 1;

// One rule for both directions, on the key number alone, so that a release
// (0x841) or a modifier can never shift the stream.
static bool Input_LogCarriesPosition(uint16_t value)
{
    uint8_t key = value & 0xFF;
    return key == KEY_MOUSE_MOVE || (key >= KEY_MOUSE_LEFT && key <= 68);
}

static bool Input_IsMove(uint16_t value)
{
    return (value & 0xFF) == KEY_MOUSE_MOVE;
}

uint8_t Input_GetLogMode()
{
    return s_inputMode;
}

static void Input_StopLog()
{
    s_inputMode = INPUT_LOG_NONE;
    if (s_logFile == FILE_HANDLE_NONE) return;
    Input_ClearFlags(INPUT_FLAG_QUEUE_RELEASES);
    File_Close(s_logFile);
    s_logFile = FILE_HANDLE_NONE;
    s_replayIdle = 1;
}

void Input_ResetLog()
{
    Input_StopLog();
    s_replayIdle = 1;
}

// Once the records run out the game goes on with live input. What was typed
// while the replay ran is stale by then, and so are the keys it held.
static void Input_EndReplay()
{
    Input_StopLog();
    Input_Flush();
    Input_ClearKeyMap();
}

static bool Input_ReplayBroken()
{
    Log_Warning("Input_ReadInputFromFile(): File_Read() error.\n");
    Input_EndReplay();
    return false;
}

// Reads the next record into the pending one; a short read, or a value the
// recorder never writes, ends the replay.
static bool Input_ReadRecord()
{
    uint8_t bytes[4];
    s_replayIdle = 1;
    if (File_Read(s_logFile, bytes, 4) != 4) return Input_ReplayBroken();
    s_replayValue = Read_LE16(bytes);
    s_replayDelay = Read_LE16(bytes + 2);
    if (s_replayValue == 0) return Input_ReplayBroken();
    if (Input_LogCarriesPosition(s_replayValue)) {
        if (File_Read(s_logFile, bytes, 4) != 4) return Input_ReplayBroken();
        // The recorder only ever saw positions on the screen.
        s_replayX = std::min<uint16_t>(Read_LE16(bytes), 319);
        s_replayY = std::min<uint16_t>(Read_LE16(bytes + 2), 199);
    }
    s_replayIdle = 0;
    return true;
}

static void Input_StartRecording(const char *filename)
{
    if (s_logFile != FILE_HANDLE_NONE) {
        s_inputMode = INPUT_LOG_RECORD;
        return;
    }
    Random_SeedLcg(0x1234);
    Random_SeedShift(0x12344321);
    // Written aside and put in place when the recording stops whole: a full
    // disk keeps the last good recording.
    s_logFile = File_OpenReplacing(filename);
    if (s_logFile == FILE_HANDLE_NONE) return;
    s_inputMode = INPUT_LOG_RECORD;
    Input_SetFlags(INPUT_FLAG_QUEUE_RELEASES);
    // The first record holds the pointer position.
    Input_HandleInput(KEY_MOUSE_MOVE);
}

static bool Input_StartReplay(const char *filename)
{
    bool fresh = s_logFile == FILE_HANDLE_NONE;
    if (fresh) {
        uint8_t handle = File_OpenSlot(FILE_DIR_PERSONAL, filename, FILE_MODE_READ);
        if (handle == FILE_HANDLE_NONE) {
            Log_Error("Cannot open '%s', replay log is impossible.\n", filename);
            return false;
        }
        s_logFile = handle;
        Random_SeedLcg(0x1234);
        Random_SeedShift(0x12344321);
    }
    s_inputMode = INPUT_LOG_REPLAY;
    Mouse_SetButtons(0);
    Input_ClearKeyMap();
    if (!Input_ReadRecord()) return true;
    if (fresh) {
        // The first record was written the moment the recording started; its
        // delay counts that run's time since start-up, so it is due at once,
        // and the pointer starts where it was.
        s_replayDelay = 0;
        if (Input_IsMove(s_replayValue)) Input_ReadInputFromFile();
    }
    return true;
}

void Input_SetLogMode(uint8_t mode, const char *filename)
{
    switch (mode) {
        case INPUT_LOG_NONE:
            Input_StopLog();
            break;
        case INPUT_LOG_RECORD:
            Input_StartRecording(filename);
            break;
        case INPUT_LOG_REPLAY:
            if (!Input_StartReplay(filename)) return;
            break;
        default:
            return;
    }
    g_timerInput = 0;
}

void Input_RecordEvent(uint16_t value)
{
    if (s_inputMode != INPUT_LOG_RECORD || (value & 0xFF) == 125) return;
    uint8_t bytes[8];
    uint32_t size = 4;
    Write_LE16(bytes, value);
    Write_LE16(bytes + 2, static_cast<uint16_t>(g_timerInput));
    if (Input_LogCarriesPosition(value)) {
        Write_LE16(bytes + 4, g_mouseX);
        Write_LE16(bytes + 6, g_mouseY);
        size = 8;
    }
    if (File_Write(s_logFile, bytes, size) != size) {
        // The file layer has closed the slot and said why; the game goes on
        // unrecorded (closing the freed handle again does nothing).
        Log_Warning("The input recording stops here.\n");
        Input_StopLog();
    }
    g_timerInput = 0;
}

void Input_ReadInputFromFile()
{
    if (s_inputMode != INPUT_LOG_REPLAY || s_replayIdle) return;
    uint16_t value = s_replayValue;
    uint8_t key = value & 0xFF;
    bool press = (value & INPUT_RELEASE) == 0;
    if (!Input_IsMove(value)) {
        Input_SetKeyHeld(key, press);
        if (key >= KEY_MOUSE_LEFT && key <= 67) {
            uint8_t bit = static_cast<uint8_t>(1u << (key - KEY_MOUSE_LEFT));
            uint8_t buttons = Mouse_GetButtons();
            Mouse_SetButtons(static_cast<uint8_t>(press ? (buttons | bit) : (buttons & ~bit)));
        }
    }
    if (Input_LogCarriesPosition(value)) {
        g_mouseX = s_replayX;
        g_mouseY = s_replayY;
        Mouse_HandleMovementIfMoved(Mouse_GetButtons());
    }
    // The input clock goes on from the tick the record was due at, not from
    // now: a record taken late (nobody asked for input in between) must not
    // make every later one late by as much again.
    g_timerInput = g_timerInput > s_replayDelay ? g_timerInput - s_replayDelay : 0;
    Input_ReadRecord();
}

uint16_t Input_ReplayPoll(uint16_t value)
{
    while (s_inputMode == INPUT_LOG_REPLAY) {
        if (s_replayIdle) {
            Input_EndReplay();
            break;
        }
        if (g_timerInput < s_replayDelay) return 0;
        if (!Input_IsMove(s_replayValue)) return s_replayValue;
        // Moves never reach the readers; every one that is due is applied
        // now, as the pointer reports of one tick were.
        Input_ReadInputFromFile();
    }
    return value;
}

uint16_t Input_ReplayTake()
{
    if (s_inputMode != INPUT_LOG_REPLAY || s_replayIdle) return 0;
    uint16_t value = s_replayValue;
    uint8_t key = value & 0xFF;
    if (key == KEY_MOUSE_LEFT || key == KEY_MOUSE_RIGHT) {
        g_mouseClickX = s_replayX;
        g_mouseClickY = s_replayY;
    }
    Input_ReadInputFromFile();
    return value;
}

void Input_ReplayFlush()
{
    while (s_inputMode == INPUT_LOG_REPLAY && !s_replayIdle && g_timerInput >= s_replayDelay) {
        Input_ReadInputFromFile();
    }
}
