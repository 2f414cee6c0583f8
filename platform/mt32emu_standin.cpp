// Built when the system has no synthesiser library: the same C calls over a
// plain synthesiser. ROM images are told apart by their size alone and their
// contents are not used, so this is a stand-in that plays the notes, not the
// sound of the real instrument.
#include "platform/mt32emu.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Turns packed MIDI channel messages into 16-bit stereo sound with a fixed pool of voices. Play
// calls only put a message into a ring; the render call drains the ring, applies each message to
// the channels and voices, then mixes the requested frames. While the synth is open, its state is
// therefore changed only from the rendering side. A context has to be given both ROM images and
// then opened before it accepts messages, and until then rendering writes silence. Opening and
// closing rewrite the ring and the synth without a lock, so they must not overlap a play or render
// call.
constexpr uint32_t SAMPLE_RATE = 32000;
constexpr long CONTROL_ROM_SIZE = 64 * 1024;
constexpr long PCM_ROM_SIZE = 1024 * 1024;
// Has to stay a power of two: the ring counters run freely and wrap at 2^32, and `% QUEUE_SIZE`
// stays continuous across that wrap only if the size divides 2^32.
constexpr uint32_t QUEUE_SIZE = 1024;
constexpr int VOICE_COUNT = 32;
constexpr int CHANNEL_COUNT = 16;
constexpr int RHYTHM_CHANNEL = 9;

// Envelope steps are level changes per sample: the attack takes 0.005 * 32000 = 160 samples from 0
// to 1.
constexpr float ATTACK_STEP = 1.0f / (0.005f * SAMPLE_RATE);
constexpr float SUSTAIN_LEVEL = 0.6f;
constexpr float DECAY_STEP = (1.0f - SUSTAIN_LEVEL) / (0.2f * SAMPLE_RATE);
// The time is for a fall from full level; from the sustain level of 0.6 a release takes 0.6 * 2560
// = 1536 samples, or 48 ms.
constexpr float RELEASE_STEP = 1.0f / (0.08f * SAMPLE_RATE);
constexpr float RHYTHM_DECAY_STEP = 1.0f / (0.25f * SAMPLE_RATE);
constexpr float MASTER_GAIN = 0.25f * 32767.0f;

enum : uint8_t { STAGE_ATTACK, STAGE_DECAY, STAGE_SUSTAIN, STAGE_RELEASE };

struct Channel {
    uint8_t program;
    uint8_t volume;
    uint8_t pan;
    uint8_t expression;
    bool sustain;
    // 14-bit value, 0..16383, with 8192 meaning no bend.
    uint16_t bend;
};

struct Voice {
    bool active;
    bool held;          // key still down
    bool sustained;     // key up while the pedal holds it
    uint8_t channel;
    uint8_t note;
    uint8_t velocity;
    uint8_t stage;
    float level;
    float phase;        // 0..1
    float step;
    // The note counter's value when the voice started, so the lowest age is the oldest note.
    uint32_t age;
    uint32_t noise;
};

struct Synth {
    Channel channels[CHANNEL_COUNT];
    Voice voices[VOICE_COUNT];
    uint32_t noteCounter;
};

}

struct mt32emu_data {
    mt32emu_report_handler_i handler;
    void *instanceData;
    bool haveControlRom;
    bool havePcmRom;
    bool open;
    // One producer (the thread that plays messages), one consumer (the
    // thread that renders); a message counts as queued once `head` passed it.
    std::atomic<uint32_t> head;
    // Advanced by the renderer once messages are applied, which gives their slots back to the
    // producer.
    std::atomic<uint32_t> tail;
    uint32_t queue[QUEUE_SIZE];
    Synth synth;
};

// The interface passes a const context even to calls that change state; the cast is valid because
// mt32emu_create_context allocates the object as non-const.
static mt32emu_data *Mt32_Data(mt32emu_const_context context)
{
    return const_cast<mt32emu_data *>(context);
}

// Zeroing alone would not do: channels would have no volume and be bent two semitones down.
static void Mt32_ResetSynth(Synth *synth)
{
    *synth = Synth{};
    for (Channel &c : synth->channels) {
        c.volume = 100;
        c.pan = 64;
        c.expression = 127;
        c.bend = 8192;
    }
}

