// The conversion tool's command line, its configuration section, and the names and writer settings
// of its outputs.
#include "engine/cubeshift/options.h"
#include "engine/cubeshift/outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks three stages that need no image: turning arguments or a configuration section into
// options, naming the output files, and deriving writer settings from the options. The command
// line and the section fill separate records, and apply_convert_settings joins them by writing a
// ConvertSettings over a CubeshiftOptions. Options keep what they hold between calls, so the tests
// assign a fresh record wherever earlier values could hide a result. Expected names, messages and
// numbers are spelled out literally, so changing a default or a text means changing it here too.
TEST(CubeshiftOutputs, Names)
{
    const struct {
        const char* input;
        const char* output;
        const char* suffix;
        const char* ext;
        // True adds the suffix whatever the output is called; false adds it only when the output
        // is empty or shares the input's folder and stem. The stem decides, not the whole name:
        // in/pano.tif beside input in/pano.jpg still becomes in/pano_cubestrip.png.
        bool always;
        const char* expected;
    } cases[] = {
        {"in/pano.tif", "out/cube", "_l", "", true, "out/cube_l.jpg"},
        {"in/pano.tif", "out/cube.TIF", "_u", "", true, "out/cube_u.TIF"},
        {"in/pano.tif", "", "_f", "", true, "in/pano_f.tif"},
        {"in/pano.tif", "out/cube.jpg", "_b", "tif", true, "out/cube_b.tif"},
        {"in/pano.tif", "x.tempcube012345.trw", "_d", "", true, "x.tempcube012345_d.trw"},
        {"in/pano.tif", "out.dir/cube", "_r", "", true, "out.dir/cube_r.jpg"},
        // Strips and views take their suffix only where the name could meet the input.
        {"in/pano.jpg", "in/pano", "_cubestrip", "", false, "in/pano_cubestrip.jpg"},
        {"in/pano.jpg", "in/pano.jpg", "_cubestrip", "", false, "in/pano_cubestrip.jpg"},
        {"in/pano.jpg", "", "_view", "", false, "in/pano_view.jpg"},
        {"in/pano.jpg", "in/strip.jpg", "_cubestrip", "", false, "in/strip.jpg"},
        {"in/pano.jpg", "in/pano.tif", "_cubestrip", "png", false, "in/pano_cubestrip.png"},
    };
    // The extension comes from ext if given, then from the output name with its case kept, and is
    // jpg if the output has none. An empty output borrows both stem and extension from the input,
    // so in/pano.tif gives in/pano_f.tif. The dot in out.dir/cube belongs to the folder and is not
    // taken for an extension.
    for (const auto& c : cases)
        EXPECT_EQ(output_name(c.input, c.output, c.suffix, c.ext, c.always), c.expected) << c.output;
}

TEST(CubeshiftOutputs, WriterOptions)
{
    CubeshiftOptions o;
    o.jpeg_subsamp = 411;
    o.jpeg_quality = 70;
    o.tiff_compression = tiff_compression_deflate;
    ImageFileOptions w = writer_options(o, true, 4000, 2000, 1273);
    EXPECT_EQ(w.jpeg_sampling_h, 4);
    EXPECT_EQ(w.jpeg_sampling_v, 2);
    EXPECT_EQ(w.jpeg_quality, 70);
    EXPECT_FALSE(w.jpeg_optimize);
    // The literal pins the number behind tiff_compression_deflate, which the command line test
    // also expects for ZIP.
    EXPECT_EQ(w.tiff_compression, 3);
    EXPECT_EQ(w.description, "spheon;spheretocube;spheresize=4000x2000;cubesize=1273;");
    // The flag alone decides whether a description is written; the sizes passed with false leave
    // no trace.
    EXPECT_EQ(writer_options(o, false, 4000, 2000, 1273).description, "");
}

