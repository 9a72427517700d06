// The output path templates: the input placeholders, and the tile placeholders of level, frame,
// side, row and column. Pure functions.
#pragma once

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
