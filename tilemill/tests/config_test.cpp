/*
 * Checks how text becomes TilingSettings, first by single key and value pairs, then by whole
 * configuration files. The Settings tests mostly build their object through with(), which feeds
 * pairs to apply_setting in order, and pin down fallbacks, limits and accepted spellings. The
 * ConfigFile tests write files into a TempDir and call load_config, which splits lines, follows
 * includes and derives further paths from the ones set. Results accumulate in the object passed
 * in, so several tests reuse one object to show what a second step keeps or replaces.
 */
#include "tilemill/config.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

namespace {

// Starts from the defaults and applies the pairs in the given order, so a key may be repeated to
// test what a later bad value does to an earlier good one. The result of apply_setting is dropped:
// a misspelled key would go unnoticed and leave the default in place.
TilingSettings with(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    TilingSettings s;
    for (auto& [k, v] : pairs) apply_setting(s, k, v);
    return s;
}

}  // namespace

// Letter case is ignored, but a blank in front spoils the word: " true" falls back to false here.
// What an unknown word gives depends on the key, as the checks after the table show.
TEST(Settings, FlagsAcceptTheirWordsAndFallBack)
{
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {{"TRUE", true},  {"Ja", true}, {"on", true},    {"1", true},      {"yes", true},
                 {"nein", false}, {"N", false}, {"none", false}, {"maybe", false}, {" true", false}};
    for (const Case& c : cases) EXPECT_EQ(with({{"quiet", c.value}}).quiet, c.expected) << c.value;

    // "current" fallback keeps an earlier value; a constant fallback replaces it.
    EXPECT_TRUE(with({{"buildmobileimages", "yes"}, {"buildmobileimages", "maybe"}}).buildmobileimages);
    // The fallback is the constant true, so "maybe" undoes the earlier "no" instead of keeping it.
    EXPECT_TRUE(with({{"multires", "no"}, {"multires", "maybe"}}).multires);
    EXPECT_TRUE(with({{"waitafterconvert", "maybe"}}).waitafterconvert);
}

// Three outcomes are told apart: a number out of range moves to the nearest limit (150 becomes
// 100, 5 becomes 16), text without a number gives a fixed fallback (85, 77), and text after a
// number is ignored. A negative tilesize passes unchanged, so code using it cannot rely on it
// being positive.
TEST(Settings, IntegersClampOrFallBack)
{
    EXPECT_EQ(with({{"jpegquality", "150"}}).jpegquality, 100);
    EXPECT_EQ(with({{"jpegquality", "abc"}}).jpegquality, 85);
    EXPECT_EQ(with({{"thumbsize", "5"}}).thumbsize, 16);
    EXPECT_EQ(with({{"previewsmooth", "x"}}).previewsmooth, 77);
    EXPECT_EQ(with({{"tilesize", "512 px remark"}}).tilesize, 512);
    EXPECT_EQ(with({{"tilesize", " -12"}}).tilesize, -12);
    // A value too large for int stops at the largest int instead of wrapping around to something
    // small or negative.
    EXPECT_EQ(with({{"levels", "99999999999"}}).levels, 2147483647);
    EXPECT_EQ(with({{"previewspsize", "100000"}}).previewspsize, 4096);
}

TEST(Settings, RealsAreSinglePrecision)
{
    // Values pass through float, so 0.1 is stored as the nearest float widened to double.
    // Comparing with the double 0.1 would fail, while 1.5 and 90.5 are exact in both types and can
    // be compared directly.
    EXPECT_EQ(with({{"hfov", "0.1"}}).hfov, double(0.1f));
    EXPECT_EQ(with({{"hfov", "wide"}}).hfov, 360.0);
    EXPECT_EQ(with({{"levelstep", "1.5x"}}).levelstep, 1.5);
    TilingSettings s = with({{"embedorderlookat", "90.5x-10"}});
    EXPECT_EQ(s.embedorderlookat[0], 90.5);
    EXPECT_EQ(s.embedorderlookat[1], -10);
}

