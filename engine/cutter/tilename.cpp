/*
 * Copies the pattern byte by byte and replaces each percent placeholder with a padded number or,
 * with keep, its bare letter.
 */
#include "engine/cutter/tilename.h"

#include <cstdio>

std::string expand_tile_name(std::string_view pattern, int column, int row, bool keep)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        int zeros = 0;
        while (i + 1 < pattern.size() && pattern[i + 1] == '0') {
            ++zeros;
            ++i;
        }
        if (i + 1 >= pattern.size()) break;
        char letter = pattern[++i];
        char lower = letter >= 'A' && letter <= 'Z' ? char(letter - 'A' + 'a') : letter;
        int value;
        if (lower == 'h' || lower == 'x' || lower == 'u')
            value = column;
        else if (lower == 'v' || lower == 'y')
            value = row;
        else
            continue;
        if (keep) {
            out += letter;
            continue;
        }
        char buf[48];
        // The width is the zero count plus one: "%00x" with column 7 gives width 3 and "007". The
        // cap of 32 keeps long runs of zeros within buf, where they would otherwise be cut off.
        std::snprintf(buf, sizeof buf, "%0*d", zeros + 1 > 32 ? 32 : zeros + 1, value);
        out += buf;
    }
    return out;
}
