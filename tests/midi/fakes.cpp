/*
 * Stands in for the synthesiser and the voice output by writing what the code under test sends
 * into the one global g_fake. Short messages take their stamp from g_fake.tick, which the tests
 * advance themselves before a timer tick. Whether an open succeeds is read from flags there, so a
 * test sets them after Fake_Reset, which restores success, and before the open.
 */
#include "tests/midi/fakes.h"

#include "audio/dsp.h"
#include "audio/mt32.h"

FakeAudio g_fake;

void Fake_Reset()
{
    g_fake = FakeAudio();
}

std::vector<uint32_t> Fake_Messages()
{
    std::vector<uint32_t> out;
    for (const FakeMessage &m : g_fake.shorts) out.push_back(m.message);
    return out;
}

uint8_t MT32_Open()
{
    g_fake.calls.push_back("MT32_Open");
    return g_fake.mt32Opens ? 1 : 0;
}

void MT32_Close() { g_fake.calls.push_back("MT32_Close"); }
void MT32_Reset() { g_fake.calls.push_back("MT32_Reset"); }
void MT32_SendShort(uint32_t message) { g_fake.shorts.push_back({g_fake.tick, message}); }

uint16_t MT32_SendSysEx(const uint8_t *message, uint16_t length)
{
    g_fake.sysEx.emplace_back(message, message + length);
    return length;
}

uint32_t MT32_FillStream(void *, uint8_t *, uint32_t size) { return size; }
void MT32_OnDebugText(void *, const char *, va_list) {}
void MT32_OnLcdMessage(void *, const char *) {}

uint8_t Dsp_Open()
{
    g_fake.calls.push_back("Dsp_Open");
    return g_fake.dspOpens ? 1 : 0;
}

bool Dsp_CheckVoc(const uint8_t *, size_t)
{
    return true;
}

void Dsp_PlayVoc(const uint8_t *image, size_t size)
{
    g_fake.calls.push_back("Dsp_PlayVoc");
    // The pointer shows which buffer was played; the copy below keeps the bytes, because that
    // buffer may be refilled before a test looks.
    g_fake.voices.push_back(image);
    g_fake.voiceBytes.emplace_back(image, image + size);
    g_fake.dspState = DSP_STATE_PLAYING;
}

void Dsp_Halt()
{
    g_fake.calls.push_back("Dsp_Halt");
    g_fake.dspState = 0;
}

uint8_t Dsp_QueryState() { return g_fake.dspState; }
void Dsp_Close() { g_fake.calls.push_back("Dsp_Close"); }
uint32_t Dsp_FillVoice(void *, uint8_t *, uint32_t size) { return size; }
uint32_t Dsp_FillSilence(void *, uint8_t *, uint32_t size) { return size; }