TEST(Settings, SizePairs)
{
    // One number without a separator sets both sides, but "8000x" leaves the height at 0 instead
    // of copying the width. If the width is missing, as in "x12", the height is dropped as well.
    struct Case {
        const char* value;
        int w, h;
    } cases[] = {{"8000x4000", 8000, 4000}, {"8000", 8000, 8000}, {"8000x", 8000, 0},
                 {"512X256", 512, 256},     {"x12", 0, 0},        {"abc", 0, 0}};
    for (const Case& c : cases) {
        SizePair p = with({{"insize", c.value}}).insize;
        EXPECT_EQ(p.width, c.w) << c.value;
        EXPECT_EQ(p.height, c.h) << c.value;
    }
}

TEST(Settings, SharedFieldsAndUnknownKeys)
{
    // Two keys write the same field, so whichever is applied last wins; the same holds for
    // copyiphonejs and html5.
    EXPECT_EQ(with({{"tempcubepath", "a"}}).tempcubename, "a");
    EXPECT_EQ(with({{"TempCubeName", "b"}}).tempcubename, "b");
    EXPECT_FALSE(with({{"copyiphonejs", "no"}}).html5);
    EXPECT_FALSE(with({{"HTML5", "off"}}).html5);
    TilingSettings s;
    EXPECT_TRUE(apply_setting(s, "config", "x"));
    EXPECT_FALSE(apply_setting(s, "foo", "1"));
    // Keys are matched without regard to case, but the value keeps its capitals, which matters for
    // paths on case-sensitive file systems.
    EXPECT_TRUE(apply_setting(s, "XmlPath", "Keep/Case.xml"));
    EXPECT_EQ(s.xmlpath, "Keep/Case.xml");
}

// An entry is created by the first key that names it. The name is trimmed and lowercased before
// the lookup, so [Big] and [ big ] reach the same entry.
TEST(Settings, CustomImageEntries)
{
    TilingSettings s;
    EXPECT_TRUE(apply_setting(s, "customimage[Big].size", "2048"));
    EXPECT_TRUE(apply_setting(s, "customimage[ big ].path", "p_%s.jpg"));
    ASSERT_EQ(s.customimages.size(), 1u);
    EXPECT_EQ(s.customimages[0].name, "big");
    EXPECT_EQ(s.customimages[0].size, 2048);
    EXPECT_EQ(s.customimages[0].path, "p_%s.jpg");

    // Malformed keys are refused before an entry is made. The last key is well formed up to its
    // property, so its entry is made first and then the unknown property is rejected, giving two
    // entries.
    EXPECT_FALSE(apply_setting(s, "customimage[a]size", "1"));
    EXPECT_FALSE(apply_setting(s, "customimage[].path", "x"));
    EXPECT_FALSE(apply_setting(s, "customimage.x[a]", "x"));
    EXPECT_FALSE(apply_setting(s, "customimage[new].colour", "x"));
    EXPECT_EQ(s.customimages.size(), 2u);  // the entry stays although its property is unknown

    // Counting starts at 2 because two entries exist already. Once the list is full a new name is
    // refused, while properties of existing entries can still be set.
    for (int i = 2; i < max_custom_images; ++i)
        EXPECT_TRUE(apply_setting(s, "customimage[n" + std::to_string(i) + "].size", "1"));
    EXPECT_FALSE(apply_setting(s, "customimage[seventeenth].size", "1"));
    EXPECT_TRUE(apply_setting(s, "customimage[big].xml", "<x/>"));
}

// The file mixes all three line endings, including a bare carriage return after xmlpath. Blanks
// around the key and at the end of the value are removed, but a blank after the equals sign stays,
// hence " out.xml" and the flag that is not recognised.
TEST(ConfigFile, LinesCommentsValuesAndDerivedPaths)
{
    TempDir dir;
    write_file(dir / "a.config",
               "# tilesize=100\r\n"
               "  tilesize=512 remark\r\n"
               "\tjpegquality = 90\n"
               "xmlpath= out.xml  \r"
               "quiet= true\n"
               "previewpath=C:\\x\\preview.jpg\n"
               "tilepath=out/t_%0v.jpg\n"
               "xmltemplate_var=a:1\n"
               "xmltemplate_var=b:2\n"
               "garbage line\x01\x02\n");
    TilingSettings s;
    ASSERT_TRUE(load_config(s, dir / "a.config", false));
    EXPECT_EQ(s.tilesize, 512);
    EXPECT_EQ(s.jpegquality, 90);
    EXPECT_EQ(s.xmlpath, " out.xml");
    EXPECT_FALSE(s.quiet);       // " true" is not a flag word
    EXPECT_EQ(s.thumbpath, "");  // only "/" separates when deriving
    EXPECT_EQ(s.mobileimagespath, "out/mobile_%s.jpg");
    EXPECT_EQ(s.tabletimagespath, "out/tablet_%s.jpg");
    ASSERT_EQ(s.xmltemplate_var.size(), 2u);

    ASSERT_TRUE(load_config(s, dir / "a.config", false));
    EXPECT_EQ(s.xmltemplate_var.size(), 4u);  // loading never clears the variables
}

