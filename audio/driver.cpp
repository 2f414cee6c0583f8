/*
 * Turns requests for music, effects and voices into calls on the MIDI sequencer and the digital
 * voice output. An attach call loads a file image into a driver record. A play call then binds a
 * numbered sequence of that image to a buffer, starts it and sets its volume. Music has one buffer
 * and effects take turns over four, while voices go straight to the voice output with a priority.
 * Driver_OpenAll comes first and opens MIDI before voice, because Dsp_Open looks at the music
 * record. The sequencer keeps pointers into the image, so the buffers are halted before an image
 * is let go.
 */
#include "audio/driver.h"

#include "audio/dsp.h"
#include "audio/mpu.h"
#include "frame/config.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/settings.h"
#include "frame/timer.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <strings.h>

uint8_t g_midiEnabled = 1;
uint8_t g_voiceEnabled = 1;

// The records start at slot -1, so calls made before Driver_OpenAll stop at the registration
// checks.
static Driver s_voiceDriver = {-1, "VOC", nullptr, 0, "", 0};
static Driver s_effectsDriver = {-1, "", nullptr, 0, "", 0};
static Driver s_musicDriver = {-1, "", nullptr, 0, "", 0};
static uint8_t s_driverSlotAllocated[DRIVER_SLOT_COUNT];
static uint8_t s_driverSlotActive[DRIVER_SLOT_COUNT];

Driver *Driver_Get(DriverId id)
{
    switch (id) {
    case DRIVER_VOICE: return &s_voiceDriver;
    case DRIVER_EFFECTS: return &s_effectsDriver;
    default: return &s_musicDriver;
    }
}

int Driver_Register(Driver *driver, const char *extension)
{
    for (int i = 0; i < DRIVER_SLOT_COUNT; i++) {
        if (s_driverSlotAllocated[i] != 0) continue;
        s_driverSlotAllocated[i] = 1;
        s_driverSlotActive[i] = 1;
        driver->slot = static_cast<int16_t>(i);
        // The field has four bytes, room for three characters and the terminator; snprintf cuts a
        // longer extension.
        std::snprintf(driver->extension, sizeof(driver->extension), "%s", extension);
        return 1;
    }
    driver->slot = -1;
    return 0;
}

// Releasing a record that holds no slot is harmless. The music record is a copy of the effects
// record and carries the same slot number, so Driver_CloseAll releases that slot once.
void Driver_ReleaseSlot(Driver *driver)
{
    if (driver->slot >= 0 && driver->slot < DRIVER_SLOT_COUNT) {
        s_driverSlotAllocated[driver->slot] = 0;
        s_driverSlotActive[driver->slot] = 0;
    }
    driver->slot = -1;
}

void Driver_ClearSlots()
{
    std::memset(s_driverSlotAllocated, 0, sizeof(s_driverSlotAllocated));
    std::memset(s_driverSlotActive, 0, sizeof(s_driverSlotActive));
}

// One sequence the layer can have bound: its sequencer slot and the state
// record it plays in.
struct SequenceBuffer {
    int16_t slot;              // -1 = none
    SequenceState *state;
};

constexpr int DRIVER_EFFECT_BUFFERS = 4;
constexpr uint16_t DRIVER_EFFECT_MAX = 119;
constexpr uint16_t DRIVER_TRACK_MAX = 120;
constexpr uint16_t DRIVER_MUSIC_VOLUME = 89;
constexpr uint16_t DRIVER_FADE_OUT_MS = 2000;
constexpr uint32_t DRIVER_TICK_USEC = 8333;
// Must stay one below the size of Driver::filename: Driver_AttachFile copies that whole field out
// of s_driverFileName.
constexpr size_t DRIVER_NAME_MAX = 13;

// The state pointers last from Driver_OpenAll to Driver_CloseAll; halting a buffer resets only its
// slot, and the next play uses the same record again.
static SequenceBuffer s_effectBuffers[DRIVER_EFFECT_BUFFERS] = {{-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}};
static SequenceBuffer s_musicBuffer = {-1, nullptr};
static uint8_t s_nextEffectBuffer;
// Priority of the voice now playing; -1 lets a request of any priority from 0 up through.
static int16_t s_voicePriority = -1;
static char s_driverFileName[DRIVER_NAME_MAX + 1];

static void Driver_HaltBuffer(SequenceBuffer *buffer)
{
    if (buffer->slot == -1) return;
    // Stop before release: MPU_ReleaseSequence only marks a sequence that is still playing and
    // leaves its slot taken.
    MPU_StopSequence(static_cast<uint16_t>(buffer->slot));
    MPU_ReleaseSequence(static_cast<uint16_t>(buffer->slot));
    buffer->slot = -1;
}

