// Digital voice output: one voice at a time, the first sound block of a VOC
// image played as an 8-bit mono stream of the audio kit. Called by the
// driver layer on the main thread; the fill callbacks run on the kit's.
#pragma once

#include <cstddef>
#include <cstdint>

// Value of Dsp_QueryState while a voice plays.
constexpr uint8_t DSP_STATE_PLAYING = 2;

// Sampling rate of a sound block with this time constant.
constexpr uint32_t Dsp_VoiceRate(uint8_t timeConstant) { return 1000000u / (256u - timeConstant); }

// 1 when voices can play. Starts the kit itself (with a silent stream to keep
// it running) unless the music driver is registered and so already did.
uint8_t Dsp_Open();
// Stops the current voice and plays the image's first block when it is
// sound data; the samples are copied, so the image may go at once.
void Dsp_PlayVoc(const uint8_t *image, size_t size);
// False, with the warning, when the image's first block is cut off or does
// not fit it; the loader then keeps no voice.
bool Dsp_CheckVoc(const uint8_t *image, size_t size);
void Dsp_Halt();
uint8_t Dsp_QueryState();
void Dsp_Close();

uint32_t Dsp_FillVoice(void *data, uint8_t *buffer, uint32_t size);
uint32_t Dsp_FillSilence(void *data, uint8_t *buffer, uint32_t size);
