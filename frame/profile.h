// The rules override "PROFILE.INI": an optional data file whose sections
// "construct" and "combat" patch columns of the unit and structure tables
// once, at start-up.
#pragma once

// Applies the file when it is among the data files; a file of 32000 bytes or
// more is refused with a warning.
void Profile_Load();
// Applies an override text (NUL-terminated). Numbers that do not fit their
// column, and 0 for hit points or build time, keep the column unchanged.
void Profile_Apply(const char *text);