// Binds sequence `number` of the driver's file into the buffer, starts it
// and sets its volume at once. A failed bind leaves slot -1, which every
// sequencer call ignores.
static void Driver_PlayBuffer(SequenceBuffer *buffer, const Driver *driver, uint16_t number, uint16_t volume)
{
    // The old sequence goes first, so the state record is never in two sequencer slots at once.
    Driver_HaltBuffer(buffer);
    buffer->slot = MPU_BindSequence(driver->contents, driver->contentsSize, number, buffer->state);
    // A failed bind turns -1 into 65535 here, which MPU_GetSequence answers with null.
    const uint16_t slot = static_cast<uint16_t>(buffer->slot);
    MPU_StartSequence(slot);
    // Must follow the start, which resets the sequence's volume to 90.
    MPU_FadeVolume(slot, volume, 0);
}

void Driver_OpenAll()
{
    Driver *effects = Driver_Get(DRIVER_EFFECTS);
    Driver *music = Driver_Get(DRIVER_MUSIC);
    Driver *voice = Driver_Get(DRIVER_VOICE);

    Driver_ClearSlots();
    effects->slot = -1;
    music->slot = -1;
    // The order of the tests matters: no slot is taken unless the sequencer opened. Effects and
    // music then share one slot, since the music record is copied from the effects record once it
    // is registered.
    if (g_midiEnabled != 0 && MPU_Open()
        && Driver_Register(effects, Config_GetInteger("mt32midi", 1) != 0 ? "XMI" : "C55") != 0) {
        *music = *effects;
        Timer_Add(MPU_TimerTick, DRIVER_TICK_USEC, 0);
        const uint16_t size = MPU_GetStateSize();
        for (SequenceBuffer &buffer : s_effectBuffers) {
            // Zeroed memory is needed: the first bind reads the record's count of sounding notes
            // before setting it. If the allocation fails, the null state makes MPU_BindSequence
            // return -1 and the buffer stays silent.
            buffer.state = static_cast<SequenceState *>(std::calloc(1, size));
            buffer.slot = -1;
        }
        s_musicBuffer.state = static_cast<SequenceState *>(std::calloc(1, size));
        s_musicBuffer.slot = -1;
        s_nextEffectBuffer = 0;
    } else {
        g_midiEnabled = 0;
    }

    voice->slot = -1;
    // Runs after the MIDI part because Dsp_Open starts the audio kit itself only when the music
    // record is not registered. The flag ends as the result of the registration, 1 or 0.
    if (g_voiceEnabled != 0 && Dsp_Open()) g_voiceEnabled = static_cast<uint8_t>(Driver_Register(voice, "VOC"));
    else g_voiceEnabled = 0;
}

void Driver_CloseAll()
{
    Driver *effects = Driver_Get(DRIVER_EFFECTS);
    Driver *music = Driver_Get(DRIVER_MUSIC);

    if (g_midiEnabled != 0) {
        // The buffers are halted and the timer removed before the state records are freed, because
        // the sequencer slots point at those records.
        for (SequenceBuffer &buffer : s_effectBuffers) Driver_HaltBuffer(&buffer);
        Driver_HaltBuffer(&s_musicBuffer);
        Timer_Remove(MPU_TimerTick);
        std::free(s_musicBuffer.state);
        s_musicBuffer.state = nullptr;
        for (SequenceBuffer &buffer : s_effectBuffers) {
            std::free(buffer.state);
            buffer.state = nullptr;
        }
    }
    // If both records hold the same image, this call only forgets it and the next one frees it.
    Driver_DetachFile(music);
    Driver_DetachFile(effects);
    // Releasing first means that the copy below also marks the music record as not registered.
    Driver_ReleaseSlot(effects);
    *music = *effects;
    MPU_Close();
    Driver_ReleaseSlot(Driver_Get(DRIVER_VOICE));
    Dsp_Close();
}

// `base`.`extension` cut to 13 characters, into the static result.
static bool Driver_TryName(const char *base, const char *extension)
{
    // Room for 13 characters of base, the dot, 3 of extension and the terminator, 18 bytes in all.
    char name[DRIVER_NAME_MAX + 5] = "";
    std::snprintf(name, sizeof(name), "%.*s.%.3s", static_cast<int>(DRIVER_NAME_MAX), base, extension);
    // A ten-letter base such as ABCDEFGHIJ with XMI gives 14 characters and is cut to
    // ABCDEFGHIJ.XM.
    name[DRIVER_NAME_MAX] = '\0';
    std::memcpy(s_driverFileName, name, sizeof(s_driverFileName));
    return File_Exists(FILE_DIR_DATA, s_driverFileName);
}

