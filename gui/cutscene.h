// Cut-scenes: the intro, the finale and the end credits.
#pragma once

void Cutscene_PlayIntro();
