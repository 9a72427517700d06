/*
 * Checks how input files become panorama records: ordering file names, reading cube sides from
 * them, taking GPS data and descriptions from EXIF, and classifying or grouping images. The early
 * tests call single helpers with literal data. The recognition tests that need real files write
 * them into a temporary directory and go through recognize, which returns the result, the records
 * and the printed output of recognize_inputs together. The last two tests feed classify_image and
 * add_cube_face made-up records, so they need no files. Cube faces are indexed left, front, right,
 * back, up, down throughout.
 */
#include "tilemill/inputs.h"
#include "testsupport/testsupport.h"
#include "tilemill/exif.h"
#include "tilemill/tests/testimages.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace std::string_literals;

// Digit runs compare by value, so 2 comes before 10 although '1' sorts before '2'. When the values
// are equal, the run with more leading zeros comes first (img007 before img7), and a name that is
// a prefix of another precedes it.
TEST(CompareNames, NaturalOrderOfNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"pano2.jpg", "pano10.jpg", -1}, {"10_a.jpg", "9_a.jpg", 1}, {"x/PANO2.JPG", "y/pano10.jpg", -1},
        {"a.jpg", "b.jpg", -1},          {"pano", "pano.jpg", -1},   {"img007.tif", "img7.tif", -1},
        {"1a2.jpg", "1b2.jpg", -1},      {"a_l.jpg", "a_l.jpg", 0},  {"pano_10_l.jpg", "pano_9_l.jpg", -1},
    };
    for (const Case& c : cases) {
        int r = compare_names(c.a, c.b);
        // Reduces the result to -1, 0 or 1, because only the sign of compare_names matters, not
        // its size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// The returned name is what later ties faces together, so it comes back in lower case (PANO_R
// gives pano) and loses only the last suffix (a_l_f gives a_l). A lone b means back, while the
// word bottom means down.
TEST(CubeSide, SuffixesAndWords)
{
    struct Case {
        const char* file;
        int side;
        const char* name;
    } cases[] = {
        {"pics/pano_l.jpg", 0, "pano"}, {"pano_f.jpg", 1, "pano"},       {"PANO_R.JPG", 2, "pano"},
        {"pano_b.tif", 3, "pano"},      {"pano_u.jpg", 4, "pano"},       {"pano_t.jpg", 4, "pano"},
        {"pano_d.jpg", 5, "pano"},      {"room_left.jpg", 0, "room"},    {"room-front.jpg", 1, "room"},
        {"room_top.jpg", 4, "room"},    {"room bottom.jpg", 5, "room "}, {"my_dog_f.jpg", 1, "my_dog"},
        {"cup.jpg", -1, "cup.jpg"},     {"pano.jpg", -1, "pano.jpg"},    {"a_l_f.jpg", 1, "a_l"},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(cube_side_of(c.file, &name), c.side) << c.file;
        // For files that are no cube side only the -1 is checked; the name column of those rows is
        // not compared.
        if (c.side >= 0) {
            EXPECT_EQ(name, c.name) << c.file;
        }
    }
}

namespace {

std::string jpeg_with_exif(bool south, bool west, const std::string& comment)
{
    // The s suffix keeps the zero byte inside the literal; a plain C string would end there. The
    // bytes add a start-of-scan marker and an end-of-image marker after the EXIF block.
    return jpeg_exif_header(south, west, comment) + "\xFF\xDA\0\x02\xFF\xD9"s;
}

}  // namespace

TEST(Exif, GpsAndDescription)
{
    using namespace std::string_literals;
    TempDir dir;
    // An EXIF user comment may start with an eight-byte character code, here ASCII and three
    // zeros. The reader has to drop it, while the bare "hello" below must come back whole.
    write_file(dir / "n.jpg", jpeg_with_exif(false, false, "ASCII\0\0\0Kolor stitching FOV: 360 x 150"s));
    write_file(dir / "s.jpg", jpeg_with_exif(true, true, "hello"));
    GpsInfo n = read_gps(dir / "n.jpg");
    ASSERT_TRUE(n.has_gps);
    // The block stores degrees, minutes and seconds: 48 + 30/60 + 36/3600 = 48.51. The heading is
    // the fraction 2705/10.
    EXPECT_NEAR(n.latitude, 48.51, 1e-9);
    EXPECT_NEAR(n.longitude, 11.25, 1e-9);
    EXPECT_NEAR(n.heading, 270.5, 1e-9);
    EXPECT_EQ(read_description(dir / "n.jpg"), "Kolor stitching FOV: 360 x 150");
    GpsInfo s = read_gps(dir / "s.jpg");
    // The stored numbers are the same as in n.jpg; only the S and W references turn the signs
    // negative.
    EXPECT_NEAR(s.latitude, -48.51, 1e-9);
    EXPECT_NEAR(s.longitude, -11.25, 1e-9);
    EXPECT_EQ(read_description(dir / "s.jpg"), "hello");

    // Truncated and foreign files give nothing, without reading past the data.
    std::string whole = jpeg_with_exif(false, false, "x");
    // The TIFF data starts at byte 12, so the cuts fall inside the first markers, right before the
    // TIFF header, inside its first directory, and inside the heading value. In the last case
    // latitude and longitude are still complete, yet no GPS data may be reported.
    for (size_t cut : {size_t(3), size_t(12), size_t(40), whole.size() - 30}) {
        write_file(dir / "cut.jpg", whole.substr(0, cut));
        EXPECT_FALSE(read_gps(dir / "cut.jpg").has_gps) << cut;
        EXPECT_EQ(read_description(dir / "cut.jpg"), "") << cut;
    }
    write_file(dir / "t.tif", "II*\0");
    EXPECT_FALSE(read_gps(dir / "t.tif").has_gps);
    EXPECT_FALSE(read_gps(dir / "missing.jpg").has_gps);
}

namespace {

struct Recognized {
    bool ok;
    std::vector<PanoramaInput> panos;
    std::string out;
};

// Runs recognition with the given key and value settings, applied in order to default settings.
Recognized recognize(const std::vector<std::string>& files,
                     std::initializer_list<std::pair<const char*, const char*>> kv = {})
{
    TilingSettings s;
    for (auto& [k, v] : kv) apply_setting(s, k, v);
    Recognized r;
    // Capture starts after the settings are applied, so out holds only what recognition prints. It
    // must be ended before the next call, as GoogleTest allows one stdout capture at a time.
    testing::internal::CaptureStdout();
    r.ok = recognize_inputs(files, s, r.panos);
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

}  // namespace

TEST(Recognition, SpheresCubesAndRejects)
{
    TempDir dir;
    const char* sides[] = {"l", "f", "r", "b", "u", "d"};
    const char* words[] = {"left", "front", "right", "back", "top", "down"};
    std::vector<std::string> files;
    // The three cubes are pushed interleaved, so their faces are not adjacent in the input and
    // recognition has to bring them together. Their sizes, 64, 32 and 16, tell the cubes apart.
    for (int i = 0; i < 6; ++i) {
        write_test_image(dir / (std::string("b_") + sides[i] + ".jpg"), 64, 64);
        write_test_image(dir / (std::string("a_") + sides[i] + ".jpg"), 32, 32);
        write_test_image(dir / (std::string("room_") + words[i] + ".jpg"), 16, 16);
        files.push_back(dir / (std::string("b_") + sides[i] + ".jpg"));
        files.push_back(dir / (std::string("room_") + words[i] + ".jpg"));
        files.push_back(dir / (std::string("a_") + sides[i] + ".jpg"));
    }
    // There is no pixel data behind this header, so the size must come from the header alone. 8001
    // is also one pixel off an exact 2:1 ratio and still has to count as a sphere.
    write_file(dir / "wide.tif", tiff_header_only(8001, 4000));
    write_test_image(dir / "pano_l.jpg", 80, 40);
    write_file(dir / "notes.txt", "x");
    write_file(dir / "broken.jpg", "not a jpeg");
    files.insert(files.end(),
                 {dir / "wide.tif", dir / "pano_l.jpg", dir / "notes.txt", dir / "broken.jpg", dir.path()});
    Recognized r = recognize(files);
    ASSERT_TRUE(r.ok) << r.out;
    // Rejected files are reported in name order, not input order, and do not make the run fail.
    // The directory passed as the last input yields neither a message nor a record.
    EXPECT_EQ(r.out, "\nINPUTERROR: unsupported image: broken.jpg\nINPUTERROR: unknown file type: notes.txt\n");
    ASSERT_EQ(r.panos.size(), 5u);
    EXPECT_EQ(r.panos[0].type, pano_cube);  // a_*, sorted first
    EXPECT_EQ(r.panos[0].width, 32);
    EXPECT_EQ(r.panos[1].type, pano_cube);  // b_*
    EXPECT_EQ(r.panos[1].faces[5], dir / "b_d.jpg");
    EXPECT_EQ(r.panos[2].type, pano_sphere);  // pano_l.jpg is not square
    EXPECT_EQ(r.panos[3].type, pano_cube);    // room_*
    EXPECT_EQ(r.panos[3].faces[4], dir / "room_top.jpg");
    EXPECT_EQ(r.panos[4].type, pano_sphere);  // 8001 x 4000
    EXPECT_EQ(r.panos[4].width, 8001);
}

TEST(Recognition, MissingFacesPresetsAndFrames)
{
    TempDir dir;
    for (const char* s : {"l", "f", "r", "b", "u"}) write_test_image(dir / (std::string("c_") + s + ".jpg"), 8, 8);
    std::vector<std::string> cube;
    for (const char* s : {"l", "f", "r", "b", "u"}) cube.push_back(dir / (std::string("c_") + s + ".jpg"));
    Recognized r = recognize(cube);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.panos.empty());
    // An incomplete cube gives no record but leaves the result true; the report lists the sides in
    // face index order.
    EXPECT_EQ(r.out,
              "INPUTERROR: not all cube sides found:\n -left=c_l.jpg (ok)\n -front=c_f.jpg (ok)\n -right=c_r.jpg (ok)\n"
              " -back=c_b.jpg (ok)\n -up=c_u.jpg (ok)\n -down=ERROR - not found\n");
    // A preset projection drops cube faces silently.
    EXPECT_EQ(recognize(cube, {{"panotype", "cylinder"}}).out, "");

    write_test_image(dir / "s1.jpg", 40, 20);
    write_test_image(dir / "s2.jpg", 30, 15);
    write_test_image(dir / "p.jpg", 40, 10);
    // At 40 x 10 the image is not 2:1, so the sphere preset yields a partial sphere that takes its
    // angle from hfov.
    Recognized partial = recognize({dir / "p.jpg"}, {{"panotype", "sphere"}, {"hfov", "180"}});
    ASSERT_TRUE(partial.ok);
    EXPECT_EQ(partial.panos[0].type, pano_partial_sphere);
    EXPECT_EQ(partial.panos[0].hfov, 180);
    // Both images are 2:1 and differ only in size. Unlike an incomplete cube, this makes
    // recognition return false.
    Recognized frames = recognize({dir / "s1.jpg", dir / "s2.jpg"}, {{"frames", "1"}});
    EXPECT_FALSE(frames.ok);
    EXPECT_EQ(frames.out, "ERROR: all images must have the same size\n");
    Recognized flat = recognize({dir / "p.jpg"}, {{"forceflat", "1"}});
    ASSERT_TRUE(flat.ok);
    EXPECT_EQ(flat.panos[0].type, pano_flat);
}

// The rows fix the precedence: forceflat beats a preset, a preset beats the 2:1 ratio, and the
// ratio beats the description.
TEST(Recognition, ClassificationOfOneImage)
{
    PanoramaInput cylinder;
    cylinder.type = pano_cylinder;
    cylinder.hfov = 120;
    struct Case {
        const char* name;
        const char* panotype;
        bool forceflat, frames;
        double hfov;  // setting
        int width, height;
        PanoType described;
        // The record of the first frame, or null if there is none. With frames set, its type and
        // angle are copied, here a cylinder of 120 degrees.
        const PanoramaInput* first;
        // The expected return value; false means the image alone does not settle the type, and the
        // type then stays pano_none.
        bool decided;
        PanoType type;
        double rec_hfov;
    } cases[] = {
        {"2:1 decides alone", "", false, false, 360, 8001, 4000, pano_cylinder, nullptr, true, pano_sphere, 360},
        {"description next", "", false, false, 360, 6000, 2000, pano_cylinder, nullptr, true, pano_cylinder, 90},
        {"nothing decides: ask", "", false, false, 360, 6000, 2000, pano_none, nullptr, false, pano_none, 1},
        {"frames copy the first", "", false, true, 360, 6000, 2000, pano_none, &cylinder, true, pano_cylinder, 120},
        {"frames without a first ask", "", false, true, 360, 6000, 2000, pano_none, nullptr, false, pano_none, 1},
        {"preset sphere, 360 and 2:1", "Sphere", false, false, 360, 4000, 2000, pano_none, nullptr, true, pano_sphere,
         360},
        {"preset sphere, not 2:1", "sphere", false, false, 360, 4000, 1000, pano_none, nullptr, true,
         pano_partial_sphere, 360},
        {"preset partial cylinder", "partialcylinder", false, false, 200, 4000, 2000, pano_none, nullptr, true,
         pano_cylinder, 200},
        {"preset partial sphere", "partialsphere", false, false, 90, 4000, 2000, pano_none, nullptr, true,
         pano_partial_sphere, 90},
        {"forceflat wins over the preset", "sphere", true, false, 360, 4000, 2000, pano_none, nullptr, true, pano_flat,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TilingSettings s;
        // Set directly instead of through apply_setting, so "Sphere" reaches preset_projection
        // with its capital and must still match.
        s.panotype = c.panotype;
        s.forceflat = c.forceflat;
        s.frames = c.frames;
        s.hfov = c.hfov;
        PanoramaInput rec;
        rec.width = c.width;
        rec.height = c.height;
        // In the first row this 90 must be replaced by 360, since the ratio overrides the
        // description; in the second row it must survive.
        if (c.described != pano_none) rec.hfov = 90;  // as the description left it
        EXPECT_EQ(classify_image(rec, c.described, preset_projection(s), s, c.first), c.decided);
        EXPECT_EQ(rec.type, c.type);
        EXPECT_DOUBLE_EQ(rec.hfov, c.rec_hfov);
    }
}

TEST(Recognition, CubeFacesGroupByNameAndSize)
{
    struct Face {
        const char* file;
        int width;
    } faces[] = {{"a_l.jpg", 32}, {"a_f.jpg", 32}, {"a_r.jpg", 64}, {"b_l.jpg", 64}, {"B_F.jpg", 64}};
    std::vector<PanoramaInput> records;
    // Carries the grouping state from one call to the next, so one object serves the whole
    // sequence and the order of the faces matters.
    CubeGrouping grouping;
    for (const Face& f : faces) {
        PanoramaInput face;
        face.file = f.file;
        face.width = face.height = f.width;
        std::string name;
        int side = cube_side_of(f.file, &name);
        add_cube_face(records, grouping, face, side, name);
    }
    // A size change starts a new cube even under the same name; letter case does not.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].faces[0], "a_l.jpg");
    EXPECT_EQ(records[0].faces[1], "a_f.jpg");
    // A face goes into the slot of its side, not the first free one: the right face sits at index
    // 2 of an otherwise empty cube.
    EXPECT_EQ(records[1].faces[2], "a_r.jpg");
    EXPECT_EQ(records[1].width, 64);
    EXPECT_EQ(records[2].faces[0], "b_l.jpg");
    EXPECT_EQ(records[2].faces[1], "B_F.jpg");
    for (const PanoramaInput& r : records) EXPECT_EQ(r.type, pano_cube);
}
