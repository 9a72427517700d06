/*
 * Expands file name templates in two stages and compares the resulting text. The first stage fills
 * in folder and base name and turns template brackets into the bytes 2 and 3; the second consumes
 * those marks and fills in side, level, frame and tile index. The order matters, since brackets
 * from a file name arrive after the marking and stay plain text. Without a tile index, the index
 * placeholders remain in the result.
 */
#include "tilemill/nametemplates.h"

#include <gtest/gtest.h>

namespace {

const char* const default_tilepath = "%INPUTPATH%/%BASENAME%.tiles/l%Al[_c]_%Av_%Ah.jpg";

// Chains both stages as a run needs them. An index of -1 keeps %v and %h as placeholders.
std::string tile(const char* tmpl, char side, int level, int levels, int max_index, int index = -1, int indexbase = 1)
{
    TileTemplateArgs a;
    a.side = side;
    a.level = level;
    a.levels = levels;
    a.max_index = max_index;
    a.base_name = "pano";
    a.index = index;
    return expand_tile_template(expand_input_placeholders(tmpl, "D:\\pics\\pano", "pano"), a, indexbase);
}

}  // namespace

TEST(InputPlaceholders, FolderBaseNameAndBrackets)
{
    EXPECT_EQ(expand_input_placeholders("%INPUTPATH%/%BASENAME%.xml", "D:\\pics\\pano", "pano"), "D:/pics/pano.xml");
    EXPECT_EQ(expand_input_placeholders("%INPUTPATH%/%BASENAME%.xml", "pano", "pano"), "./pano.xml");
    // The expected literal is split because b is a hexadecimal digit and would otherwise be read
    // as part of the \x02 escape.
    EXPECT_EQ(expand_input_placeholders("a[b]", "x", "x"),
              "a\x02"
              "b\x03");
    // Brackets that come in with a file name are not template brackets.
    EXPECT_EQ(expand_input_placeholders("%BASENAME%", "/p/s[1]", "s[1]"), "s[1]");
}

TEST(TileTemplate, WorkedExamples)
{
    EXPECT_EQ(tile(default_tilepath, side_none, 3, 3, 12), "D:/pics/pano.tiles/l3_%0v_%0h.jpg");
    EXPECT_EQ(tile(default_tilepath, 'f', 2, 3, 12), "D:/pics/pano.tiles/l2_f_%0v_%0h.jpg");
    EXPECT_EQ(tile(default_tilepath, side_any, 1, 3, 12), "D:/pics/pano.tiles/l1_%s_%0v_%0h.jpg");
    // Index 4 counts from base 1, so it prints as 5, padded to the two digits that a largest index
    // of 12 needs.
    EXPECT_EQ(tile(default_tilepath, 'f', 2, 3, 12, 4), "D:/pics/pano.tiles/l2_f_05_05.jpg");
    // Nine levels at base 1 pad to two digits; eight levels, or nine at base 0, need one. The base
    // leaves the level number itself unchanged.
    EXPECT_EQ(tile("t/%Al.jpg", side_none, 1, 9, 1), "t/01.jpg");
    EXPECT_EQ(tile("t/%Al.jpg", side_none, 1, 8, 1), "t/1.jpg");
    EXPECT_EQ(tile("t/%Al.jpg", side_none, 1, 9, 1, -1, 0), "t/1.jpg");
}

TEST(TileTemplate, PlaceholderRules)
{
    // An unknown letter or a lone percent sign vanishes. Padding is a minimum width, so index 99
    // prints as 100 although the largest index given is 12.
    struct Case {
        const char* tmpl;
        int index;
        const char* expected;
    } cases[] = {
        {"%v", -1, "%v"},   {"%00v", -1, "%00v"}, {"%V", -1, "%v"},  {"a%sb", -1, "ab"},     {"x%", -1, "x"},
        {"%00h", 6, "007"}, {"%r_%c", 0, "1_1"},  {"%0l", -1, "02"}, {"%q.jpg", -1, ".jpg"}, {"%Au", 99, "100"},
    };
    for (const Case& c : cases) {
        TileTemplateArgs a;
        a.level = 2;
        a.levels = 3;
        a.max_index = 12;
        a.index = c.index;
        EXPECT_EQ(expand_tile_template(c.tmpl, a, 1), c.expected) << c.tmpl;
    }
}

TEST(TileTemplate, Frames)
{
    TileTemplateArgs a;
    a.frame = 3;
    a.frames = 12;
    EXPECT_EQ(expand_tile_template("f%Af", a, 1), "f03");
    a.keep_frame = true;
    EXPECT_EQ(expand_tile_template("f%Af", a, 1), "f%0f");
    EXPECT_EQ(expand_tile_template("f%f", a, 1), "f%f");
}

TEST(TileTemplate, Brackets)
{
    TileTemplateArgs a;
    a.side = 'u';
    // Inside the marks, c stands for the side. Keeping brackets leaves the text as written without
    // the marks, and having no side drops the whole group.
    EXPECT_EQ(expand_tile_template("p\x02_c\x03.jpg", a, 1), "p_u.jpg");
    a.keep_brackets = true;
    EXPECT_EQ(expand_tile_template("p\x02_c\x03.jpg", a, 1), "p_c.jpg");
    a.keep_brackets = false;
    a.side = side_none;
    EXPECT_EQ(expand_tile_template("p\x02_c\x03.jpg", a, 1), "p.jpg");
}
