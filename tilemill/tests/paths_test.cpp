/*
 * Checks the path helpers on literal strings that mix both kinds of slash.
 */
#include "tilemill/paths.h"

#include <gtest/gtest.h>

TEST(Paths, AbsoluteAndDirectory)
{
    EXPECT_TRUE(is_absolute_path("/x"));
    EXPECT_TRUE(is_absolute_path("D:\\x"));
    // A colon followed by a backslash counts anywhere in the path, but a colon followed by a slash
    // only after a single first letter.
    EXPECT_TRUE(is_absolute_path("a\\b:\\c"));
    EXPECT_TRUE(is_absolute_path("D:/x"));
    EXPECT_FALSE(is_absolute_path("xD:/x"));
    EXPECT_FALSE(is_absolute_path("sub/x"));
    EXPECT_FALSE(is_absolute_path(""));
    EXPECT_EQ(directory_of("a/b\\c.config"), "a/b\\");
    EXPECT_EQ(directory_of("c.config"), "");
    EXPECT_EQ(forward_slashes("a\\b\\c"), "a/b/c");
}

TEST(Paths, ReplaceAll)
{
    EXPECT_EQ(replace_all("a[X]b[X]", "[X]", "yy"), "ayybyy");
}