namespace {

// Takes the arguments by value, because argv needs writable characters that live through the call
// and the caller's list must stay intact for failure messages. Neither o nor message is reset
// here.
ParseOutcome parse(std::vector<std::string> args, CubeshiftOptions& o, std::string& message)
{
    args.insert(args.begin(), "cubeshift");
    std::vector<char*> argv;
    // Pointers are taken only after the program name is inserted, since the insertion moves the
    // strings, and by reference, since a copy's characters would be gone after each step.
    for (std::string& a : args) argv.push_back(a.data());
    return parse_cubeshift_arguments(int(argv.size()), argv.data(), o, message);
}

}  // namespace

TEST(CubeshiftOptions, CommandLine)
{
    CubeshiftOptions o;
    std::string message;
    EXPECT_EQ(parse({}, o, message), ParseOutcome::help);
    EXPECT_EQ(parse({"pano.jpg"}, o, message), ParseOutcome::help);
    EXPECT_EQ(parse({"-MEMINFO"}, o, message), ParseOutcome::meminfo);
    EXPECT_EQ(parse({"-memtest"}, o, message), ParseOutcome::memtest);

    o = {};
    // Mixes upper and lower case, and options with and without the dash, to show that neither
    // matters for the ones used here.
    ASSERT_EQ(parse({"HCUBE", "in.tif", "out", "jpegquality=70", "-JPEGSUBSAMP=420", "-tiffcompress=ZIP", "-Fast", "q",
                     "-outsize=300x200", "-tempdir=/t", "-makemultirescallframes", "-asyncvmem", "-verbose",
                     "-cylinder", "-jpegoptimize", "-jpegprogressive"},
                    o, message),
              ParseOutcome::run);
    EXPECT_EQ(o.mode, cube_mode_hstrip);
    EXPECT_EQ(o.input, "in.tif");
    EXPECT_EQ(o.output, "out");
    EXPECT_EQ(o.jpeg_quality, 70);
    EXPECT_EQ(o.jpeg_subsamp, 420);
    EXPECT_EQ(o.tiff_compression, 3);
    // The single argument -makemultirescallframes must set both tiler and tiler_frames.
    EXPECT_TRUE(o.fast && o.quiet && o.tiler && o.tiler_frames && o.asyncvmem && o.verbose && o.cylinder);
    EXPECT_TRUE(o.jpeg_optimize && o.jpeg_progressive);
    // One -outsize serves both kinds of output: 300x200 gives a cube edge of 300 from its width
    // and a view of 300 by 200.
    EXPECT_EQ(o.cube_size, 300);
    EXPECT_EQ(o.view_width, 300);
    EXPECT_EQ(o.view_height, 200);
    EXPECT_EQ(o.tempdir, "/t");

    o = {};
    // A view needs four numbers after its two names. The second, -20.5, begins with a dash and
    // must still be read as an angle, not as an option.
    ASSERT_EQ(parse({"view", "in.jpg", "v.jpg", "10", "-20.5", "0", "75", "-q"}, o, message), ParseOutcome::run);
    EXPECT_EQ(o.mode, cube_mode_view);
    EXPECT_EQ(o.rx, 10);
    EXPECT_EQ(o.ry, -20.5);
    EXPECT_EQ(o.fov, 75);
    // Without a mode word the plain arguments are the input and the output.
    o = {};
    ASSERT_EQ(parse({"-q", "in.jpg", "out"}, o, message), ParseOutcome::run);
    EXPECT_EQ(o.mode, cube_mode_six);
    EXPECT_EQ(o.input, "in.jpg");
    EXPECT_EQ(o.output, "out");

    // Each refusal must give its exact text, line end included. A field of view of 180 fails
    // although it is a number, because a flat picture cannot span a half circle.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } errors[] = {
        {{"view", "in.jpg", "v.jpg", "1", "2", "3"}, "arguments error\n"},
        {{"view", "in.jpg", "v.jpg", "1", "2", "3", "wide"}, "arguments error\n"},
        {{"view", "in.jpg", "v.jpg", "1", "2", "3", "180"}, "arguments error\n"},
        {{"cube", "in.jpg", "out", "-outsize=0x0"}, "invalid or bad argument: -outsize=0x0\n"},
        {{"cube", "in.jpg", "out", "-outsize=500x-1"}, "invalid or bad argument: -outsize=500x-1\n"},
        {{"cube", "in.jpg", "out", "-jpegquality=101"}, "invalid or bad argument: -jpegquality=101\n"},
        {{"cube", "in.jpg", "out", "-jpegsubsamp=440"}, "invalid or bad argument: -jpegsubsamp=440\n"},
        {{"cube", "in.jpg", "out", "-tiffcompress=lzma"}, "invalid or bad argument: -tiffcompress=lzma\n"},
        {{"cube", "in.jpg", "out", "-sharpen=2"}, "invalid or bad argument: -sharpen=2\n"},
        {{"cube", "in.jpg", "out", "third"}, "invalid or bad argument: third\n"},
        {{"cube", "in.jpg", "out", "-fsat"}, "invalid or bad argument: -fsat\n"},
        {{"cube", "in.jpg", "out", "-config=/nonexistent/c.config"},
         "ERROR: loading config - \"/nonexistent/c.config\" - failed!\n"},
    };
    for (const auto& e : errors) {
        o = {};
        // The first three cases expect the same text, so a message left from the case before would
        // hide one that was never written.
        message.clear();
        EXPECT_EQ(parse(e.args, o, message), ParseOutcome::failed) << e.args.back();
        EXPECT_EQ(message, e.message);
    }
}

