// Stand-in for loading the string files until it is built: no table is
// loaded, so every text is none.
#include "frame/strings.h"

void String_Init() {}
