// The level plan of a panorama: how many levels, their sizes and the tile size. Pure functions.
#pragma once

#include "tilemill/config.h"
#include "tilemill/inputs.h"

constexpr int max_levels = 32;
constexpr int single_level_tile_size = 4000;  // tile edge when multi-resolution is off

struct LevelSize {
    int width = 0;
    int height = 0;
};

struct LevelPlan {
    int tilesize = 0;
    int levels = 1;
    LevelSize level_size[max_levels];  // index 0 is the largest level (number `levels`)
    int base_width = 0;                // level 0 before snapping to whole tiles
    int base_height = 0;
    int max_tiles = 1;  // columns of the widest level; sets the width of row/column numbers
};

// Only "cube or not" of the type matters here.
LevelPlan plan_levels(PanoType type, int width, int height, const TilingSettings& s);
int choose_tilesize(int size, int lo, int pref, double step);
