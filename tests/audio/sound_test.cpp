#include "audio/sound.h"

#include <gtest/gtest.h>

// The front end's stand-in queues and plays nothing.
TEST(SilentSound, NothingIsQueued)
{
    Music_PlayById(28);
    Music_PlayStartupJingle();
    EXPECT_EQ(Sound_PumpSpeechQueue(), 0);
    Sound_PlayFeedback(-2);
}
