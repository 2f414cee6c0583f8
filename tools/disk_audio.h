// Reading back what SDL's "disk" audio driver wrote: 16-bit stereo frames.
#pragma once

#include "tools/scoped_env.h"

#include <cstdint>
#include <string>
#include <vector>

// The interleaved samples of the file; empty when it cannot be read.
std::vector<int16_t> DiskAudio_Read(const std::string &path);
// Largest absolute sample of the frames [from, to), clipped to the recording.
int DiskAudio_Peak(const std::vector<int16_t> &samples, uintmax_t from, uintmax_t to);

// SDL's "disk" audio driver, writing without delay into `path`, chosen for
// the life of the object (the next SDL audio start takes it).
struct DiskAudioOutput {
    explicit DiskAudioOutput(const std::string &path);

private:
    ScopedEnv driver;
    ScopedEnv file;
    ScopedEnv delay;
};
