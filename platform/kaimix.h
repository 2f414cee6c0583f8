// The kit's mixing core: the table of streams and the mix of all playing
// ones into the mixer's 16-bit output. It needs no audio device, so the kit
// (platform/kai.cpp) drives it from SDL's audio thread and tests drive it
// directly. Every call takes the core's lock; fill callbacks run under it,
// so once KaiMix_Close returns that stream's callback never runs again.
#pragma once

#include "platform/kai.h"

#include <cstdint>

constexpr int KAIMIX_MAX_STREAMS = 8;
constexpr uint32_t KAIMIX_MAX_BUFFER = 65536;

// Sets the output format (16-bit signed, native order) and drops every stream.
void KaiMix_SetFormat(uint32_t rate, uint32_t channels);
uint32_t KaiMix_Rate();       // 0 = no format
uint32_t KaiMix_Channels();

// Drops every stream and forgets the format.
void KaiMix_Reset();

// 0 and the new handle (paused) on success; non-zero for a format the core
// cannot convert, a full table or no output format.
uint32_t KaiMix_Open(const KaiSpec *request, uint32_t *handle);
void KaiMix_Play(uint32_t handle);
uint32_t KaiMix_Status(uint32_t handle);
void KaiMix_Close(uint32_t handle);

// Writes `frames` frames of the output format: the sum of every playing
// stream, clipped to 16 bits. Silence when nothing plays.
void KaiMix_Mix(int16_t *out, uint32_t frames);
