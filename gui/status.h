// The status line at the top of the game screen, where texts scroll in by
// importance. Stand-in header: only what the world posts.
#pragma once

#include <cstdint>

// Offers a text (format or NULL) at an importance; -1 clears the line.
void Status_PostMessage(const char *format, int16_t importance, ...) __attribute__((format(printf, 1, 3)));

// The last text offered and its importance, as the stand-in keeps them.
extern char g_statusLastText[256];
extern int16_t g_statusLastImportance;
