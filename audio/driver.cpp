#include "audio/driver.h"

#include <cstring>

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
        std::memset(driver->extension, 0, sizeof(driver->extension));
        std::strncpy(driver->extension, extension, sizeof(driver->extension) - 1);
        return 1;
    }
    driver->slot = -1;
    return 0;
}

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
