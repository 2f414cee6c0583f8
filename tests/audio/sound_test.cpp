#include "audio/sound.h"

#include <gtest/gtest.h>

// Every driver failed to open: both switches go off and nothing plays.
TEST(SilentSound, EverythingReportsNotPlaying)
{
    EXPECT_EQ(g_voiceEnabled, 1);
    EXPECT_EQ(g_midiEnabled, 1);
    Driver_OpenAll();
    EXPECT_EQ(g_voiceEnabled, 0);
    EXPECT_EQ(g_midiEnabled, 0);
    Music_PlayById(28);
    Music_PlayStartupJingle();
    EXPECT_EQ(Driver_IsMusicActive(), 0);
    EXPECT_EQ(Driver_IsVoiceActive(), 0);
    EXPECT_EQ(Sound_PumpSpeechQueue(), 0);
    Sound_PlayFeedback(-2);
    Driver_CloseAll();
}
