// The audio kit: streams filled by callbacks on the kit's own thread and
// mixed into one output, on SDL2 audio. Only the sound back ends (MT-32
// synthesis, digital voices) call it, always from the main thread; a fill
// callback never calls back into the kit.
#pragma once

#include <cstdint>

// Fills `buffer` with up to `size` bytes and returns how many it wrote; a
// result below `size` ends the stream once those bytes have been played.
typedef uint32_t (*KaiFillCallback)(void *data, uint8_t *buffer, uint32_t size);

// A stream's format. 8-bit samples are unsigned (silence 0x80), 16-bit ones
// signed in native order (silence 0); channels are interleaved.
struct KaiSpec {
    uint16_t deviceIndex;
    uint32_t type;
    uint32_t bitsPerSample;
    uint32_t samplingRate;
    uint32_t dataFormat;
    uint32_t channels;
    uint32_t numBuffers;
    uint32_t bufferSize;
    uint32_t shareable;
    KaiFillCallback callback;
    void *callbackData;
    uint8_t silence;
};

// Set in kaiStatus while a stream plays.
constexpr uint32_t KAI_STATUS_PLAYING = 1;

// All results: 0 = success. Handles are never 0 and never reused.
uint32_t kaiInit(uint32_t mode);
uint32_t kaiEnableSoftMixer(uint32_t enable, const KaiSpec *request);
uint32_t kaiOpen(const KaiSpec *wanted, KaiSpec *obtained, uint32_t *handle);
uint32_t kaiPlay(uint32_t handle);
uint32_t kaiStatus(uint32_t handle);
uint32_t kaiClose(uint32_t handle);
uint32_t kaiDone();
