/*
 * Checks the path helpers against a temporary folder: make_parent_folders must create what is
 * missing above a file and report what blocks it, and the name functions must split paths at both
 * kinds of separator.
 */
#include "engine/folders.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(Folders, MakesTheMissingParentsOfAFile)
{
    TempDir dir;
    const struct {
        std::string path;
        bool ok;
        std::string folder;  // exists afterwards when not empty
    } cases[] = {
        {dir / "a/b/c/tile.jpg", true, dir / "a/b/c"},
        {dir / "a/b/other.jpg", true, dir / "a/b"},  // already there
        {dir / "x\\y/z.jpg", true, dir / "x/y"},     // a backslash separates too
        {dir / "d//e/f.jpg", true, dir / "d/e"},     // doubled separator
        {"plain.jpg", true, ""},                     // the current folder
        {dir / "file.txt/below/g.jpg", false, ""},   // a file in the way
        {"/proc/nothere/h.jpg", false, ""},
    };
    // Must exist before the loop, because one case needs a plain file where a folder would have to
    // go.
    write_file(dir / "file.txt", "x");
    for (const auto& c : cases) {
        EXPECT_EQ(make_parent_folders(c.path), c.ok) << c.path;
        if (!c.folder.empty()) {
            EXPECT_TRUE(fs::is_directory(c.folder)) << c.path;
        }
    }
    EXPECT_FALSE(fs::exists(dir / "a/b/c/tile.jpg"));  // only folders are made
}

TEST(Folders, NamesAndExtensions)
{
    EXPECT_EQ(file_name_part("a/b\\pano.jpg"), "pano.jpg");
    // The dot in the folder name a.b must not be taken for the start of an extension.
    EXPECT_EQ(strip_extension("a.b/pano.jpg"), "a.b/pano");
    EXPECT_EQ(strip_extension("a.b/pano"), "a.b/pano");
    EXPECT_EQ(extension_of("x/pano.JPG"), ".JPG");
}
