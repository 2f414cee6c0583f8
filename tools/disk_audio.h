// Reading back what SDL's "disk" audio driver wrote: 16-bit stereo frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The interleaved samples of the file; empty when it cannot be read.
std::vector<int16_t> DiskAudio_Read(const std::string &path);
// Largest absolute sample of the frames [from, to), clipped to the recording.
int DiskAudio_Peak(const std::vector<int16_t> &samples, uintmax_t from, uintmax_t to);
