/*
 * Loads a raw recording into memory and measures its loudness, with an object that points SDL at
 * the disk driver through three environment variables.
 */
#include "tools/disk_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

std::vector<int16_t> DiskAudio_Read(const std::string &path)
{
    std::vector<int16_t> samples;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return samples;
    // Samples are read in the host's byte order; an odd last byte is dropped.
    int16_t sample;
    while (std::fread(&sample, sizeof(sample), 1, f) == 1) samples.push_back(sample);
    std::fclose(f);
    return samples;
}

int DiskAudio_Peak(const std::vector<int16_t> &samples, uintmax_t from, uintmax_t to)
{
    int peak = 0;
    // Frame i is samples 2i and 2i + 1, so frames 10 to 20 cover samples 20 to 39. Widening to int
    // lets -32768 count as 32768.
    for (uintmax_t i = 2 * from; i < 2 * to && i < samples.size(); i++) peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

DiskAudioOutput::DiskAudioOutput(const std::string &path)
    : driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", path), delay("SDL_DISKAUDIODELAY", "0")
{
}
