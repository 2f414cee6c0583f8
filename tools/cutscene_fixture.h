// Data files for the cut-scenes in tests: one tiny animation under every name
// the scene tables use (each its own colour), the palettes and pictures of
// the intro and the credits, and a credits text.
#pragma once

#include "tools/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t CUTSCENE_FIXTURE_WIDTH = 16;
constexpr uint16_t CUTSCENE_FIXTURE_HEIGHT = 32;

// Every animation base name of the scene tables and the intro's logo.
const std::vector<std::string> &CutsceneFixture_AnimationNames();
// Frame k of the animation is filled with this colour + k (64 and up, below
// the subtitle colours); MEANWHIL has 6 frames, since it holds frames up to
// 5, the others 4.
uint8_t CutsceneFixture_AnimationColour(const std::string &name);
uint16_t CutsceneFixture_AnimationFrames(const std::string &name);
// `frames` frames of 16 by 32 pixels, frame k of colour `colour` + k.
Bytes CutsceneFixture_Animation(uint8_t colour, uint16_t frames);

// Every file the intro, the interludes, the finales and the credits read
// (English names) as (name, bytes) pairs, with `credits` as the credits text.
std::vector<std::pair<std::string, Bytes>> CutsceneFixture_Files(const std::string &credits);
