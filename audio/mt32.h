// The MIDI back end under the sequencer: the emulated MT-32 synthesiser
// playing as one endless 16-bit stereo stream of the audio kit. The
// sequencer opens, feeds and closes it from the main thread.
#pragma once

#include <cstdarg>
#include <cstdint>

// 1 when the synthesiser runs and its stream plays; 0 (with what was set up
// undone) after a failure.
uint8_t MT32_Open();
void MT32_Close();
void MT32_Reset();
void MT32_SendShort(uint32_t message);
// A whole F0..F7 message; its length when accepted, else 0.
uint16_t MT32_SendSysEx(const uint8_t *message, uint16_t length);

// Callbacks of the kit and of the synthesiser library.
uint32_t MT32_FillStream(void *data, uint8_t *buffer, uint32_t size);
void MT32_OnDebugText(void *data, const char *format, va_list args);
void MT32_OnLcdMessage(void *data, const char *text);
