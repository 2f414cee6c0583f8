/*
 * Plays one voice at a time by copying the samples of a VOC image into a private buffer and
 * streaming them through the audio kit. Dsp_PlayVoc closes the running stream, parses the first
 * block, fills the buffer, opens a new stream and starts it. From then on Dsp_FillVoice moves the
 * read pointer on and clears the state when the samples run out, which Dsp_QueryState reports. The
 * MIDI side must be opened before Dsp_Open, which decides by it whether to start the kit.
 */
#include "audio/dsp.h"

#include "audio/driver.h"
#include "frame/bytereader.h"
#include "frame/log.h"
#include "platform/kai.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

// The fill callback shares these with the main thread without a lock: the
// main thread changes them only while no voice stream exists (kaiClose
// returned) or before kaiPlay; the state byte alone is touched by both
// threads while a stream runs.
static uint32_t s_voiceStream;
static std::atomic<uint8_t> s_voiceState;
static uint32_t s_voiceBytesLeft;
// Points into s_voiceSamples while a voice plays, null otherwise.
static const uint8_t *s_voiceReadPointer;
static uint8_t *s_voiceSamples;
// Bytes allocated at s_voiceSamples. It only grows between opening and closing, so shorter voices
// reuse the buffer.
static uint32_t s_voiceCapacity;
static uint32_t s_silentStream;
// Keeps the out-of-memory error from being logged more than once.
static bool s_voiceGrowFailed;

constexpr uint8_t VOC_BLOCK_SOUND = 1;

static KaiSpec Dsp_Spec(uint32_t bits, uint32_t rate, uint32_t channels, uint32_t bufferSize, KaiFillCallback callback)
{
    KaiSpec request{};
    request.deviceIndex = 0;
    request.type = 0;
    request.bitsPerSample = bits;
    request.samplingRate = rate;
    request.dataFormat = 0;
    request.channels = channels;
    request.numBuffers = 2;
    request.bufferSize = bufferSize;
    request.shareable = 1;
    request.callback = callback;
    request.callbackData = nullptr;
    return request;
}

// Clears the fields the fill callback reads, so no voice stream may be running. The sample buffer
// is kept for the next voice.
static void Dsp_ResetVoice()
{
    s_voiceStream = 0;
    s_voiceState = 0;
    s_voiceBytesLeft = 0;
    s_voiceReadPointer = nullptr;
}

uint8_t Dsp_Open()
{
    if (!Driver_IsRegistered(Driver_Get(DRIVER_MUSIC))) {
        KaiSpec request = Dsp_Spec(16, 22050, 2, 2048, Dsp_FillSilence);
        if (kaiInit(0) != 0) {
            Log_Error("kaiInit() failed!\n");
            return 0;
        }
        if (kaiEnableSoftMixer(1, &request) != 0) {
            Log_Error("kaiInit() failed!\n");
            // Undoes the successful kaiInit, so a failed open leaves the kit shut.
            kaiDone();
            return 0;
        }
        KaiSpec obtained{};
        if (kaiOpen(&request, &obtained, &s_silentStream) == 0) {
            kaiPlay(s_silentStream);
        } else {
            // Not fatal: voices can still be opened without the silent stream.
            s_silentStream = 0;
            Log_Error("kaiOpen() for ZERO failed!\n");
        }
    }
    Dsp_ResetVoice();
    std::free(s_voiceSamples);
    s_voiceSamples = nullptr;
    s_voiceCapacity = 0;
    return 1;
}

void Dsp_Halt()
{
    // The stream is closed first because its callback still uses the fields reset next.
    kaiClose(s_voiceStream);
    Dsp_ResetVoice();
}

enum DspBlock { DSP_BLOCK_DAMAGED = -1, DSP_BLOCK_OTHER = 0, DSP_BLOCK_SOUND = 1 };

// Finds the samples and time constant of the image's first block: another
// kind of block, or one that does not fit the image (with a warning).
static DspBlock Dsp_FirstBlock(const uint8_t *image, size_t size, std::span<const uint8_t> *samples, uint8_t *timeConstant)
{
    if (image == nullptr) return DSP_BLOCK_OTHER;
    ByteReader r(std::span<const uint8_t>(image, size));
    // Bytes 20 and 21 of a VOC header hold the offset of the first block, low byte first: 1A 00
    // puts it at 26.
    r.seek(20);
    r.seek(r.le16());
    const uint8_t type = r.u8();
    const uint32_t lengthLow = r.le16();
    // The length has three bytes, low first: 02 10 00 is 4098, which makes 4096 samples after the
    // block's two leading bytes.
    const uint32_t length = lengthLow | (static_cast<uint32_t>(r.u8()) << 16);
    if (!r.ok) {
        Log_Warning("Voice image of %zu bytes has no first block\n", size);
        return DSP_BLOCK_DAMAGED;
    }
    if (type != VOC_BLOCK_SOUND) return DSP_BLOCK_OTHER;
    // The length counts the time constant and the byte after it. Below 2, the subtraction further
    // down would wrap to a huge count.
    if (length < 2 || !r.has(length)) {
        Log_Warning("Voice block of length %u does not fit its image of %zu bytes\n", length, size);
        return DSP_BLOCK_DAMAGED;
    }
    *timeConstant = r.u8();
    r.skip(1);
    *samples = r.take(length - 2);
    return DSP_BLOCK_SOUND;
}

