// cubeshift and cubeunwrap as processes: exact console text, exit codes and the files they make.
#include "engine/buildinfo.h"
#include "engine/imagefile/imagefile.h"
#include "engine/tests/fixtures.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>

namespace {

// Runs the two command-line programs as child processes and holds them to byte-exact console text,
// exit codes and output pictures. Inputs are drawn from small pixel functions through the image
// library, and results are read back through the same library, so an expected sample can be worked
// out by hand from its coordinates. Tests that touch files work in a temporary directory of their
// own, passed as the child's working directory, which is why most arguments are bare file names.
// Within a test the runs share that directory, and later runs often use files made earlier, so
// their order matters.
std::string cubeshift()
{
    return app_dir() + "/Command/cubeshift";
}

std::string cubeunwrap()
{
    return app_dir() + "/Command/cubeunwrap";
}

// The version is spelled out here while the build date comes from the build, so a version change
// in the program has to be made here too. Quiet runs, tiler runs and rejected arguments are
// expected to print without it.
const std::string banner = std::string("\ncubeshift 1.16.6 (build ") + TOOLS_BUILD_DATE + ")\n";

using Pixel = std::function<void(int x, int y, uint16_t rgb[3])>;

// An RGB picture (8-bit values 0..255, 16-bit 0..65535) of the given pixel function.
bool write_picture(const std::string& path, int w, int h, bool wide, const Pixel& pixel)
{
    ImageFile* f = create_image_file(path, kind_by_extension, w, h, wide ? color_rgb16 : color_rgb8);
    if (!f) return false;
    // One row is reused for the whole picture: three samples per pixel, at two bytes each when
    // wide and one otherwise.
    std::vector<uint8_t> row(size_t(w) * (wide ? 6 : 3));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint16_t rgb[3];
            pixel(x, y, rgb);
            for (int c = 0; c < 3; ++c) {
                // The wide branch indexes 16-bit samples, not bytes: sample 1 of pixel 2 has index
                // 7 and fills bytes 14 and 15, in host order. The narrow branch keeps just the low
                // eight bits, so a pixel function for an 8-bit picture has to stay within 0..255
                // or its values wrap.
                if (wide)
                    reinterpret_cast<uint16_t*>(row.data())[x * 3 + c] = rgb[c];
                else
                    row[size_t(x) * 3 + c] = uint8_t(rgb[c]);
            }
        }
        if (!write_image_line(f, row.data())) return false;
    }
    // The result of closing is part of the answer, so a picture that fails while being finished
    // counts as not written.
    return close_image_file(f);
}

// The colour is captured by value because the returned function outlives these parameters.
Pixel solid(uint16_t r, uint16_t g, uint16_t b)
{
    return [=](int, int, uint16_t rgb[3]) { rgb[0] = r, rgb[1] = g, rgb[2] = b; };
}

// Slow ramps, which JPEG and resampling change little. Red steps every 3 columns, green every 2
// rows and blue along the diagonal; the division binds before the mask. In the usual 512x256
// picture the highest values are 170, 127 and 153, so the masks never wrap there and there is no
// sharp edge.
const Pixel smooth = [](int x, int y, uint16_t rgb[3]) {
    rgb[0] = uint16_t((x / 3) & 255), rgb[1] = uint16_t((y / 2) & 255), rgb[2] = uint16_t((x + y) / 5 & 255);
};

// The size and format come from the base and the samples sit in the rows, undecoded. The accessor
// checks no bounds, and the rows stay empty when no picture could be read, so compare the width
// before sampling.
struct Picture : ImageInfo {
    std::vector<std::vector<uint8_t>> rows;
    // Sample c of pixel (x, y), whatever its width.
    int at(int x, int y, int c) const
    {
        const uint8_t* r = rows[size_t(y)].data();
        // Both branches step three samples per pixel, so this suits RGB without alpha only. Any
        // format other than 16-bit RGB is read as bytes.
        return format == color_rgb16 ? reinterpret_cast<const uint16_t*>(r)[x * 3 + c] : r[x * 3 + c];
    }
};

Picture read_picture(const std::string& path)
{
    Picture p;
    // Assigning through the base fills the inherited size and format and leaves the rows alone.
    static_cast<ImageInfo&>(p) = image_info(path);
    // Without a positive width nothing is decoded, and the caller gets a picture without rows that
    // fails its size check.
    if (p.width > 0) p.rows = read_all_rows(path);
    return p;
}

}  // namespace

