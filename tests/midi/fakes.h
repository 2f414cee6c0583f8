// Recording stand-ins of the MT-32 back end and the digital voice output,
// linked into this test program in place of the real modules: every message
// is kept with the number of the tick it was sent in, and every call by name.
#pragma once

#include "tools/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct FakeMessage {
    uint32_t tick;
    uint32_t message;   // status | data1 << 8 | data2 << 16
};

struct FakeAudio {
    std::vector<FakeMessage> shorts;
    std::vector<Bytes> sysEx;
    std::vector<std::string> calls;      // "MT32_Open", "Dsp_PlayVoc", ...
    std::vector<const uint8_t *> voices; // images handed to Dsp_PlayVoc
    std::vector<Bytes> voiceBytes;       // and what they held, as long as they were said to be
    uint32_t tick = 0;
    bool mt32Opens = true;
    bool dspOpens = true;
    uint8_t dspState = 0;
};

extern FakeAudio g_fake;

void Fake_Reset();
// Short messages only, without their tick stamps.
std::vector<uint32_t> Fake_Messages();
constexpr uint32_t Msg(uint8_t status, uint8_t data1, uint8_t data2 = 0)
{
    return status | (static_cast<uint32_t>(data1) << 8) | (static_cast<uint32_t>(data2) << 16);
}
