// The three sound driver records (voices, MIDI effects, music) and the 16
// driver slots they are registered in. A driver whose slot is -1 is off:
// the driver layer does nothing with it, and the digital voice output takes
// a registered music driver as the sign that the MT-32 back end runs.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int DRIVER_SLOT_COUNT = 16;

struct Driver {
    int16_t slot;              // 0..15, -1 = not registered
    char extension[4];         // "VOC", "XMI" or "C55"
    uint8_t *contents;         // attached file image, null = none
    size_t contentsSize;       // bytes at `contents`
    char filename[14];         // resolved name of the attached file, "" = none
    uint8_t contentsOwned;     // 1 = `contents` was read for this record
};

enum DriverId { DRIVER_VOICE, DRIVER_EFFECTS, DRIVER_MUSIC };

// The record of one of the three drivers; the same record for the whole run.
Driver *Driver_Get(DriverId id);

// Takes the first free slot and copies the extension: 1. All slots taken:
// the record's slot becomes -1 and the result is 0.
int Driver_Register(Driver *driver, const char *extension);

inline bool Driver_IsRegistered(const Driver *driver) { return driver->slot != -1; }

// Frees the record's slot (if it holds one) and marks it not registered.
void Driver_ReleaseSlot(Driver *driver);

// Clears every slot's flags, as before the drivers open.
void Driver_ClearSlots();

// Before Driver_OpenAll: whether the MIDI part and the voice part are
// wanted; after it: whether each opened.
extern uint8_t g_midiEnabled;
extern uint8_t g_voiceEnabled;

// The driver layer over the sequencer and the digital voice output.
void Driver_OpenAll();
void Driver_CloseAll();

// Base name of an extended-MIDI file (any extension is replaced by the
// driver's, "XMI" tried after it), or null to detach only.
void Driver_AttachMusicFile(const char *name);
void Driver_AttachEffectsFile(const char *name);
// The data file to read for `name` under the driver's extension: a static
// buffer overwritten by each call, or null.
const char *Driver_ResolveFileName(const char *name, const Driver *driver);
void Driver_AttachFile(const char *name, Driver *driver);
void Driver_DetachFile(Driver *driver);

void Driver_StartMusic(uint16_t track);    // sequence 0..120 of the music file
void Driver_HaltMusic();
void Driver_FadeOutMusic();                // to silence over 2000 ms
bool Driver_IsMusicActive();

void Driver_PlayEffect(uint16_t id, uint8_t volume);   // sequence 0..119 of the effects file
void Driver_HaltEffects();
void Driver_HaltEffectsIfOpen();

// `voice` is a whole VOC image of `size` bytes, or null to stop the voice.
void Driver_PlayVoice(const uint8_t *voice, uint32_t size, int16_t priority);
void Driver_HaltVoice();
bool Driver_IsVoiceActive();
void Driver_ReadVoiceFile(const char *name, void *buffer, uint32_t size);