// Too few arguments and a request for help print the same text, so the exit code is what tells
// them apart: 1 for the first, 0 for the second.
TEST(CubeshiftCli, HelpAndDiagnostics)
{
    const std::string help =
        "    - transforms spherical/cylindrical pano images to cubical pano images\n"
        "    - extracts rectangular views from spherical pano images\n\n"
        "syntax: cubeshift mode inputfile outputfile [rx ry rz fov] [options]\n\nparameters:\n"
        "  mode      ... cube, hcube, vcube, view\n"
        "                cube = transform to cubical panorama images (6 images)\n"
        "                hcube / vcube  = transform to horizontal / vertical imagestrip\n"
        "                cube32 / cube23  = transform to a 3x2 / 2x3 imagestrip\n"
        "                view  = extracts a rectangular view from a spherical image\n\n"
        "  inputfile  ... spherical input image (360x180)\n"
        "  outputfile ... cubical output name (cube suffixes will be added in cube mode)\n\n"
        "  rx,ry,rz   ... rotate angles in degrees (view mode only)\n"
        "  fov        ... field of view in degrees (view mode only)\n\noptions:\n"
        " -config=#   ... read the settings from an external config file\n"
        " -cylinder   ... input image is a cylindrical pano image\n"
        " -outsize=#  ... output image size (for view mode - WIDTHxHEIGHT)\n"
        " -fast       ... faster calculation (but lower quality)\n\n"
        " -jpegquality=#   ... set jpeg quality (0-100, default=85)\n"
        " -jpegsubsamp=#   ... set jpeg color subsampling (444,422,420,411, default=444)\n"
        " -jpegoptimize    ... optimize jpeg compression (recommended)\n"
        " -jpegprogressive ... use progressive jpeg compression\n"
        " -tiffcompress=#  ... set tiff compression (none,lzw,zip,jpeg, default=lzw)\n"
        " -tempdir=#       ... set directory for temporary data\n"
        " -q / -quiet      ... suppress output messages\n\n"
        "supported input and output formats:\n"
        "  jpg/jpeg, tif/tiff/btf/tf8/bigtiff, psd/psb, trw (8 or 16bit, RGB or RGBA)\n\n";
    // The first entry spells out its type because the element type of a braced list cannot be
    // deduced from nested braces alone. It stands for a run with no arguments at all; the second
    // has an input but no mode or output.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"pano.jpg"}}) {
        ProcessResult r = run_process(cubeshift(), args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, banner + help);
    }
    // Asked for, the help is an answer, not a failure.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, {"-help"}, {"--help"}, {"cube", "pano.jpg", "out", "-HELP"}}) {
        // The last entry puts the switch after a complete command and in capitals: help is found
        // at any of these positions, whatever its case, and wins over the conversion.
        ProcessResult r = run_process(cubeshift(), args);
        EXPECT_EQ(r.exit_code, 0) << args.back();
        EXPECT_EQ(r.out, banner + help) << args.back();
    }
    ProcessResult r = run_process(cubeshift(), {"-meminfo"});
    EXPECT_EQ(r.exit_code, 0);
    // The pattern has to match the whole output, so this also proves that no banner comes before
    // the two figures, which differ between machines.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("totalmem:  [0-9]+ MB\navailmem:  [0-9]+ MB\n\n"))) << r.out;
}

