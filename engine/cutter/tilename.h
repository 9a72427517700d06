// Expansion of the row and column placeholders in tile file names.
#pragma once

#include <string>
#include <string_view>

// "%h", "%x", "%u" stand for the column, "%v", "%y" for the row (either case); each "0" after
// the "%" adds one digit of zero padding; any other byte after a "%" is dropped with it.
// With keep, the placeholder letter is written instead of the number.
std::string expand_tile_name(std::string_view pattern, int column, int row, bool keep);
