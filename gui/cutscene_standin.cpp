// Stand-in for the cut-scenes until they are built: they show nothing.
#include "gui/cutscene.h"

void Cutscene_PlayIntro() {}
void Cutscene_PlayInterlude() {}
void Cutscene_PlayFinale() {}