// Returns the waveform cycles per sample. Bend spans two semitones each way, as (0 - 8192) / 4096
// = -2; note 69 unbent gives 440 / 32000 = 0.01375.
static float Mt32_Step(const Synth *synth, const Voice *v)
{
    const float bend = (static_cast<float>(synth->channels[v->channel].bend) - 8192.0f) / 4096.0f;
    const float frequency = 440.0f * std::pow(2.0f, (static_cast<float>(v->note) - 69.0f + bend) / 12.0f);
    return frequency / SAMPLE_RATE;
}

// A rhythm voice keeps its stage, so a short drum hit still plays out its own decay after the key
// goes up.
static void Mt32_Release(Voice *v)
{
    v->held = false;
    v->sustained = false;
    if (v->channel != RHYTHM_CHANNEL) v->stage = STAGE_RELEASE;
}

// Takes the first idle voice, or cuts off the oldest one when all are busy. A note that is already
// sounding is not reused, so repeating it adds a second voice.
static void Mt32_NoteOn(Synth *synth, uint8_t channel, uint8_t note, uint8_t velocity)
{
    Voice *v = nullptr;
    for (Voice &e : synth->voices) {
        if (!e.active) { v = &e; break; }
    }
    if (v == nullptr) {
        v = &synth->voices[0];
        for (Voice &e : synth->voices) {
            if (e.age < v->age) v = &e;
        }
    }
    *v = Voice{};
    v->active = true;
    v->held = true;
    v->channel = channel;
    v->note = note;
    v->velocity = velocity;
    v->stage = STAGE_ATTACK;
    v->age = ++synth->noteCounter;
    // The seed must not be zero, because the xorshift in Mt32_Wave would then stay at zero.
    v->noise = 0x12345u + note;
    // Reads the voice's channel and note, so it has to follow their assignment.
    v->step = Mt32_Step(synth, v);
}

// Ends every held voice of this note. Voices already released or kept by the pedal fail the `held`
// test, so a repeated note-off does not affect them.
static void Mt32_NoteOff(Synth *synth, uint8_t channel, uint8_t note)
{
    for (Voice &v : synth->voices) {
        if (!v.active || !v.held || v.channel != channel || v.note != note) continue;
        if (synth->channels[channel].sustain) {
            v.held = false;
            v.sustained = true;
        } else {
            Mt32_Release(&v);
        }
    }
}

static void Mt32_Controller(Synth *synth, uint8_t channel, uint8_t number, uint8_t value)
{
    Channel &c = synth->channels[channel];
    switch (number) {
    case 7: c.volume = value; break;
    case 10: c.pan = value; break;
    case 11: c.expression = value; break;
    case 64:
        c.sustain = value >= 64;
        // Lifting the pedal releases only notes whose key is already up; those still held carry on
        // until their note-off.
        if (!c.sustain) {
            for (Voice &v : synth->voices) {
                if (v.active && v.channel == channel && v.sustained) Mt32_Release(&v);
            }
        }
        break;
    case 123:
        for (Voice &v : synth->voices) {
            if (v.active && v.channel == channel) {
                Mt32_Release(&v);
                // Mt32_Release leaves rhythm voices in their stage, so it is set here to fade them
                // as well.
                v.stage = STAGE_RELEASE;
            }
        }
        break;
    default: break;
    }
}

// The status is in the low byte and the data bytes are above it: 0x643C90 is note-on, channel 0,
// note 60, velocity 100.
static void Mt32_Message(Synth *synth, uint32_t message)
{
    const uint8_t status = message & 0xFF;
    // Drops system messages and anything without a status byte, including the 0 that
    // mt32emu_play_sysex queues.
    if (status < 0x80 || status >= 0xF0) return;
    const uint8_t channel = status & 0x0F;
    const uint8_t d1 = (message >> 8) & 0x7F;
    const uint8_t d2 = (message >> 16) & 0x7F;
    switch (status & 0xF0) {
    case 0x80: Mt32_NoteOff(synth, channel, d1); break;
    case 0x90:
        if (d2 == 0) Mt32_NoteOff(synth, channel, d1);
        else Mt32_NoteOn(synth, channel, d1, d2);
        break;
    case 0xB0: Mt32_Controller(synth, channel, d1, d2); break;
    case 0xC0: synth->channels[channel].program = d1; break;
    case 0xE0:
        // The low seven bits come first: data bytes 0 and 64 give 64 << 7 = 8192, the centre.
        synth->channels[channel].bend = static_cast<uint16_t>(d1 | (d2 << 7));
        // Sounding voices cache their step, so it must be recomputed for the bend to reach them.
        for (Voice &v : synth->voices) {
            if (v.active && v.channel == channel) v.step = Mt32_Step(synth, &v);
        }
        break;
    default: break;
    }
}

