// The level plan of a panorama and the output path templates: the input placeholders and the tile placeholders of
// level, frame, side, row and column. Pure functions.
#pragma once

#include "tilemill/config.h"

#include <string>
#include <string_view>

// Side values of expand_tile_template besides the letters l, f, r, b, u, d.
constexpr char side_none = 0;
constexpr char side_any = char(0xFF);

struct TileTemplateArgs {
    char side = side_none;
    int level = 1;      // level number: n - k
    int levels = 1;     // level count
    int max_index = 1;  // largest column count of the plan
    std::string base_name;
    int frame = 1;
    int frames = 1;
    bool keep_frame = false;
    bool keep_brackets = false;
    int index = -1;  // -1 leaves row and column placeholders for the cutter
};

// "[" and "]" become 0x02 and 0x03, "%BASENAME%" and "%INPUTPATH%" are replaced, "\" becomes "/".
std::string expand_input_placeholders(std::string_view tmpl, std::string_view input_no_ext, std::string_view base_name);
std::string expand_tile_template(std::string_view tmpl, const TileTemplateArgs& args, int indexbase);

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

// `type` is a PanoType of tilemill/inputs.h (only "cube or not" matters here).
LevelPlan plan_levels(int type, int width, int height, const TilingSettings& s);
int choose_tilesize(int size, int lo, int pref, double step);