bool Dsp_CheckVoc(const uint8_t *image, size_t size)
{
    std::span<const uint8_t> samples;
    uint8_t timeConstant = 0;
    // Another kind of first block is no damage: such a voice plays nothing.
    return Dsp_FirstBlock(image, size, &samples, &timeConstant) != DSP_BLOCK_DAMAGED;
}

void Dsp_PlayVoc(const uint8_t *image, size_t size)
{
    // Must come first: the callback may still be reading the buffer that is overwritten or freed
    // below.
    Dsp_Halt();

    uint8_t timeConstant = 0;
    std::span<const uint8_t> samples;
    if (Dsp_FirstBlock(image, size, &samples, &timeConstant) != DSP_BLOCK_SOUND) return;
    const uint32_t count = static_cast<uint32_t>(samples.size());

    if (count > s_voiceCapacity) {
        // A new block is taken before the old one is freed, so on failure the old buffer and its
        // capacity stay valid.
        uint8_t *grown = static_cast<uint8_t *>(std::malloc(count));
        if (grown == nullptr) {
            if (!s_voiceGrowFailed) Log_Error("No memory for a voice of %u samples\n", count);
            s_voiceGrowFailed = true;
            return;
        }
        std::free(s_voiceSamples);
        s_voiceSamples = grown;
        s_voiceCapacity = count;
    }
    if (count > 0) std::memcpy(s_voiceSamples, samples.data(), count);
    s_voiceBytesLeft = count;

    // A time constant of 165 gives 1000000 / 91 = 10989 samples a second.
    KaiSpec request = Dsp_Spec(8, Dsp_VoiceRate(timeConstant), 1, 512, Dsp_FillVoice);
    KaiSpec obtained{};
    if (kaiOpen(&request, &obtained, &s_voiceStream) != 0) {
        Log_Error("kaiMixerStreamOpen() failed!\n");
        Dsp_ResetVoice();
        return;
    }
    // The state and the pointer are set before kaiPlay; a fill that found them unset would deliver
    // nothing.
    s_voiceState = DSP_STATE_PLAYING;
    s_voiceReadPointer = s_voiceSamples;
    kaiPlay(s_voiceStream);
}

uint8_t Dsp_QueryState()
{
    // The state byte alone is not enough: a voice whose length is an exact multiple of the fill
    // size leaves it at 2 after its last byte.
    if ((kaiStatus(s_voiceStream) & KAI_STATUS_PLAYING) == 0) return 0;
    return s_voiceState;
}

void Dsp_Close()
{
    // Both streams are closed before the kit is shut down, and the voice stream before its samples
    // are freed.
    Dsp_Halt();
    std::free(s_voiceSamples);
    s_voiceSamples = nullptr;
    s_voiceCapacity = 0;
    kaiClose(s_silentStream);
    s_silentStream = 0;
    kaiDone();
}

uint32_t Dsp_FillVoice(void *, uint8_t *buffer, uint32_t size)
{
    const bool pending = s_voiceState != 0 && s_voiceBytesLeft != 0 && s_voiceReadPointer != nullptr;
    if (!pending) {
        // 128 is the midpoint of unsigned 8-bit sound, so it is silence.
        std::memset(buffer, 128, size);
        return 0;
    }
    if (s_voiceBytesLeft >= size) {
        std::memcpy(buffer, s_voiceReadPointer, size);
        s_voiceReadPointer += size;
        s_voiceBytesLeft -= size;
        return size;
    }
    // With 300 bytes left and 512 asked for, 300 are copied and 212 filled with silence. The full
    // 512 are reported, and the next call returns 0.
    std::memcpy(buffer, s_voiceReadPointer, s_voiceBytesLeft);
    std::memset(buffer + s_voiceBytesLeft, 128, size - s_voiceBytesLeft);
    s_voiceState = 0;
    s_voiceBytesLeft = 0;
    s_voiceReadPointer = nullptr;
    return size;
}

uint32_t Dsp_FillSilence(void *, uint8_t *buffer, uint32_t size)
{
    // This stream is 16-bit, where silence is 0 and not 128.
    std::memset(buffer, 0, size);
    return size;
}
