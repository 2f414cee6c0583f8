// Stand-in for the cut-scenes until they are built: the intro shows nothing.
#include "gui/cutscene.h"

void Cutscene_PlayIntro() {}