// For a driver with extension C55, TUNE.ADL is looked up as TUNE.C55 and then as TUNE.XMI. The
// result must be copied before the next call.
const char *Driver_ResolveFileName(const char *name, const Driver *driver)
{
    if (name == nullptr || driver == nullptr || !Driver_IsRegistered(driver)) return nullptr;
    char base[DRIVER_NAME_MAX + 1] = "";
    // The name is cut to 13 characters before the dot is sought, so a dot further along is not
    // seen.
    std::strncat(base, name, DRIVER_NAME_MAX);
    char *dot = std::strrchr(base, '.');
    if (dot != nullptr) *dot = '\0';
    if (Driver_TryName(base, driver->extension)) return s_driverFileName;
    if (Driver_TryName(base, "XMI")) return s_driverFileName;
    return nullptr;
}

// True when the other MIDI record holds the same image: then only the last
// of the two to let go of it frees it.
static bool Driver_IsShared(const Driver *driver)
{
    const Driver *music = Driver_Get(DRIVER_MUSIC);
    const Driver *effects = Driver_Get(DRIVER_EFFECTS);
    // The voice record has no partner, so its image never counts as shared.
    const Driver *other = driver == music ? effects : driver == effects ? music : nullptr;
    return other != nullptr && driver->contents != nullptr && other->contents == driver->contents;
}

void Driver_DetachFile(Driver *driver)
{
    // The sharing test compares the two image pointers, so it has to come before this record's
    // pointer is cleared.
    if (driver->contentsOwned != 0 && !Driver_IsShared(driver)) std::free(driver->contents);
    driver->contents = nullptr;
    driver->contentsSize = 0;
    driver->filename[0] = '\0';
    driver->contentsOwned = 0;
}

void Driver_AttachFile(const char *name, Driver *driver)
{
    // Resolving comes before detaching, so a name with no matching file leaves the current image
    // in place.
    const char *resolved = Driver_ResolveFileName(name, driver);
    if (resolved == nullptr) return;
    Driver_DetachFile(driver);
    std::memcpy(driver->filename, resolved, sizeof(driver->filename));
    uint32_t size = 0;
    // A failed read leaves a null image of size 0. The ownership flag is still set, which does no
    // harm because freeing null does nothing.
    driver->contents = File_ReadWholeFile(driver->filename, &size);
    driver->contentsSize = driver->contents != nullptr ? size : 0;
    driver->contentsOwned = 1;
}

// The common part of attaching to one MIDI record: the image is shared when
// the other record already holds the same file, so it is read only once.
static void Driver_AttachMidiFile(const char *name, Driver *driver, const Driver *other)
{
    // Detaching first makes a null name mean detach only. An image the other record also holds
    // survives this and can be picked up again below.
    Driver_DetachFile(driver);
    if (name != nullptr && other->contents != nullptr) {
        const char *resolved = Driver_ResolveFileName(name, driver);
        if (resolved != nullptr && strcasecmp(resolved, other->filename) == 0) {
            driver->contents = other->contents;
            driver->contentsSize = other->contentsSize;
            std::memcpy(driver->filename, other->filename, sizeof(driver->filename));
            // The flag is copied with the pointer, so whichever record detaches last knows that it
            // must free the image.
            driver->contentsOwned = other->contentsOwned;
            return;
        }
    }
    Driver_AttachFile(name, driver);
    // Said when the file is read, not at every sequence it fails to give.
    if (driver->contents != nullptr && !MPU_HoldsSequence(driver->contents, driver->contentsSize)) {
        LogSource source(driver->filename);
        Log_Warning("Music file of %u bytes holds no \"XMID\" sequence with its \"EVNT\" chunk\n",
                    static_cast<unsigned>(driver->contentsSize));
    }
}

void Driver_AttachMusicFile(const char *name)
{
    // The playing sequence reads from the image about to be detached, so it has to stop first.
    Driver_HaltMusic();
    Driver *music = Driver_Get(DRIVER_MUSIC);
    if (!Driver_IsRegistered(music)) return;
    Driver_AttachMidiFile(name, music, Driver_Get(DRIVER_EFFECTS));
}

void Driver_AttachEffectsFile(const char *name)
{
    Driver *effects = Driver_Get(DRIVER_EFFECTS);
    if (!Driver_IsRegistered(effects)) return;
    Driver_HaltEffects();
    Driver_AttachMidiFile(name, effects, Driver_Get(DRIVER_MUSIC));
}

