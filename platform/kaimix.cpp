#include "platform/kaimix.h"

#include "frame/log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

enum : uint8_t { STREAM_PAUSED, STREAM_PLAYING, STREAM_ENDING, STREAM_ENDED };

struct MixStream {
    uint32_t handle;              // 0 = free entry
    uint8_t state;
    KaiSpec request;
    SDL_AudioStream *convert;     // stream format -> output format
    uint8_t *fill;                // one callback buffer
    uint64_t framesIn;            // source frames handed to the converter
    uint64_t framesOut;           // output frames mixed
    uint64_t framesEnd;           // output frames in all, once ending
};

// The output is produced in chunks of this many frames, so the work buffers
// are fixed and the audio thread never allocates for them.
constexpr uint32_t CHUNK_FRAMES = 1024;
constexpr uint32_t MAX_OUT_CHANNELS = 2;
// A very fast source (a voice at 1 MHz gives about 11 output frames per
// 512-byte fill at 22050 Hz) needs many fills per chunk; the cap keeps a
// misbehaving source from holding the thread.
constexpr int MAX_FILLS_PER_CHUNK = 1024;

}

static std::mutex s_mixLock;
static MixStream s_mixStreams[KAIMIX_MAX_STREAMS];
static uint32_t s_mixRate;
static uint32_t s_mixChannels;
static uint32_t s_mixLastHandle;
static int32_t s_mixSum[CHUNK_FRAMES * MAX_OUT_CHANNELS];
static int16_t s_mixPart[CHUNK_FRAMES * MAX_OUT_CHANNELS];

static void KaiMix_Free(MixStream *s)
{
    if (s->convert != nullptr) SDL_FreeAudioStream(s->convert);
    delete[] s->fill;
    *s = MixStream{};
}

static void KaiMix_FreeAll()
{
    for (MixStream &s : s_mixStreams) {
        if (s.handle != 0) KaiMix_Free(&s);
    }
}

static MixStream *KaiMix_Find(uint32_t handle)
{
    if (handle == 0) return nullptr;
    for (MixStream &s : s_mixStreams) {
        if (s.handle == handle) return &s;
    }
    return nullptr;
}

void KaiMix_SetFormat(uint32_t rate, uint32_t channels)
{
    std::lock_guard<std::mutex> guard(s_mixLock);
    KaiMix_FreeAll();
    s_mixRate = rate;
    s_mixChannels = std::clamp<uint32_t>(channels, 1, MAX_OUT_CHANNELS);
}

uint32_t KaiMix_Rate()
{
    std::lock_guard<std::mutex> guard(s_mixLock);
    return s_mixRate;
}

uint32_t KaiMix_Channels()
{
    std::lock_guard<std::mutex> guard(s_mixLock);
    return s_mixChannels;
}

void KaiMix_Reset()
{
    std::lock_guard<std::mutex> guard(s_mixLock);
    KaiMix_FreeAll();
    s_mixRate = 0;
    s_mixChannels = 0;
    s_mixLastHandle = 0;   // a fresh kit hands out handles from 1 again
}

uint32_t KaiMix_Open(const KaiSpec *request, uint32_t *handle)
{
    if (request == nullptr || handle == nullptr || request->callback == nullptr) return 1;
    if (request->bitsPerSample != 8 && request->bitsPerSample != 16) return 1;
    if (request->channels < 1 || request->channels > 2) return 1;
    if (request->samplingRate == 0 || request->samplingRate > INT32_MAX) return 1;
    const uint32_t frameBytes = request->channels * request->bitsPerSample / 8;
    if (request->bufferSize < frameBytes || request->bufferSize > KAIMIX_MAX_BUFFER) return 1;

    uint32_t rate, channels;
    {
        std::lock_guard<std::mutex> guard(s_mixLock);
        rate = s_mixRate;
        channels = s_mixChannels;
    }
    if (rate == 0) return 1;

    // The converter is made and run once here, outside the lock, so that its
    // queue and work buffers are grown before the audio thread uses it.
    const SDL_AudioFormat format = request->bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    SDL_AudioStream *convert = SDL_NewAudioStream(format, static_cast<Uint8>(request->channels), static_cast<int>(request->samplingRate),
                                                  AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate));
    if (convert == nullptr) {
        Log_Error("SDL_NewAudioStream failed: %s\n", SDL_GetError());
        return 1;
    }
    uint8_t *fill = new (std::nothrow) uint8_t[request->bufferSize];
    if (fill == nullptr) {
        SDL_FreeAudioStream(convert);
        return 1;
    }
    std::memset(fill, request->bitsPerSample == 8 ? 0x80 : 0, request->bufferSize);
    const uint32_t whole = request->bufferSize - request->bufferSize % frameBytes;
    int16_t scratch[2048];
    SDL_AudioStreamPut(convert, fill, static_cast<int>(whole));
    SDL_AudioStreamFlush(convert);
    while (SDL_AudioStreamGet(convert, scratch, sizeof(scratch)) > 0) {}
    SDL_AudioStreamClear(convert);

    std::lock_guard<std::mutex> guard(s_mixLock);
    MixStream *s = nullptr;
    for (MixStream &e : s_mixStreams) {
        if (e.handle == 0) { s = &e; break; }
    }
    if (s == nullptr || s_mixRate != rate || s_mixChannels != channels) {
        SDL_FreeAudioStream(convert);
        delete[] fill;
        return 1;
    }
    if (++s_mixLastHandle == 0) s_mixLastHandle = 1;
    s->handle = s_mixLastHandle;
    s->state = STREAM_PAUSED;
    s->request = *request;
    s->convert = convert;
    s->fill = fill;
    *handle = s->handle;
    return 0;
}

