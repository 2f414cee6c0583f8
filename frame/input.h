// The input queue: scancodes from the display back end become key numbers,
// the held-key map and queued InputCode events; mouse button events are
// queued by the mouse state. Readers for menus, widgets and text entry.
#pragma once

#include <cstdint>

// InputCode bits: low byte the key number, then these.
constexpr uint16_t INPUT_SHIFT = 0x100;
constexpr uint16_t INPUT_CONTROL = 0x200;
constexpr uint16_t INPUT_ALT = 0x400;
constexpr uint16_t INPUT_RELEASE = 0x800;

constexpr uint8_t KEY_MOUSE_MOVE = 45;
constexpr uint8_t KEY_MOUSE_LEFT = 65;
constexpr uint8_t KEY_MOUSE_RIGHT = 66;
constexpr uint8_t KEY_NONE = 127;

// Input flags.
constexpr uint16_t INPUT_FLAG_KEEP_REPEATS = 0x0001;
constexpr uint16_t INPUT_FLAG_NO_ALIASES = 0x0002;
constexpr uint16_t INPUT_FLAG_QUEUE_RELEASES = 0x0800;  // set while input is recorded

extern uint16_t g_mouseClickX;
extern uint16_t g_mouseClickY;

void Input_HandleScancode(uint8_t scancode);
void Input_HandleInput(uint16_t value);
uint16_t Input_ReadQueueEntry(uint16_t *readPosition);
uint16_t Input_IsInputAvailable();
uint16_t Input_Wait();
uint8_t Input_Test(uint16_t key);
uint16_t Input_KeyToAscii(uint16_t value);
uint8_t Input_WaitForChar();
uint8_t Input_PeekChar();
void Input_Flush();
void Input_ClearKeyMap();
// The replay sets held keys from its records.
void Input_SetKeyHeld(uint8_t key, bool held);
void Input_SetFlags(uint16_t bits);
void Input_ClearFlags(uint16_t bits);
