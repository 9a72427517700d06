/*
 * Checks the two pieces of text that prepare a conversion to cube faces: the name of the temporary
 * cube and the argument list for the conversion tool. Both are computed from settings, the input
 * and the job, and compared as strings, so no tool is started and no image file is needed.
 */
#include "tilemill/conversion.h"
#include "tilemill/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Conversion, TemporaryCubeNames)
{
    PanoramaInput pano;
    pano.file = "/p/room.jpg";
    PanoramaJob job;
    job.full_base = "/p/room";
    job.base = "room";
    job.uid = "000123";
    // A placeholder may stand in square brackets, percent signs or the bytes 2 and 3. One literal
    // is split after \x02 because B and A are hexadecimal digits and would otherwise be read as
    // part of the escape; before UID no split is needed.
    const struct {
        const char* tempcubename;
        const char* expected;
    } cases[] = {
        {"", "/p/room_tempcube000123"},
        {"[FULLBASENAME]_x_[UID]", "/p/room_x_000123"},
        {"/t/\x02"
         "BASENAME\x03-%UID%",
         "/t/room-000123"},
        {"/t/[BASENAME]/\x02UID\x03", "/t/room/000123"},
    };
    for (const auto& c : cases) {
        TilingSettings s;
        s.tempcubename = c.tempcubename;
        EXPECT_EQ(temp_cube_name(s, pano, job), c.expected) << c.tempcubename;
    }
}

TEST(Conversion, ArgumentsOfTheConversionTool)
{
    using Args = std::vector<std::string>;
    const struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing; each changes a
        // fresh pair of objects.
        void (*set)(TilingSettings&, PanoramaInput&);
        // The order matters, since whole vectors are compared. JPEG options are expected just
        // where multires is off.
        Args tail;  // after "cube6 <input> <output>"
    } cases[] = {
        {"multires sphere", [](TilingSettings& s, PanoramaInput&) { s.multires = true; }, {"-makemultirescall"}},
        {"cylinder, frames, quiet, tempdir",
         [](TilingSettings& s, PanoramaInput& p) {
             s.multires = true;
             s.frames = true;
             s.quiet = true;
             s.tempdir = "/tmp/x";
             p.type = pano_cylinder;
         },
         {"-cylinder", "-makemultirescallframes", "-q", "-tempdir=/tmp/x"}},
        {"single tiles take the JPEG settings",
         [](TilingSettings& s, PanoramaInput&) {
             s.multires = false;
             s.jpegquality = 90;
             s.jpegsubsamp = 444;
             s.jpegoptimize = true;
             s.jpegprogressive = true;
         },
         {"-jpegquality=90", "-jpegsubsamp=444", "-jpegoptimize", "-jpegprogressive", "-makemultirescall"}},
        {"subsampling 0 is left out",
         [](TilingSettings& s, PanoramaInput&) {
             s.multires = false;
             s.jpegquality = 80;
             s.jpegsubsamp = 0;
             s.jpegoptimize = false;
             s.jpegprogressive = false;
         },
         {"-jpegquality=80", "-makemultirescall"}},
        {"a cube size below width / pi",
         [](TilingSettings& s, PanoramaInput&) {
             s.multires = true;
             s.maxcubesize = 1000;
         },
         {"-makemultirescall", "-outsize=1000x1000"}},
        {"a cube size above width / pi is left out",
         [](TilingSettings& s, PanoramaInput&) {
             s.multires = true;
             s.maxcubesize = 1274;  // 4000 / pi rounds to 1273
         },
         {"-makemultirescall"}},
    };
    for (const Case& c : cases) {
        TilingSettings s;
        PanoramaInput pano;
        pano.type = pano_sphere;
        pano.file = "in.jpg";
        // Sets the limit for the cube size rows: 4000 / pi is about 1273.2, so 1000 is passed on
        // as -outsize while 1274 exceeds it and is left out.
        pano.width = 4000;
        c.set(s, pano);
        Args expected = {"tilemill", "cube6", "in.jpg", "out.tif"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(conversion_arguments("tilemill", s, pano, "out.tif"), expected) << c.name;
    }
}