void KaiMix_Play(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(s_mixLock);
    MixStream *s = KaiMix_Find(handle);
    if (s != nullptr && s->state == STREAM_PAUSED) s->state = STREAM_PLAYING;
}

uint32_t KaiMix_Status(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(s_mixLock);
    const MixStream *s = KaiMix_Find(handle);
    if (s == nullptr) return 0;
    return (s->state == STREAM_PLAYING || s->state == STREAM_ENDING) ? KAI_STATUS_PLAYING : 0;
}

void KaiMix_Close(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(s_mixLock);
    MixStream *s = KaiMix_Find(handle);
    if (s != nullptr) KaiMix_Free(s);
}

// Adds up to `samples` converted samples of one stream to the sum, asking
// its callback for whole buffers whenever the converter runs dry. Once a
// short fill ends the stream, the converter is fed silence to push out what
// its resampler holds back (a flush loses it when upsampling), and exactly
// the output that the source's frames make is mixed.
static void KaiMix_AddStream(MixStream *s, uint32_t samples)
{
    const uint32_t frameBytes = s->request.channels * s->request.bitsPerSample / 8;
    const uint32_t outFrameBytes = 2 * s_mixChannels;
    uint32_t done = 0;
    int fills = 0;
    while (done < samples) {
        uint64_t available = static_cast<uint64_t>(SDL_AudioStreamAvailable(s->convert)) / outFrameBytes;
        if (s->state == STREAM_ENDING) {
            if (s->framesOut >= s->framesEnd) break;
            available = std::min(available, s->framesEnd - s->framesOut);
        }
        if (available > 0) {
            const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(available, (samples - done) / s_mixChannels));
            const int got = SDL_AudioStreamGet(s->convert, s_mixPart, static_cast<int>(frames * outFrameBytes));
            if (got <= 0) break;
            const uint32_t n = static_cast<uint32_t>(got) / 2;
            for (uint32_t i = 0; i < n; i++) s_mixSum[done + i] += s_mixPart[i];
            done += n;
            s->framesOut += static_cast<uint32_t>(got) / outFrameBytes;
            continue;
        }
        if (fills++ >= MAX_FILLS_PER_CHUNK) break;
        const uint32_t whole = s->request.bufferSize - s->request.bufferSize % frameBytes;
        if (s->state == STREAM_ENDING) {
            std::memset(s->fill, s->request.bitsPerSample == 8 ? 0x80 : 0, s->request.bufferSize);
            SDL_AudioStreamPut(s->convert, s->fill, static_cast<int>(whole));
            continue;
        }
        uint32_t filled = s->request.callback(s->request.callbackData, s->fill, s->request.bufferSize);
        if (filled > s->request.bufferSize) filled = s->request.bufferSize;
        const uint32_t filledWhole = filled - filled % frameBytes;
        if (filledWhole > 0) SDL_AudioStreamPut(s->convert, s->fill, static_cast<int>(filledWhole));
        s->framesIn += filledWhole / frameBytes;
        if (filled < s->request.bufferSize) {
            s->state = STREAM_ENDING;
            s->framesEnd = s->framesIn * s_mixRate / s->request.samplingRate;
        }
    }
    if (s->state == STREAM_ENDING && s->framesOut >= s->framesEnd) s->state = STREAM_ENDED;
}

void KaiMix_Mix(int16_t *out, uint32_t frames)
{
    std::lock_guard<std::mutex> guard(s_mixLock);
    const uint32_t channels = s_mixChannels == 0 ? 1 : s_mixChannels;
    while (frames > 0) {
        const uint32_t chunk = std::min(frames, CHUNK_FRAMES);
        const uint32_t samples = chunk * channels;
        std::fill_n(s_mixSum, samples, 0);
        for (MixStream &s : s_mixStreams) {
            if (s.handle != 0 && (s.state == STREAM_PLAYING || s.state == STREAM_ENDING)) KaiMix_AddStream(&s, samples);
        }
        for (uint32_t i = 0; i < samples; i++) out[i] = static_cast<int16_t>(std::clamp(s_mixSum[i], -32768, 32767));
        out += samples;
        frames -= chunk;
    }
}
