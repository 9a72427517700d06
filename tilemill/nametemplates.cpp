/*
 * Expands output path templates in two stages. The first turns the brackets into marker bytes and
 * fills in the names of the input; the second walks the result one character at a time and fills
 * in level, frame, side, row and column. The marker bytes are the link between the two: the second
 * stage knows a side group only by them.
 */
#include "tilemill/nametemplates.h"

#include "tilemill/paths.h"

namespace {

int decimal_digits(long long v)
{
    if (v < 0) v = -v;
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

void append_padded(std::string& out, long long value, int width)
{
    char buf[64];
    // The width is held to 1..40, so the padded number fits the buffer.
    std::snprintf(buf, sizeof buf, "%0*lld", width < 1 ? 1 : width > 40 ? 40 : width, value);
    out += buf;
}

}  // namespace

std::string expand_input_placeholders(std::string_view tmpl, std::string_view input_no_ext, std::string_view base_name)
{
    std::string text(tmpl);
    // Done before the names go in, so that brackets in a folder or base name stay plain text.
    for (char& c : text) {
        if (c == '[')
            c = '\x02';
        else if (c == ']')
            c = '\x03';
    }
    std::string folder = ".";
    if (input_no_ext != base_name) {
        // Drops the base name and its separator: "in/pano1" gives "in". This relies on
        // input_no_ext ending in base_name.
        size_t cut = base_name.size() + 1;
        folder = cut <= input_no_ext.size() ? std::string(input_no_ext.substr(0, input_no_ext.size() - cut)) : "";
    }
    text = replace_all(text, "%BASENAME%", base_name);
    text = replace_all(text, "%INPUTPATH%", folder);
    return forward_slashes(text);
}

std::string expand_tile_template(std::string_view tmpl, const TileTemplateArgs& a, int indexbase)
{
    std::string text = replace_all(tmpl, "%BASENAME%", a.base_name);
    std::string out;
    bool in_placeholder = false;
    bool automatic = false;
    int zeros = 0;
    bool in_group = false;
    for (char c : text) {
        if (in_placeholder) {
            if (c == 'A') {
                automatic = true;
                continue;
            }
            if (c == '0') {
                ++zeros;
                continue;
            }
            in_placeholder = false;
            // A letter that matches none of the cases below writes nothing, so an unknown
            // placeholder vanishes from the path.
            char letter = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            if (letter == 'l') {
                int width = automatic ? decimal_digits(1LL * indexbase + a.levels) : zeros + 1;
                append_padded(out, a.level, width > 8 ? 8 : width);
            } else if (letter == 'f') {
                int width = automatic ? decimal_digits(a.frames) : zeros + 1;
                if (width > 8) width = 8;
                if (a.keep_frame)
                    out += "%" + std::string(size_t(width - 1), '0') + "f";
                else
                    append_padded(out, a.frame, width);
            } else if (std::string_view("hvurcxy").find(letter) != std::string_view::npos) {
                // With indexbase 1 and max_index 12 the largest number is 13, so "%Av" is left as
                // "%0v" for the cutter, which then needs no knowledge of the plan.
                int z = automatic ? decimal_digits(1LL * indexbase + a.max_index) - 1 : zeros;
                if (a.index == -1)
                    out += "%" + std::string(size_t(z), '0') + letter;
                else
                    append_padded(out, 1LL * indexbase + a.index, z + 1);
            }
            continue;
        }
        if (c == '%') {
            in_placeholder = true;
            automatic = false;
            zeros = 0;
            in_group = false;
        } else if (c == '\x02' && (a.keep_brackets || !in_group)) {
            // With keep_brackets the markers are dropped but the text between them is copied as it
            // is, "c" included.
            if (!a.keep_brackets) in_group = true;
        } else if (c == '\x03' && (in_group || a.keep_brackets)) {
            in_group = false;
        } else if (in_group && !a.keep_brackets) {
            // Without a side the whole group disappears; with side 'l', "[_c]" becomes "_l".
            if (a.side == side_none) continue;
            if (c == 'c' || c == 'C') {
                if (a.side == side_any)
                    out += "%s";
                else
                    out += a.side;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}