// One sample of the voice's waveform in -1..1; the program picks the shape.
static float Mt32_Wave(Voice *v, uint8_t program)
{
    if (v->channel == RHYTHM_CHANNEL) {
        v->noise ^= v->noise << 13;
        v->noise ^= v->noise >> 17;
        v->noise ^= v->noise << 5;
        return static_cast<float>(v->noise & 0xFFFF) / 32768.0f - 1.0f;
    }
    const float p = v->phase;
    // Eight consecutive programs share a shape and the cycle repeats every 32: 0-7 rounded, 8-15
    // square at half height, 16-23 sawtooth, 24-31 triangle.
    switch ((program >> 3) & 3) {
    // Two parabolas approximating a sine; at p = 0.25 the first gives 16 * 0.25 * 0.25 = 1.
    case 0: return p < 0.5f ? 16.0f * p * (0.5f - p) : -16.0f * (p - 0.5f) * (1.0f - p);
    case 1: return p < 0.5f ? 0.5f : -0.5f;
    case 2: return 2.0f * p - 1.0f;
    default: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
    }
}

// Advances the level by one sample and returns false once the voice has faded out. Rhythm voices
// decay straight to zero and never reach the sustain stage.
static bool Mt32_Envelope(Voice *v)
{
    switch (v->stage) {
    case STAGE_ATTACK:
        v->level += ATTACK_STEP;
        if (v->level >= 1.0f) {
            v->level = 1.0f;
            v->stage = STAGE_DECAY;
        }
        break;
    case STAGE_DECAY:
        if (v->channel == RHYTHM_CHANNEL) {
            v->level -= RHYTHM_DECAY_STEP;
            if (v->level <= 0.0f) return false;
        } else {
            v->level -= DECAY_STEP;
            if (v->level <= SUSTAIN_LEVEL) {
                v->level = SUSTAIN_LEVEL;
                v->stage = STAGE_SUSTAIN;
            }
        }
        break;
    case STAGE_SUSTAIN: break;
    default:
        v->level -= RELEASE_STEP;
        if (v->level <= 0.0f) return false;
        break;
    }
    return true;
}

static void Mt32_Render(Synth *synth, int16_t *out, uint32_t frames)
{
    for (uint32_t f = 0; f < frames; f++) {
        float left = 0.0f;
        float right = 0.0f;
        for (Voice &v : synth->voices) {
            if (!v.active) continue;
            const Channel &c = synth->channels[v.channel];
            const float amplitude = v.level * (v.velocity / 127.0f) * (c.volume / 127.0f) * (c.expression / 127.0f);
            const float sample = Mt32_Wave(&v, c.program) * amplitude;
            // Linear panning: the two shares add up to 1, and the default 64 gives about 0.496
            // left and 0.504 right.
            const float pan = c.pan / 127.0f;
            left += sample * (1.0f - pan);
            right += sample * pan;
            v.phase += v.step;
            if (v.phase >= 1.0f) v.phase -= std::floor(v.phase);
            // Marking the voice idle is what lets Mt32_NoteOn take it again.
            if (!Mt32_Envelope(&v)) v.active = false;
        }
        // Loud chords can exceed the range, and converting an out-of-range float to int16_t is
        // undefined, so the clamp comes before the cast.
        out[2 * f] = static_cast<int16_t>(std::clamp(left * MASTER_GAIN, -32768.0f, 32767.0f));
        out[2 * f + 1] = static_cast<int16_t>(std::clamp(right * MASTER_GAIN, -32768.0f, 32767.0f));
    }
}

static mt32emu_return_code Mt32_Push(mt32emu_data *data, uint32_t message)
{
    if (!data->open) return MT32EMU_RC_NOT_OPENED;
    const uint32_t head = data->head.load(std::memory_order_relaxed);
    // Unsigned subtraction gives the fill level even after the counters wrap: head 5 and tail
    // 0xFFFFFFFB leave 10 queued. The acquire pairs with the renderer's release, so a slot is
    // reused only after it was read.
    if (head - data->tail.load(std::memory_order_acquire) >= QUEUE_SIZE) return MT32EMU_RC_QUEUE_FULL;
    data->queue[head % QUEUE_SIZE] = message;
    // Published after the slot is written, so a renderer that sees the new head also sees the
    // message.
    data->head.store(head + 1, std::memory_order_release);
    return MT32EMU_RC_OK;
}

