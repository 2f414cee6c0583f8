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
