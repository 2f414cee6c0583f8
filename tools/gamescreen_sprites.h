// Sprites for the game screen and dialog tests: every id up to 62 filled,
// each a solid block whose colour tells it apart. Ids 14..23 (the credits
// digits) are 8 by 9 of colour 40 + digit, 12 (the counter's background)
// 64 by 9 of colour 1, 13 (a blank place) 8 by 9 of colour 2; the others
// are 8 by 8 of colour 100 + id.
#pragma once

#include <cstdint>

void GameScreenSprites_Install();
constexpr uint8_t GameScreenSprites_DigitColour(int digit) { return static_cast<uint8_t>(40 + digit); }