extern "C" {

mt32emu_context mt32emu_create_context(mt32emu_report_handler_i report_handler, void *instance_data)
{
    // The parentheses value-initialise the object, so the flags and ring counters start at zero;
    // nothrow turns a failed allocation into a null result.
    mt32emu_data *data = new (std::nothrow) mt32emu_data();
    if (data == nullptr) return nullptr;
    data->handler = report_handler;
    data->instanceData = instance_data;
    Mt32_ResetSynth(&data->synth);
    return data;
}

void mt32emu_free_context(mt32emu_context context)
{
    delete context;
}

mt32emu_return_code mt32emu_add_rom_file(mt32emu_context context, const char *filename)
{
    if (context == nullptr || filename == nullptr) return MT32EMU_RC_FILE_NOT_FOUND;
    FILE *file = std::fopen(filename, "rb");
    if (file == nullptr) return MT32EMU_RC_FILE_NOT_FOUND;
    // Counts the bytes by reading them, which also fails on a directory;
    // reading stops once the file is larger than either ROM.
    static uint8_t chunk[16384];
    // A file of exactly PCM_ROM_SIZE gets one more read, which tells it from a longer one.
    long size = 0;
    size_t n;
    while (size <= PCM_ROM_SIZE && (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) size += static_cast<long>(n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return MT32EMU_RC_FILE_NOT_LOADED;
    if (size == CONTROL_ROM_SIZE) {
        context->haveControlRom = true;
        return MT32EMU_RC_ADDED_CONTROL_ROM;
    }
    if (size == PCM_ROM_SIZE) {
        context->havePcmRom = true;
        return MT32EMU_RC_ADDED_PCM_ROM;
    }
    return MT32EMU_RC_ROM_NOT_IDENTIFIED;
}

// The ROMs may be added in either order. Opening again discards queued messages and silences
// sounding notes.
mt32emu_return_code mt32emu_open_synth(mt32emu_const_context context)
{
    mt32emu_data *data = Mt32_Data(context);
    if (data == nullptr || !data->haveControlRom || !data->havePcmRom) return MT32EMU_RC_MISSING_ROMS;
    Mt32_ResetSynth(&data->synth);
    data->head.store(0, std::memory_order_relaxed);
    data->tail.store(0, std::memory_order_relaxed);
    data->open = true;
    return MT32EMU_RC_OK;
}

// The ROM flags are kept, so the context can be opened again without adding the files anew.
void mt32emu_close_synth(mt32emu_const_context context)
{
    mt32emu_data *data = Mt32_Data(context);
    if (data == nullptr) return;
    data->open = false;
    data->head.store(0, std::memory_order_relaxed);
    data->tail.store(0, std::memory_order_relaxed);
    Mt32_ResetSynth(&data->synth);
}

uint32_t mt32emu_get_actual_stereo_output_samplerate(mt32emu_const_context)
{
    return SAMPLE_RATE;
}

void mt32emu_render_bit16s(mt32emu_const_context context, int16_t *stream, uint32_t len)
{
    mt32emu_data *data = Mt32_Data(context);
    if (data == nullptr || !data->open) {
        // `len` counts stereo frames of two 16-bit samples, hence four bytes each.
        std::memset(stream, 0, len * 4u);
        return;
    }
    // Head is read once, so messages arriving during the drain wait for the next call. Those taken
    // now all act from the first frame of this buffer.
    const uint32_t head = data->head.load(std::memory_order_acquire);
    uint32_t tail = data->tail.load(std::memory_order_relaxed);
    for (; tail != head; tail++) Mt32_Message(&data->synth, data->queue[tail % QUEUE_SIZE]);
    // Stored before mixing, so the producer can refill the slots while the frames are rendered.
    data->tail.store(tail, std::memory_order_release);
    Mt32_Render(&data->synth, stream, len);
}

mt32emu_return_code mt32emu_play_msg(mt32emu_const_context context, uint32_t msg)
{
    if (context == nullptr) return MT32EMU_RC_NOT_OPENED;
    return Mt32_Push(Mt32_Data(context), msg);
}

// The plain synthesiser has no timbre memory, so the message's bytes are not
// kept; it still takes a place in the queue like any other message.
mt32emu_return_code mt32emu_play_sysex(mt32emu_const_context context, const uint8_t *sysex, uint32_t len)
{
    if (context == nullptr) return MT32EMU_RC_NOT_OPENED;
    (void)sysex;
    (void)len;
    return Mt32_Push(Mt32_Data(context), 0);
}

}
