/*
 * Runs the MT-32 emulation library and plays its output through the KAI audio kit. MT32_Open
 * builds a chain of context, ROMs, synthesiser, kit and stream, where each link needs the one
 * before, and a failure undoes those already made. From then on the two send functions queue
 * messages in the context, and the kit calls MT32_FillStream to render the samples. MT32_Close
 * takes the chain down from the stream back to the context. A null context marks the closed state,
 * in which sends fail without reaching the library.
 */
#include "audio/mt32.h"

#include "frame/config.h"
#include "frame/log.h"
#include "platform/kai.h"
#include "platform/mt32emu.h"

#include <cstdio>
#include <cstring>

static mt32emu_context s_mt32Context;
static uint32_t s_mt32Stream;
// The results of the last sends; they start again with every open and close.
static int s_lastShortResult;
// Kept apart from the short messages' result, so that a failure of one kind does not hide one of
// the other.
static int s_lastSysExResult;

// All fifteen slots null but the debug text and the display text.
static constexpr mt32emu_report_handler_i_v0 MT32_ReportHandler()
{
    mt32emu_report_handler_i_v0 handler{};
    handler.printDebug = MT32_OnDebugText;
    handler.showLCDMessage = MT32_OnLcdMessage;
    return handler;
}

// Has static storage because the library calls through this table for as long as the context
// lives.
static constexpr mt32emu_report_handler_i_v0 s_mt32ReportHandler = MT32_ReportHandler();

// The null ends the loop in MT32_LoadRoms. The synthesiser needs both the control and the PCM
// image before it can open.
static const char *const s_mt32RomFiles[] = {"CM32L_CONTROL.ROM", "CM32L_PCM.ROM", nullptr};

// Discards the library's debug text.
void MT32_OnDebugText(void *, const char *, va_list) {}

void MT32_OnLcdMessage(void *, const char *) {}

// Undoes a failed open: the synthesiser (when opened) and the context.
static void MT32_FreeContext(bool synthOpen)
{
    if (synthOpen) mt32emu_close_synth(s_mt32Context);
    mt32emu_free_context(s_mt32Context);
    s_mt32Context = nullptr;
}

static bool MT32_LoadRoms()
{
    char directory[1024];
    Config_GetString("mt32rompath", "./roms", directory, sizeof(directory));
    for (int i = 0; s_mt32RomFiles[i] != nullptr; i++) {
        char path[1024];
        const int length = std::snprintf(path, sizeof(path), "%s/%s", directory, s_mt32RomFiles[i]);
        // A cut path could name another file that happens to exist.
        const int result = length >= 0 && static_cast<size_t>(length) < sizeof(path)
                               ? static_cast<int>(mt32emu_add_rom_file(s_mt32Context, path))
                               : static_cast<int>(MT32EMU_RC_FILE_NOT_FOUND);
        // Success is a positive code that tells which kind of ROM was added, so only negative
        // values are errors.
        if (result < 0) {
            Log_Error("Failed to load MT32 ROM file '%s' error %d\n", path, result);
            return false;
        }
    }
    return true;
}

uint8_t MT32_Open()
{
    s_lastShortResult = 0;
    s_lastSysExResult = 0;
    mt32emu_report_handler_i handler;
    handler.v0 = &s_mt32ReportHandler;
    s_mt32Context = mt32emu_create_context(handler, nullptr);
    if (s_mt32Context == nullptr) return 0;

    if (!MT32_LoadRoms()) {
        MT32_FreeContext(false);
        return 0;
    }
    if (mt32emu_open_synth(s_mt32Context) != 0) {
        Log_Error("Failed to open synth\n");
        MT32_FreeContext(false);
        return 0;
    }

    KaiSpec request{};
    request.deviceIndex = 0;
    request.type = 0;
    request.bitsPerSample = 16;
    // Asked of the synthesiser once it is open, so the stream runs at the rate it renders and the
    // pitch is right.
    request.samplingRate = mt32emu_get_actual_stereo_output_samplerate(s_mt32Context);
    request.dataFormat = 0;
    request.channels = 2;
    request.numBuffers = 2;
    request.bufferSize = 2048;
    request.shareable = 0;
    // With two 16-bit channels, the callback is asked for frames of four bytes; MT32_FillStream
    // counts on that.
    request.callback = MT32_FillStream;
    request.callbackData = nullptr;

    if (kaiInit(0) != 0) {
        Log_Error("Munt is compiled for KAI : KAI init failed\n");
        MT32_FreeContext(true);
        return 0;
    }
    if (kaiEnableSoftMixer(1, &request) != 0) {
        Log_Error("Munt is compiled for KAI : KAI init failed\n");
        // The kit is shut down before the context that its callback would render from.
        kaiDone();
        MT32_FreeContext(true);
        return 0;
    }
    KaiSpec obtained{};
    if (kaiOpen(&request, &obtained, &s_mt32Stream) != 0) {
        Log_Error("Munt: kaiOpen() failed\n");
        s_mt32Stream = 0;
        kaiDone();
        MT32_FreeContext(true);
        return 0;
    }
    kaiPlay(s_mt32Stream);
    return 1;
}

void MT32_Close()
{
    s_lastShortResult = 0;
    s_lastSysExResult = 0;
    // Makes a close after a failed open, or a second close, harmless.
    if (s_mt32Context == nullptr) return;
    // The stream goes first, because MT32_FillStream uses the context without testing it.
    kaiClose(s_mt32Stream);
    s_mt32Stream = 0;
    kaiDone();
    mt32emu_close_synth(s_mt32Context);
    mt32emu_free_context(s_mt32Context);
    s_mt32Context = nullptr;
}

void MT32_Reset() {}

// A send that fails as the one before it did is not reported again: a full
// queue refuses every message of a burst.
static bool MT32_IsNewFailure(int *last, int result)
{
    // A success is remembered as well, so a failure after it is reported anew: of the results -1,
    // -1, 0, -1 the first and the last are logged.
    const bool fresh = result != 0 && result != *last;
    *last = result;
    return fresh;
}

void MT32_SendShort(uint32_t message)
{
    const int result = s_mt32Context != nullptr ? static_cast<int>(mt32emu_play_msg(s_mt32Context, message))
                                                : static_cast<int>(MT32EMU_RC_NOT_OPENED);
    if (MT32_IsNewFailure(&s_lastShortResult, result)) Log_Warning("mt32emu_play_msg() error %d\n", result);
}

uint16_t MT32_SendSysEx(const uint8_t *message, uint16_t length)
{
    const int result = s_mt32Context != nullptr ? static_cast<int>(mt32emu_play_sysex(s_mt32Context, message, length))
                                                : static_cast<int>(MT32EMU_RC_NOT_OPENED);
    if (MT32_IsNewFailure(&s_lastSysExResult, result)) Log_Warning("mt32emu_play_sysex() error %d\n", result);
    return result != 0 ? 0 : length;
}

uint32_t MT32_FillStream(void *, uint8_t *buffer, uint32_t size)
{
    // A frame is two channels of two bytes, so 8192 bytes hold 2048 frames.
    const uint32_t frames = size / 4;
    mt32emu_render_bit16s(s_mt32Context, reinterpret_cast<int16_t *>(buffer), frames);
    // Never asked for by the kit (it asks whole frames), but reported filled.
    std::memset(buffer + frames * 4, 0, size % 4);
    return size;
}