// The included file ends before the previewpath line of the main file is read. thumbpath has been
// derived by then and is not moved to "moved/" afterwards.
TEST(ConfigFile, DerivedPathsAreFixedAtTheEndOfEachFile)
{
    TempDir dir;
    write_file(dir / "main.config", "include inc.config\npreviewpath=moved/p.jpg\n");
    write_file(dir / "inc.config", "tilepath=t\n");
    TilingSettings s;
    ASSERT_TRUE(load_config(s, dir / "main.config", false));
    EXPECT_EQ(s.thumbpath, "%INPUTPATH%/%BASENAME%.tiles/thumb.jpg");
    EXPECT_EQ(s.mobileimagespath, "%INPUTPATH%/%BASENAME%.tiles/mobile_%s.jpg");
}

// The test does not change its working directory, so the relative include has to be resolved from
// the folder of the including file. Quotes and angle brackets around the name are stripped.
TEST(ConfigFile, Includes)
{
    TempDir dir;
    write_file(dir / "main.config",
               "include 'sub/extra.config'\n"
               "include x\n"            // one byte: ignored
               "includeother.config\n"  // no blank: no include
               "jpegquality=70\n");
    write_file(dir / "sub/extra.config", "tilesize=300\nhtmltemplate_additional_file=a.js\n");
    TilingSettings s;
    // Unlike the template variables, this list is emptied by loading: the stale entry must go, yet
    // the one added by the included file must survive.
    s.htmltemplate_additional_file.push_back("stale");
    ASSERT_TRUE(load_config(s, dir / "main.config", false));
    EXPECT_EQ(s.tilesize, 300);
    EXPECT_EQ(s.jpegquality, 70);
    EXPECT_EQ(s.htmltemplate_additional_file, std::vector<std::string>{"a.js"});

    write_file(dir / "broken.config", "tilesize=10\ninclude <\"missing.config\">\ntilesize=20\n");
    TilingSettings b;
    // The error goes to standard output. The line about the failed outer file, seen in the
    // program's own output, is not printed by load_config.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load_config(b, dir / "broken.config", false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: including config file \"missing.config\" failed\n\n");
    EXPECT_EQ(b.tilesize, 10);  // applied before the failure, nothing after it
}

TEST(ConfigFile, IncludeCyclesStop)
{
    TempDir dir;
    write_file(dir / "self.config", "include self.config\n");
    write_file(dir / "a.config", "include b.config\n");
    // The "./" spelling checks that files are compared by what they refer to. Comparing the text
    // would let a.config in a second time and print more messages than the two expected, which
    // come innermost first.
    write_file(dir / "b.config", "include ./a.config\n");
    TilingSettings s;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load_config(s, dir / "self.config", false));
    EXPECT_FALSE(load_config(s, dir / "a.config", false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: including config file \"self.config\" failed\n\n"
              "ERROR: including config file \"./a.config\" failed\n\n"
              "ERROR: including config file \"b.config\" failed\n\n");
}

TEST(ConfigFile, UnreadableOrNotAFile)
{
    TempDir dir;
    TilingSettings s;
    EXPECT_FALSE(load_config(s, dir / "none.config", false));
    // A directory can often be opened like a file on POSIX systems, so it has to be refused
    // explicitly.
    EXPECT_FALSE(load_config(s, dir.path(), false));
}

TEST(ConfigFile, TileNameJoinsOnce)
{
    TilingSettings s = with({{"tilepath", "out"}, {"tilename", "t_%v.jpg"}});
    join_tile_name(s);
    EXPECT_EQ(s.tilepath, "out/t_%v.jpg");
    EXPECT_EQ(s.tilename, "");
    // The first call cleared tilename, which makes the second one do nothing; otherwise the name
    // would be appended twice.
    join_tile_name(s);
    EXPECT_EQ(s.tilepath, "out/t_%v.jpg");
}
