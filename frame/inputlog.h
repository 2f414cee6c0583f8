// Input recording and replay, for debugging: every input event of a game goes
// to a record file in the personal directory, and a later run feeds the same
// events back at the same delays. Both start the random generators from fixed
// seeds, so the world behaves the same. A replayed record is due once the
// input clock reaches its delay, counted from the tick the record before it
// was due (not from when it was taken), so a record taken late makes none
// after it late.
//
// The file is a sequence of little-endian records without a header: u16
// event value, u16 delay in 60 Hz ticks since the previous record, then u16 x
// and u16 y for the pointer events (key number 45 or 65 to 68 in the low
// byte). A pause of more than 65535 ticks (about 18 minutes) between two
// events does not fit the delay and wraps: such a recording no longer replays
// exactly.
#pragma once

#include <cstdint>

constexpr uint8_t INPUT_LOG_NONE = 0;
constexpr uint8_t INPUT_LOG_RECORD = 1;
constexpr uint8_t INPUT_LOG_REPLAY = 2;

// 0 stops, 1 records into `filename`, 2 replays it; other modes do nothing.
void Input_SetLogMode(uint8_t mode, const char *filename);
uint8_t Input_GetLogMode();
// Back to no log and no open record file (start-up, from Mouse_Init).
void Input_ResetLog();

// Hooks of the input queue. An event the queue keeps, and every mouse move,
// goes to the record while recording.
void Input_RecordEvent(uint16_t value);
// Outside replay returns `value` (the live queue's next event, 0 for none).
// While replaying: 0 until the pending record is due; a due mouse move is
// applied and 0 returned; a due event is returned, and stays pending until
// Input_ReplayTake. When the replay has run out it ends and `value` comes
// back: from then on the live queue serves.
uint16_t Input_ReplayPoll(uint16_t value);
// Takes the pending replayed event (a button event also sets the click
// position from the record), applies it and reads the next record.
uint16_t Input_ReplayTake();
// Applies the pending record's effects and reads the next one.
void Input_ReadInputFromFile();
// Discards the records already due, as flushing the queue discarded them
// when they were recorded.
void Input_ReplayFlush();
