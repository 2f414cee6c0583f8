/*
 * Runs the audio device and passes stream calls on to the mixer, which the device's callback
 * drains on SDL's audio thread. The order is kaiInit, then kaiEnableSoftMixer, then kaiOpen,
 * because the mixer refuses streams until it has an output rate. Initialisations are counted, and
 * the kaiDone that brings the count to zero shuts everything down.
 */
#include "platform/kai.h"

#include "frame/log.h"
#include "platform/kaimix.h"

#include <SDL.h>

#include <cstdlib>

static int s_kaiInitCount;
static SDL_AudioDeviceID s_kaiDevice;
static bool s_kaiExitHookSet;

static void SDLCALL Kai_DeviceCallback(void *, Uint8 *stream, int len)
{
    const uint32_t channels = KaiMix_Channels();
    // A frame is one 16-bit sample per channel, so 4096 bytes of stereo are 1024 frames. Zero
    // channels count as one, as in KaiMix_Mix, which also avoids a division by zero.
    const uint32_t frameBytes = 2 * (channels == 0 ? 1 : channels);
    KaiMix_Mix(reinterpret_cast<int16_t *>(stream), static_cast<uint32_t>(len) / frameBytes);
}

static void Kai_CloseDevice()
{
    // Both kaiDone and the exit hook come here, so a second call must do nothing.
    if (s_kaiDevice == 0) return;
    // Waits for a running callback, so no fill callback runs after this.
    SDL_CloseAudioDevice(s_kaiDevice);
    s_kaiDevice = 0;
}

// The process may end (exit status 1 on a missing data file) while the audio
// thread mixes; stop it before the program's state goes away.
static void Kai_AtExit()
{
    Kai_CloseDevice();
}

uint32_t kaiInit(uint32_t)
{
    if (s_kaiInitCount == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log_Error("SDL_InitSubSystem(SDL_INIT_AUDIO) failed: %s\n", SDL_GetError());
            return 1;
        }
        // The flag outlives kaiDone, so a restarted kit does not register the hook twice.
        if (!s_kaiExitHookSet) s_kaiExitHookSet = std::atexit(Kai_AtExit) == 0;
    }
    s_kaiInitCount++;
    return 0;
}

uint32_t kaiEnableSoftMixer(uint32_t enable, const KaiSpec *request)
{
    if (s_kaiInitCount == 0 || enable == 0 || request == nullptr) return 1;
    // The first format stays for the kit's whole life.
    if (s_kaiDevice != 0) return 0;
    if (request->samplingRate == 0 || request->samplingRate > INT32_MAX || request->channels < 1 || request->channels > 2) return 1;

    SDL_AudioSpec want{};
    want.freq = static_cast<int>(request->samplingRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(request->channels);
    // At four bytes a frame, a buffer of 2048 bytes asks for 512 frames. The upper bound also
    // keeps the value within 16 bits.
    uint32_t samples = request->bufferSize / 4;
    if (samples < 64) samples = 64;
    if (samples > 8192) samples = 8192;
    want.samples = static_cast<Uint16>(samples);
    want.callback = Kai_DeviceCallback;
    // The mixer needs its format before the device can call back, and setting it drops any open
    // streams.
    KaiMix_SetFormat(request->samplingRate, request->channels);
    SDL_AudioSpec have{};
    s_kaiDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s_kaiDevice == 0) {
        Log_Error("SDL_OpenAudioDevice failed: %s\n", SDL_GetError());
        // This clears the rate again, so kaiOpen fails while there is no device.
        KaiMix_Reset();
        return 1;
    }
    SDL_PauseAudioDevice(s_kaiDevice, 0);
    return 0;
}

uint32_t kaiOpen(const KaiSpec *wanted, KaiSpec *obtained, uint32_t *handle)
{
    if (wanted == nullptr || handle == nullptr) return 1;
    uint32_t newHandle = 0;
    if (KaiMix_Open(wanted, &newHandle) != 0) return 1;
    *handle = newHandle;
    if (obtained != nullptr) {
        *obtained = *wanted;
        obtained->silence = wanted->bitsPerSample == 8 ? 0x80 : 0;
    }
    return 0;
}

uint32_t kaiPlay(uint32_t handle)
{
    KaiMix_Play(handle);
    return 0;
}

uint32_t kaiStatus(uint32_t handle)
{
    return KaiMix_Status(handle);
}

uint32_t kaiClose(uint32_t handle)
{
    KaiMix_Close(handle);
    return 0;
}

uint32_t kaiDone()
{
    if (s_kaiInitCount == 0) return 0;
    if (--s_kaiInitCount > 0) return 0;
    // The device goes first, so no callback is mixing when the streams and the format are dropped.
    Kai_CloseDevice();
    KaiMix_Reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}
