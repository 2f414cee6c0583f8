// PNG pictures of screen buffers, so that a person can look at what a test
// run showed: 8-bit palette pixels through a 6-bit-per-component palette.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels (rows of `width` bytes) as an RGB PNG file;
// false when the file cannot be written.
bool Png_WritePalettised(const std::string &path, const uint8_t *pixels, int width, int height, const uint8_t *palette);
// Screen 0 through the palette last sent to the display.
bool Png_WriteScreen(const std::string &path);