void Driver_StartMusic(uint16_t track)
{
    const Driver *music = Driver_Get(DRIVER_MUSIC);
    // A refused request returns before the buffer is touched, so the current track plays on.
    if (track > DRIVER_TRACK_MAX || g_gameOptions.musicOn == 0 || !Driver_IsRegistered(music)) return;
    Driver_PlayBuffer(&s_musicBuffer, music, track, DRIVER_MUSIC_VOLUME);
}

void Driver_HaltMusic()
{
    if (Driver_IsRegistered(Driver_Get(DRIVER_MUSIC))) Driver_HaltBuffer(&s_musicBuffer);
}

// Only sets a fade going; the sequence keeps its slot until Driver_HaltMusic or the next start.
void Driver_FadeOutMusic()
{
    if (!Driver_IsRegistered(Driver_Get(DRIVER_MUSIC)) || s_musicBuffer.slot == -1) return;
    MPU_FadeVolume(static_cast<uint16_t>(s_musicBuffer.slot), 0, DRIVER_FADE_OUT_MS);
}

bool Driver_IsMusicActive()
{
    if (!Driver_IsRegistered(Driver_Get(DRIVER_MUSIC)) || s_musicBuffer.slot == -1) return false;
    return MPU_GetSequenceState(static_cast<uint16_t>(s_musicBuffer.slot)) == MPU_STATE_PLAYING;
}

void Driver_PlayEffect(uint16_t id, uint8_t volume)
{
    const Driver *effects = Driver_Get(DRIVER_EFFECTS);
    if (id > DRIVER_EFFECT_MAX) return;
    // Effects 0 and 1 are let through even when sounds are switched off.
    if (g_gameOptions.soundsOn == 0 && id > 1) return;
    if (!Driver_IsRegistered(effects)) return;
    // Scales 0..255 to 0..89: 255 gives 22950 >> 8 = 89, the same level as music, and 128 gives
    // 45.
    Driver_PlayBuffer(&s_effectBuffers[s_nextEffectBuffer], effects, id, static_cast<uint16_t>(volume * 90 >> 8));
    // The turn moves on even after a failed bind. A fifth effect takes the first one's buffer and
    // cuts it off if it still plays.
    s_nextEffectBuffer = static_cast<uint8_t>((s_nextEffectBuffer + 1) % DRIVER_EFFECT_BUFFERS);
}

void Driver_HaltEffects()
{
    for (SequenceBuffer &buffer : s_effectBuffers) Driver_HaltBuffer(&buffer);
}

void Driver_HaltEffectsIfOpen()
{
    if (Driver_IsRegistered(Driver_Get(DRIVER_EFFECTS))) Driver_HaltEffects();
}

void Driver_PlayVoice(const uint8_t *voice, uint32_t size, int16_t priority)
{
    if (g_gameOptions.soundsOn == 0 || !Driver_IsRegistered(Driver_Get(DRIVER_VOICE))) return;
    // Priorities are capped at 255, so a null voice, counted as 256, outranks whatever is playing
    // and stops it.
    const int16_t effective = voice == nullptr ? 256 : (priority > 255 ? 255 : priority);
    // A voice that ran out by itself leaves its priority behind; without this it would go on
    // blocking weaker requests.
    if (Dsp_QueryState() != DSP_STATE_PLAYING) s_voicePriority = -1;
    // An equal priority replaces the voice: against one playing at 100, a request at 100 wins and
    // one at 99 is dropped.
    if (effective < s_voicePriority) return;
    Driver_HaltVoice();
    if (voice == nullptr) return;
    s_voicePriority = effective;
    Dsp_PlayVoc(voice, size);
}

void Driver_HaltVoice()
{
    Driver *voice = Driver_Get(DRIVER_VOICE);
    // The samples being played are a copy held by the voice output, so the record's own image can
    // be detached afterwards.
    if (Driver_IsRegistered(voice) && Dsp_QueryState() == DSP_STATE_PLAYING) Dsp_Halt();
    Driver_DetachFile(voice);
}

bool Driver_IsVoiceActive()
{
    return Driver_IsRegistered(Driver_Get(DRIVER_VOICE)) && Dsp_QueryState() == DSP_STATE_PLAYING;
}

void Driver_ReadVoiceFile(const char *name, void *buffer, uint32_t size)
{
    // When the voice driver is off or the name is null, the caller's buffer is left as it was.
    if (name == nullptr || !Driver_IsRegistered(Driver_Get(DRIVER_VOICE))) return;
    File_ReadBlockFile(FILE_DIR_DATA, name, buffer, size);
}