TEST(CubeshiftOptions, ConfigSection)
{
    ConvertSettings s;
    EXPECT_FALSE(parse_convert_section("cubesize=100\n", s));
    // Unknown keys, unusable values, comment lines and carriage returns do not make the section
    // fail; only a missing section does, as above. The command line, by contrast, refuses an
    // out-of-range quality.
    ASSERT_TRUE(
        parse_convert_section("[other]\ncubesize=5\n[Convert SPHERE to CUBE] trailing\r\n"
                              "# cubesize=7\n"
                              "  cubesize = 1000  \r\n"
                              "outputformat=.jpg\n"
                              "cubeformat=vcube\n"
                              "tiffcompress=none\n"
                              "jpegsubsamp=422\n"
                              "jpegoptimize=nein\n"
                              "jpegprogressive=JA\n"
                              "fast=maybe\n"
                              "colour=red\n"
                              "jpegquality=300\n"
                              "[next]\nfast=yes\n",
                              s));
    // The value 1000 rules out the 5 from the other section and the 7 from the commented line.
    EXPECT_EQ(s.cubesize, 1000);
    EXPECT_EQ(s.outputformat, "jpg");
    EXPECT_EQ(s.cubeformat, "vcube");
    EXPECT_EQ(s.tiffcompress, 1);
    EXPECT_EQ(s.jpegsubsamp, 422);
    // The record's default is true, as the end of this test shows, so false proves that "nein" was
    // understood and not skipped.
    EXPECT_FALSE(s.jpegoptimize);
    EXPECT_TRUE(s.jpegprogressive);
    EXPECT_FALSE(s.fast);          // neither word: the default stays, and the next section is not read
    EXPECT_EQ(s.jpegquality, 92);  // out of range: the record's default

    // Loaded settings replace what the command line said before them, the record's defaults included.
    CubeshiftOptions o;
    // These three values differ from the record's defaults, so each check below fails if its field
    // is not overwritten.
    o.mode = cube_mode_view;
    o.jpeg_quality = 50;
    o.fast = true;
    apply_convert_settings(ConvertSettings{}, o);
    EXPECT_EQ(o.mode, cube_mode_six);
    EXPECT_EQ(o.jpeg_quality, 92);
    EXPECT_TRUE(o.jpeg_optimize);
    EXPECT_FALSE(o.fast);
    EXPECT_EQ(o.output_ext, "tif");
    EXPECT_EQ(o.cube_size, 0);  // cubesize -1 leaves the size alone
}
