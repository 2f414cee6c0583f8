// The playing pass: one turn of the mode loop while a game runs. It takes at
// most one input event, steps each world loop once, draws what changed,
// checks for the end of the scenario and waits for the next timer signal.
#pragma once

#include <cstdint>

void Playing_Pass();

// > 0 asks for attack music (set by the unit logic at a sighting), -1 right
// after attack music started, 0 none.
extern int16_t g_musicAttackRequest;

constexpr uint16_t PLAYING_NO_MUSIC = 0xFFFF;

// The music this pass asks for, or PLAYING_NO_MUSIC: the silence track when
// the music option is off, an attack track on request, else a background
// track when the last one is over. Updates the request and the next-music
// time. The pass asks only while no voice speaks.
uint16_t Playing_ChooseMusic(bool musicPlaying);
// A background track may start again only 300 interface ticks from now.
void Playing_DelayMusic();
// The selected unit's status line due at once, as when the program starts
// with the game clock at 0.
void Playing_StartStatusTimer();
// The keys the pass handles itself: Tab and Shift+Tab cycle the selection,
// the keypad's direction keys scroll the view. Other keys do nothing.
void Playing_HandleKey(uint16_t key);