TEST(CubeshiftCli, RefusedArgumentsAndInputs)
{
    TempDir dir;
    ASSERT_TRUE(write_picture(dir / "narrow.jpg", 300, 299, false, smooth));
    ASSERT_TRUE(write_pattern(dir / "gray.jpg", 400, 200, color_gray8));
    // Three planes of 40x20 bytes, 2400 in all.
    std::vector<uint8_t> planes(size_t(3) * 40 * 20, 7);
    write_file(dir / "layers.psd", psd_document(1, 3, 8, 3, 40, 20, planes, 0, 1));
    // The file is readable but has none of the converter's sections, and that alone makes loading
    // the configuration fail.
    write_file(dir / "c.config", "[other]\njpegquality=50\n");
    const std::string loading = banner + "loading inputimage ...\n";
    // The first five cases name a pano.jpg that does not exist in this directory, yet the argument
    // is what gets reported: arguments are judged before the input is opened, and before the
    // banner is printed. The path that goes through layers.psd uses a file as a folder, which is a
    // different failure from a missing file and gets the plain message.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"view", "pano.jpg", "v.jpg", "0", "0", "0"}, "arguments error\n"},
        {{"cube", "pano.jpg", "out", "-outsize=0x0"}, "invalid or bad argument: -outsize=0x0\n"},
        {{"cube", "pano.jpg", "out", "-jpegquality=120"}, "invalid or bad argument: -jpegquality=120\n"},
        {{"cube", "pano.jpg", "out", "extra"}, "invalid or bad argument: extra\n"},
        {{"cube", "pano.jpg", "out", "-config=c.config"}, "ERROR: loading config - \"c.config\" - failed!\n"},
        {{"cube", "missing.jpg", "out"}, loading + "loading error - file not found!\n"},
        {{"cube", "missing.jpg", "out", "-makemultirescall"}, "   loading error - file not found!\n"},
        {{"cube", "missing.jpg", "out", "-q"}, "loading error - file not found!\n"},  // errors show even when quiet
        {{"cube", "layers.psd/x.jpg", "out"}, loading + "loading error!\n"},
        {{"cube", "layers.psd", "out"}, loading + "loading error - only flatten psd/psb files are supported!\n"},
        {{"cube", "gray.jpg", "out", "-makemultirescall"},
         "loading error - only 8 or 16 bit RGB or RGBA format supported!\n\n"},
    };
    for (const auto& c : cases) {
        ProcessResult r = run_process(cubeshift(), c.args, "", dir.path());
        EXPECT_EQ(r.exit_code, 1) << c.args[1] << " " << c.args.back();
        // The percentage lines that end in a carriage return are taken out first, so the table
        // holds only the lasting text.
        EXPECT_EQ(without_progress(r.out), c.out) << c.args[1] << " " << c.args.back();
    }
    ProcessResult r = run_process(cubeshift(), {"cube", "narrow.jpg", "out"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(without_progress(r.out), loading + "loading error - not a spherical or cylindrical image!\n\n");
    // The up face is the first one made, so its absence shows that the refusal came before any
    // output.
    EXPECT_FALSE(file_exists(dir / "out_u.jpg"));
}

// Damaged data is converted as far as it goes, with a warning that names the file and the damage.
TEST(CubeshiftCli, DamagedInputIsConvertedWithAWarning)
{
    TempDir dir;
    ASSERT_TRUE(write_picture(dir / "pano.jpg", 512, 256, false, smooth));
    const std::string full = read_file(dir / "pano.jpg");
    // A third of the file still holds the headers, so the size is known and only picture data is
    // missing.
    write_file(dir / "cut.jpg", full.substr(0, full.size() / 3));
    // Nothing is removed here: a JPEG restart marker is pushed into the middle of the data, so the
    // file is longer than the original and damaged inside rather than at its end.
    write_file(dir / "stray.jpg", full.substr(0, full.size() / 2) + "\xFF\xD3" + full.substr(full.size() / 2));
    // With no size given, the face edge is the panorama's width divided by pi: 512 / 3.14159 =
    // 162.97, rounded to 163.
    const std::string faces =
        "making cube files... 6x163x163\n"
        "making up...     c_u.jpg\nmaking left...   c_l.jpg\n"
        "making front...  c_f.jpg\nmaking right...  c_r.jpg\n"
        "making back...   c_b.jpg\nmaking down...   c_d.jpg\ndone.\n";
    const std::pair<const char*, const char*> cases[] = {{"cut.jpg", "data cut short"}, {"stray.jpg", "corrupt data"}};
    for (const auto& [name, damage] : cases) {
        ProcessResult r = run_process(cubeshift(), {"cube", name, "c"}, "", dir.path());
        EXPECT_EQ(r.exit_code, 0) << name;
        EXPECT_EQ(without_progress(r.out), banner + "loading inputimage ...\n\nWARNING: damaged image \"" + name +
                                               "\" - " + damage + "\ndone. (input imagesize 512x256)\n" + faces);
        // The down face comes last, so reading it at full size shows that the conversion went on
        // to the end.
        EXPECT_EQ(read_picture(dir / "c_d.jpg").width, 163);
    }
    // For the tiler, below its loading line; and even when quiet, like an error.
    ProcessResult r = run_process(cubeshift(), {"cube6", "cut.jpg", "t.trw", "-makemultirescall"}, "", dir.path());
    // The raw output is searched because the position of the warning among the progress lines is
    // the point. The loading line ends in a carriage return, and the newline that opens the
    // warning keeps it from being overwritten.
    EXPECT_NE(r.out.find("   1/7 loading... 100%        \r\nWARNING: damaged image \"cut.jpg\" - data cut short\n"
                         "   2/7 making up image... 0%        \r"),
              std::string::npos)
        << r.out;
    r = run_process(cubeshift(), {"cube", "cut.jpg", "c", "-q"}, "", dir.path());
    EXPECT_EQ(r.out, "\nWARNING: damaged image \"cut.jpg\" - data cut short\n");
}

TEST(CubeshiftCli, ConsoleTextOfARun)
{
    TempDir dir;
    ASSERT_TRUE(write_picture(dir / "pano.jpg", 512, 256, false, smooth));
    // The two folders do not exist in the fresh directory, so the program has to create them.
    ProcessResult r = run_process(cubeshift(), {"cube", "pano.jpg", "sub/dir/c"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(without_progress(r.out), banner +
                                           "loading inputimage ...\ndone. (input imagesize 512x256)\n"
                                           "making cube files... 6x163x163\n"
                                           "making up...     c_u.jpg\nmaking left...   c_l.jpg\n"
                                           "making front...  c_f.jpg\nmaking right...  c_r.jpg\n"
                                           "making back...   c_b.jpg\nmaking down...   c_d.jpg\ndone.\n");
    // Each face counts its rows from 0% to 100%, each percentage once.
    EXPECT_NE(r.out.find("making up...     c_u.jpg\n0%   \r1%   \r"), std::string::npos);
    // The 100% ends in a carriage return without a newline, so the next face's line starts right
    // behind it and overwrites it on a console.
    EXPECT_NE(r.out.find("99%   \r100%   \rmaking left..."), std::string::npos);
    for (char side : std::string("lfrbud")) {
        Picture face = read_picture(dir / (std::string("sub/dir/c_") + side + ".jpg"));
        EXPECT_EQ(face.width, 163);
        EXPECT_EQ(face.height, 163);
    }

    // For the tiler: stages of seven steps, no banner; with frames not even loading and the end.
    r = run_process(cubeshift(), {"cube6", "pano.jpg", "t.trw", "-makemultirescall"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0);
    // A reverse search limited to position 0 is a starts-with test, so nothing, not even a banner,
    // may come before the loading line. Loading and the six faces make the seven steps.
    EXPECT_EQ(r.out.rfind("   1/7 loading... 100%        \r   2/7 making up image... 0%        \r", 0), 0u);
    EXPECT_NE(r.out.find("\r   2/7 making up image... 0%        \r"), std::string::npos);
    EXPECT_NE(r.out.find("   7/7 making down image... 100%        \r   done.                                   \n"),
              std::string::npos);
    EXPECT_EQ(without_progress(r.out), "   done.                                   \n");
    r = run_process(cubeshift(), {"cube6", "pano.jpg", "t.trw", "-makemultirescallframes"}, "", dir.path());
    const std::string last = "   7/7 making down image... 100%        \r";
    EXPECT_EQ(r.out.rfind("   2/7 making up image... 0%        \r", 0), 0u);
    // The frames variant ends with the last face's progress line; the closing line of the plain
    // tiler run must not follow it.
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
    // Quiet says nothing; verbose gives the time.
    r = run_process(cubeshift(), {"vcube", "pano.jpg", "s", "-q"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    // The angle -45 begins with a dash like an option but has to be taken as a number. No size is
    // given, so the 170x128 below is the program's own choice for this input and a 60 degree field
    // of view.
    r = run_process(cubeshift(), {"view", "pano.jpg", "v", "0", "-45", "0", "60", "-verbose"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 0);
    // The elapsed time varies, so only its shape is matched: digits, a point and two decimals.
    EXPECT_TRUE(std::regex_search(without_progress(r.out),
                                  std::regex("done. \\(input imagesize 512x256\\)\nmaking view... 170x128\n"
                                             "done. \\([0-9]+\\.[0-9][0-9] sec\\)    \n$")))
        << r.out;
    EXPECT_EQ(read_picture(dir / "v.jpg").width, 170);
}

TEST(CubeshiftCli, DefaultCubeSizeAndTheFrontCentre)
{
    TempDir dir;
    // 4000 x 2000: faces of round(4000 / pi) = 1273; the front face's centre is the panorama's centre.
    ASSERT_TRUE(write_picture(dir / "big.trw", 4000, 2000, false, [](int x, int y, uint16_t rgb[3]) {
        // Red tells the column and green the row, each running from 0 to 255. At the middle, 2000
        // * 255 / 3999 and 1000 * 255 / 1999 both give 127, the values expected at pixel 636,
        // which has 636 pixels on either side in a face of 1273.
        rgb[0] = uint16_t(x * 255 / 3999), rgb[1] = uint16_t(y * 255 / 1999), rgb[2] = 9;
    }));
    ProcessResult r = run_process(cubeshift(), {"cube", "big.trw", "f.trw"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("making cube files... 6x1273x1273\n"), std::string::npos);
    Picture front = read_picture(dir / "f_f.trw");
    ASSERT_EQ(front.width, 1273);
    ASSERT_EQ(front.height, 1273);
    EXPECT_NEAR(front.at(636, 636, 0), 127, 1);
    EXPECT_NEAR(front.at(636, 636, 1), 127, 1);
}

TEST(CubeshiftCli, CylinderIsCentredWithBlackAround)
{
    TempDir dir;
    // A full turn 4000 wide has a radius of 4000 / (2 * pi), about 637, so 500 rows above the
    // horizon reach about 38 degrees. The front face reaches 45 degrees at the middle of its top
    // edge, which is why black is expected there, and at the centre of the up face too.
    ASSERT_TRUE(write_picture(dir / "cyl.trw", 4000, 1000, false, solid(200, 120, 40)));
    ProcessResult r =
        run_process(cubeshift(), {"cube", "cyl.trw", "c.trw", "-cylinder", "-outsize=200"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    Picture front = read_picture(dir / "c_f.trw"), up = read_picture(dir / "c_u.trw");
    ASSERT_EQ(front.width, 200);
    const int colour[3] = {200, 120, 40};
    for (int c = 0; c < 3; ++c) {
        // The input is one flat colour, so blending inside it cannot change the value and an exact
        // comparison holds.
        EXPECT_EQ(front.at(100, 100, c), colour[c]);  // 500 rows below the top of the sphere
        EXPECT_EQ(front.at(100, 0, c), 0);            // above the cylinder
        EXPECT_EQ(front.at(100, 199, c), 0);
        EXPECT_EQ(up.at(100, 100, c), 0);
    }
}

TEST(CubeshiftCli, SixteenBitInput)
{
    TempDir dir;
    // The factors keep the ramps inside 16 bits: at most 399 * 160 + 7 = 63847 and 199 * 300 + 3 =
    // 59703. Blue is constant, so resampling leaves it exact and both of its bytes can be checked.
    ASSERT_TRUE(write_picture(dir / "deep.tif", 400, 200, true, [](int x, int y, uint16_t rgb[3]) {
        rgb[0] = uint16_t(x * 160 + 7), rgb[1] = uint16_t(y * 300 + 3), rgb[2] = 0x1234;
    }));
    ASSERT_EQ(run_process(cubeshift(), {"cube", "deep.tif", "t.tif", "-q"}, "", dir.path()).exit_code, 0);
    ASSERT_EQ(run_process(cubeshift(), {"cube", "deep.tif", "j.jpg", "-q"}, "", dir.path()).exit_code, 0);
    Picture tif = read_picture(dir / "t_f.tif"), jpg = read_picture(dir / "j_f.jpg");
    EXPECT_EQ(tif.format, color_rgb16);
    EXPECT_EQ(jpg.format, color_rgb8);
    // 400 / pi is 127.3, so the faces are 127 wide and pixel 63 is the exact centre.
    ASSERT_EQ(tif.width, 127);
    // The TIFF keeps the low byte that the JPEG cannot hold; the JPEG has the high byte (and its loss).
    EXPECT_EQ(tif.at(63, 63, 2), 0x1234);
    EXPECT_NEAR(jpg.at(63, 63, 2), 0x12, 2);
}

TEST(CubeshiftCli, FastSkipsOversampling)
{
    TempDir dir;
    // A one-pixel checkerboard: faces far smaller than the panorama's detail average it to grey when
    // oversampled, and alias when sampled directly.
    ASSERT_TRUE(write_picture(dir / "check.trw", 1024, 512, false, [](int x, int y, uint16_t rgb[3]) {
        rgb[0] = rgb[1] = rgb[2] = uint16_t((x + y) % 2 ? 255 : 0);
    }));
    // Standard deviation of the red samples; the three channels are equal, so one is enough. An
    // even mix of 0 and 255 would give 127.5 and a flat grey 0. A picture without pixels divides
    // zero by zero, and the resulting NaN fails both comparisons below.
    auto spread = [&](const char* name) {
        Picture p = read_picture(dir / name);
        double sum = 0, sq = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) sum += p.at(x, y, 0), sq += p.at(x, y, 0) * p.at(x, y, 0);
        double n = double(p.width) * p.height, mean = sum / n;
        return std::sqrt(sq / n - mean * mean);
    };
    // A face covers a quarter turn, 256 panorama columns, in 40 pixels, so about six columns fall
    // on each pixel. That is enough for averaging and direct sampling to differ clearly.
    ASSERT_EQ(run_process(cubeshift(), {"cube", "check.trw", "s.trw", "-outsize=40", "-q"}, "", dir.path()).exit_code,
              0);
    ASSERT_EQ(run_process(cubeshift(), {"cube", "check.trw", "f.trw", "-outsize=40", "-fast", "-q"}, "", dir.path())
                  .exit_code,
              0);
    // The limits 15 and 30 lie well between the two measured values, leaving room for small
    // changes in the filter without letting one mode pass for the other.
    EXPECT_LT(spread("s_f.trw"), 15);  // 9.6 when written
    EXPECT_GT(spread("f_f.trw"), 30);  // 40.6
}

TEST(CubeshiftCli, ConfigurationSection)
{
    TempDir dir;
    ASSERT_TRUE(write_picture(dir / "pano.jpg", 512, 256, false, smooth));
    // No jpegquality in the section: the record's 92 (with its optimized coding), not the option's 85.
    write_file(dir / "c.config", "[Convert SPHERE to CUBE]\noutputformat=jpg\ncubesize=100\n");
    ASSERT_EQ(run_process(cubeshift(), {"cube", "pano.jpg", "a", "-config=c.config", "-q"}, "", dir.path()).exit_code,
              0);
    // The same conversion with the expected settings written out as options. Identical files then
    // prove which settings the configuration run used.
    ASSERT_EQ(run_process(cubeshift(),
                          {"cube", "pano.jpg", "b.jpg", "-outsize=100", "-jpegquality=92", "-jpegoptimize", "-q"}, "",
                          dir.path())
                  .exit_code,
              0);
    std::string a = read_file(dir / "a_f.jpg");
    // Without this check two empty strings would compare equal below and the test would pass with
    // no face made.
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == read_file(dir / "b_f.jpg"));
    // Options after the file apply on top of it; the section's default output format is TIFF.
    write_file(dir / "t.config", "[Convert SPHERE to CUBE]\ncubeformat=hcube\n");
    // The section supplies the mode, so the input is the only name given and the output name is
    // derived from it. The strip is six faces of 20 side by side, hence 120x20.
    ProcessResult r = run_process(cubeshift(), {"-config=t.config", "pano.jpg", "-outsize=20"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("making horizontal cubestrip... 120x20\n"), std::string::npos);
    EXPECT_EQ(read_picture(dir / "pano_cubestrip.tif").width, 120);
}

TEST(CubeshiftCli, StripsAndViewsNeverReplaceTheInput)
{
    TempDir dir;
    ASSERT_TRUE(write_picture(dir / "pano.jpg", 512, 256, false, smooth));
    const std::string original = read_file(dir / "pano.jpg");
    // In the first four cases the requested name, once completed or normalized, is the input
    // itself, so a suffix is added; "./pano.jpg" has to be recognised as the same file. The last
    // name is free and stays as it is. Three cases write the same pano_cubestrip.jpg, but their
    // sizes differ (30x180, 90x60, 60x90), so a file left by an earlier case cannot pass for a new
    // one.
    const struct {
        std::vector<std::string> args;
        const char* made;
        int width, height;
    } cases[] = {
        {{"vcube", "pano.jpg", "pano", "-outsize=30"}, "pano_cubestrip.jpg", 30, 180},
        {{"cube3x2", "pano.jpg", "pano.jpg", "-outsize=30"}, "pano_cubestrip.jpg", 90, 60},
        {{"cube2x3", "pano.jpg", "./pano.jpg", "-outsize=30"}, "./pano_cubestrip.jpg", 60, 90},
        {{"view", "pano.jpg", "./pano.jpg", "0", "0", "0", "90", "-outsize=40x30"}, "./pano_view.jpg", 40, 30},
        {{"hcube", "pano.jpg", "strip", "-outsize=30"}, "strip.jpg", 180, 30},
    };
    for (const auto& c : cases) {
        ProcessResult r = run_process(cubeshift(), c.args, "", dir.path());
        EXPECT_EQ(r.exit_code, 0) << c.args[0] << r.out;
        Picture p = read_picture(dir / c.made);
        EXPECT_EQ(p.width, c.width) << c.args[0];
        EXPECT_EQ(p.height, c.height) << c.args[0];
        // The input is compared byte for byte after each run, since a rewritten picture could keep
        // its size.
        EXPECT_TRUE(read_file(dir / "pano.jpg") == original) << c.args[0];
    }
    // A face that would land on the input is refused, as is an output that cannot be created.
    ASSERT_TRUE(write_picture(dir / "x_f.jpg", 512, 256, false, smooth));
    // The output name x gives the front face the name x_f.jpg, which is the input. That face fails
    // and turns the exit code into 1, but the run carries on with the right face.
    ProcessResult r = run_process(cubeshift(), {"cube", "x_f.jpg", "x", "-outsize=20"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("making front...  x_f.jpg\nerror creating file \"x_f.jpg\"!\n\nmaking right..."),
              std::string::npos)
        << r.out;
    // Still the panorama's 512 columns, not a face of 20.
    EXPECT_EQ(read_picture(dir / "x_f.jpg").width, 512);
    // A plain file stands where the output folder would have to be, so no face can be created.
    write_file(dir / "file", "not a folder");
    r = run_process(cubeshift(), {"cube", "pano.jpg", "file/c", "-outsize=20", "-q"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    // Forty characters cover the whole first message and the start of the next one, which shows
    // that each failure is reported and that the run does not stop at the first.
    EXPECT_EQ(r.out.substr(0, 40), "error creating file \"file/c_u.jpg\"!\n\nerr");
}

TEST(CubeunwrapCli, SixFacesToOnePanorama)
{
    TempDir dir;
    ASSERT_TRUE(write_picture(dir / "pano.jpg", 512, 256, false, smooth));
    ASSERT_EQ(run_process(cubeshift(), {"cube", "pano.jpg", "c", "-q"}, "", dir.path()).exit_code, 0);
    const char* names[6][2] = {{"c_l.jpg", "left.jpg"}, {"c_f.jpg", "front.jpg"}, {"c_r.jpg", "right.jpg"},
                               {"c_b.jpg", "back.jpg"}, {"c_u.jpg", "up.jpg"},    {"c_d.jpg", "down.jpg"}};
    // Byte copies under the second spelling: both sets hold the same pictures, so any difference
    // between the two panoramas can come only from how names or order are handled.
    for (auto& n : names) write_file(dir / n[1], read_file(dir / n[0]));
    // Any order; sides from the names, either spelling.
    ProcessResult r = run_process(
        cubeunwrap(),
        {"up.jpg", "back.jpg", "front.jpg", "down.jpg", "left.jpg", "right.jpg", "-o=" + dir / "sphere.jpg"}, "",
        dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    r = run_process(cubeunwrap(), {"c_d.jpg", "c_u.jpg", "c_b.jpg", "c_r.jpg", "c_f.jpg", "c_l.jpg", "-o=s2.jpg"}, "",
                    dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The message repeats the output name as it was given. The size follows from the face edge: 4
    // * 163 = 652 wide and 2 * 163 = 326 high.
    EXPECT_EQ(r.out, "cubeunwrap: wrote s2.jpg (652x326)\n");
    Picture a = read_picture(dir / "sphere.jpg"), b = read_picture(dir / "s2.jpg"), in = read_picture(dir / "pano.jpg");
    EXPECT_EQ(a.width, 652);
    EXPECT_EQ(a.height, 326);
    EXPECT_TRUE(a.rows == b.rows);
    // The centre of the panorama comes back where it was.
    EXPECT_NEAR(a.at(326, 163, 0), in.at(256, 128, 0), 6);
    // The picture has been resampled twice and saved as JPEG twice since the original, so a small
    // difference is allowed.
    EXPECT_NEAR(a.at(326, 163, 1), in.at(256, 128, 1), 6);

    write_picture(dir / "small_u.jpg", 40, 40, false, smooth);
    write_file(dir / "broken_u.jpg", "not an image");
    // Some cases have more than one thing wrong, and the table fixes which is reported. With
    // pano.jpg or a second up face in the list the down face is missing as well, yet the unclear
    // or repeated name is what the message tells. The size complaint measures against c_l.jpg, the
    // first face listed.
    const struct {
        std::vector<std::string> args;
        const char* out;
    } errors[] = {
        {{"-o=x.jpg"}, "cubeunwrap: usage: cubeunwrap <six cube faces> -o=<output file>\n"},
        {{"c_l.jpg", "c_f.jpg", "c_r.jpg", "c_b.jpg", "c_u.jpg", "-o=x.jpg"},
         "cubeunwrap: no face for the down side\nusage: cubeunwrap <six cube faces> -o=<output file>\n"},
        {{"c_d.jpg", "c_f.jpg", "c_r.jpg", "c_b.jpg", "-o=x.jpg"},
         "cubeunwrap: no faces for the left, up sides\nusage: cubeunwrap <six cube faces> -o=<output file>\n"},
        {{"c_l.jpg", "c_f.jpg", "c_r.jpg", "c_b.jpg", "c_u.jpg", "c_d.jpg"},
         "cubeunwrap: no output file given\nusage: cubeunwrap <six cube faces> -o=<output file>\n"},
        {{"c_l.jpg", "c_f.jpg", "c_r.jpg", "c_b.jpg", "gone_u.jpg", "c_d.jpg", "-o=x.jpg"},
         "cubeunwrap: cannot read the face gone_u.jpg - file not found\n"},
        {{"c_l.jpg", "c_f.jpg", "c_r.jpg", "c_b.jpg", "c_u.jpg", "pano.jpg", "-o=x.jpg"},
         "cubeunwrap: cannot tell the cube side of pano.jpg\n"},
        {{"c_l.jpg", "c_f.jpg", "c_r.jpg", "c_b.jpg", "c_u.jpg", "up.jpg", "-o=x.jpg"},
         "cubeunwrap: two faces for the up side: c_u.jpg and up.jpg\n"},
        {{"c_l.jpg", "c_f.jpg", "c_r.jpg", "c_b.jpg", "broken_u.jpg", "c_d.jpg", "-o=x.jpg"},
         "cubeunwrap: cannot read the face broken_u.jpg\n"},
        {{"c_l.jpg", "c_f.jpg", "c_r.jpg", "c_b.jpg", "small_u.jpg", "c_d.jpg", "-o=x.jpg"},
         "cubeunwrap: the faces must be squares of one size: small_u.jpg is 40x40, c_l.jpg is 163x163\n"},
        {{"c_l.jpg", "c_f.jpg", "c_r.jpg", "c_b.jpg", "c_u.jpg", "c_d.jpg", "-o=no/such/folder/x.jpg"},
         "cubeunwrap: cannot create no/such/folder/x.jpg\n"},
    };
    for (const auto& e : errors) {
        r = run_process(cubeunwrap(), e.args, "", dir.path());
        EXPECT_EQ(r.exit_code, 1) << e.out;
        EXPECT_EQ(r.out, e.out);
    }
    // Nearly all the failing runs named x.jpg as their output, so this shows that none of them
    // left a file behind, not even those that failed while reading the faces.
    EXPECT_FALSE(file_exists(dir / "x.jpg"));
}
