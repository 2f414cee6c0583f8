// Cut-scenes: the intro, the interludes, the finale and the end credits.
#pragma once

void Cutscene_PlayIntro();
// The interlude of the campaign step for the player's house, after the
// steps that have one.
void Cutscene_PlayInterlude();
// The finale of the player's house, then the credits.
void Cutscene_PlayFinale();
