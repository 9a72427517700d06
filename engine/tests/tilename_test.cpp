/*
 * Checks tile name patterns against a table: v and y stand for the row, h, x and U for the column,
 * and each zero adds a digit of width, so %00h turns 7 into 007.
 */
#include "engine/cutter/tilename.h"

#include <gtest/gtest.h>

TEST(TileName, ExpandsRowsColumnsAndPadding)
{
    struct Case {
        const char* pattern;
        int column, row;
        // When set, codes are not replaced: only their letter stays, so %0v becomes v.
        bool keep;
        const char* expected;
    } cases[] = {
        {"tiles/%v/%h.jpg", 3, 12, false, "tiles/12/3.jpg"},
        {"%0x_%0y", 3, 12, false, "03_12"},
        {"%00h", 7, 1, false, "007"},
        {"%U_%Y", 4, 5, false, "4_5"},
        {"a%sb%", 1, 1, false, "ab"},
        {"l1_%0v_%0h.jpg", 2, 9, true, "l1_v_h.jpg"},
        {"pano%V", 1, 1, true, "panoV"},
        {"plain.jpg", 5, 5, false, "plain.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand_tile_name(c.pattern, c.column, c.row, c.keep), c.expected) << c.pattern;
}
