#include "audio/driver.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Driver, RegistrationTakesTheFirstFreeSlotUntilAllSixteenAreTaken) {
    Driver_ClearSlots();
    Driver *effects = Driver_Get(DRIVER_EFFECTS);
    Driver *voice = Driver_Get(DRIVER_VOICE);
    EXPECT_FALSE(Driver_IsRegistered(effects));
    EXPECT_STREQ(voice->extension, "VOC");

    EXPECT_EQ(Driver_Register(effects, "XMI"), 1);
    EXPECT_EQ(effects->slot, 0);
    EXPECT_STREQ(effects->extension, "XMI");
    EXPECT_EQ(Driver_Register(voice, "VOC"), 1);
    EXPECT_EQ(voice->slot, 1);

    // The music record is a copy of the effects record: the same slot.
    Driver *music = Driver_Get(DRIVER_MUSIC);
    *music = *effects;
    EXPECT_TRUE(Driver_IsRegistered(music));
    EXPECT_EQ(music->slot, 0);

    Driver extra[DRIVER_SLOT_COUNT];
    for (int i = 2; i < DRIVER_SLOT_COUNT; i++) ASSERT_EQ(Driver_Register(&extra[i], "C55"), 1);
    Driver full{};
    EXPECT_EQ(Driver_Register(&full, "C55"), 0);
    EXPECT_EQ(full.slot, -1);
    EXPECT_FALSE(Driver_IsRegistered(&full));

    Driver_ReleaseSlot(voice);
    EXPECT_FALSE(Driver_IsRegistered(voice));
    EXPECT_EQ(Driver_Register(&full, "C55"), 1);
    EXPECT_EQ(full.slot, 1);
    Driver_ReleaseSlot(voice);   // not registered any more: nothing to free
    EXPECT_EQ(Driver_Register(voice, "VOC"), 0);

    Driver_ClearSlots();
    EXPECT_EQ(Driver_Register(voice, "VOC"), 1);
    EXPECT_EQ(voice->slot, 0);
    // As the drivers close: every record gives its slot back.
    Driver_ReleaseSlot(voice);
    Driver_ReleaseSlot(effects);
    *music = *effects;
}
