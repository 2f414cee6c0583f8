// The settings record is declared in frame/settings.h; its file procedures
// are not part of this build yet.
#include "frame/settings.h"
