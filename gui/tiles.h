// Tile sets and the tile group map.
#pragma once

void Sprites_LoadIconFile();
