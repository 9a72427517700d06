// Whole conversions in this process: a synthetic sphere whose colour is the viewing direction, turned
// into faces (every pixel where the shared convention says, seams that meet) and back through
// cubeunwrap's sampling; and the same bytes and console text from one thread as from two.
#include "engine/cubeshift/cubeshift.h"
#include "engine/cubeshift/geometry.h"
#include "engine/cubeshift/unwrap.h"
#include "engine/imagefile/imagefile.h"
#include "engine/tests/fixtures.h"
#include "testsupport/testsupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <regex>

namespace {

constexpr double pi = 3.14159265358979323846;

// The direction of panorama position (s, t): x right, y up, z toward the front face's centre.
void direction_at(double s, double t, double d[3])
{
    double lon = (s - 0.5) * 2 * pi, lat = (0.5 - t) * pi;
    d[0] = std::cos(lat) * std::sin(lon);
    d[1] = std::sin(lat);
    d[2] = std::cos(lat) * std::cos(lon);
}

// A sphere whose pixel colour is (direction + 1) / 2 of its centre: continuous everywhere, seam and poles
// included, so any misplaced face pixel shows as a wrong colour.
bool write_direction_sphere(const std::string& path, int w, int h, bool wide)
{
    ImageFile* f = create_image_file(path, kind_by_extension, w, h, wide ? color_rgb16 : color_rgb8);
    if (!f) return false;
    std::vector<uint8_t> row(size_t(w) * (wide ? 6 : 3));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double d[3];
            direction_at((x + 0.5) / w, (y + 0.5) / h, d);
            for (int c = 0; c < 3; ++c) {
                double v = (d[c] + 1) / 2;
                if (wide)
                    reinterpret_cast<uint16_t*>(row.data())[x * 3 + c] = uint16_t(std::lround(v * 65535));
                else
                    row[size_t(x) * 3 + c] = uint8_t(std::lround(v * 255));
            }
        }
        if (!write_image_line(f, row.data())) return false;
    }
    return close_image_file(f);
}

struct Picture {
    int width = 0, height = 0, channels = 0;
    bool wide = false;
    std::vector<double> samples;  // 0..1
    const double* at(int x, int y) const { return &samples[(size_t(y) * width + x) * 3]; }
};

Picture read_picture(const std::string& path, ColorFormat* format = nullptr, std::string* description = nullptr)
{
    Picture p;
    ImageFileOptions options;
    ImageFile* f = open_image_file(path, &options);
    if (!f) return p;
    if (format) *format = f->color_format;
    if (description) *description = options.description;
    p.width = f->width;
    p.height = f->height;
    p.wide = f->color_format == color_rgb16;
    std::vector<uint8_t> row(f->row_bytes);
    for (int y = 0; y < f->height; ++y) {
        if (!read_image_line(f, row.data())) break;
        for (int i = 0; i < f->width * 3; ++i)
            p.samples.push_back(p.wide ? reinterpret_cast<uint16_t*>(row.data())[i] / 65535.0 : row[size_t(i)] / 255.0);
    }
    close_image_file(f);
    return p;
}

// The direction through face coordinates (u right, v down) of a face, as the tiler's preview and the
// viewer have it.
void direction_of_face(int face, double u, double v, double d[3])
{
    double a = u - 0.5, b = 0.5 - v;
    const double dirs[6][3] = {{-0.5, b, a}, {a, b, 0.5}, {0.5, b, -a}, {-a, b, -0.5}, {a, 0.5, -b}, {a, -0.5, b}};
    const double* e = dirs[face];
    double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    for (int i = 0; i < 3; ++i) d[i] = dirs[face][i] / len;
}

// Degrees between a picture's colour read as a direction and the direction d.
double angle_off(const double* rgb, const double d[3])
{
    double e[3], len = 0, dot = 0;
    for (int i = 0; i < 3; ++i) e[i] = rgb[i] * 2 - 1, len += e[i] * e[i];
    for (int i = 0; i < 3; ++i) dot += e[i] * d[i];
    return std::acos(std::clamp(dot / std::sqrt(len), -1.0, 1.0)) * 180 / pi;
}

int run_cubeshift(std::vector<std::string> args)
{
    args.insert(args.begin(), "cubeshift");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return cubeshift(int(argv.size()), argv.data());
}

// Runs the entry point with standard output caught in a file; returns what it printed.
std::string run_captured(const std::vector<std::string>& args, int& code, const std::string& scratch)
{
    std::fflush(stdout);
    int saved = dup(1);
    int fd = open(scratch.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    dup2(fd, 1);
    close(fd);
    code = run_cubeshift(args);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    return read_file(scratch);
}

const char* const face_letters = "lfrbud";

}  // namespace

TEST(CubeshiftRun, SphereFacesFollowTheConventionAndMeetAtTheSeams)
{
    TempDir dir;
    ASSERT_TRUE(write_direction_sphere(dir / "dir.tif", 512, 256, true));
    ASSERT_EQ(run_cubeshift({"cube", dir / "dir.tif", dir / "cube/c.tif", "-q"}), 0);
    Picture faces[6];
    for (int f = 0; f < 6; ++f) {
        ColorFormat format = color_unsupported;
        std::string description;
        faces[f] = read_picture(dir / (std::string("cube/c_") + face_letters[f] + ".tif"), &format, &description);
        ASSERT_EQ(faces[f].width, 163) << f;  // round(512 / pi)
        ASSERT_EQ(faces[f].height, 163);
        EXPECT_EQ(format, color_rgb16);
        EXPECT_EQ(description, "spheon;spheretocube;spheresize=512x256;cubesize=163;");
    }
    // Every pixel looks where the convention says: on the side faces within a fraction of a panorama
    // pixel (0.7 degrees), on the up and down faces within one (the poles' rows are smeared in the
    // panorama itself, and the 16-pixel blocks bend less than the rays do).
    const int a = 163;
    for (int f = 0; f < 6; ++f) {
        double worst = 0;
        for (int y = 0; y < a; ++y)
            for (int x = 0; x < a; ++x) {
                double d[3];
                direction_of_face(f, (x + 0.5) / a, (y + 0.5) / a, d);
                worst = std::max(worst, angle_off(faces[f].at(x, y), d));
            }
        EXPECT_LT(worst, f < 4 ? 0.2 : 0.7) << cube_faces[f].name;
    }

    // The centres: front at s = t = 0.5, right at s = 0.75, left at 0.25, up at the top row.
    auto position = [&](int f) {
        const double* c = faces[f].at(a / 2, a / 2);
        double x = c[0] * 2 - 1, y = c[1] * 2 - 1, z = c[2] * 2 - 1;
        return std::make_pair(0.5 + std::atan2(x, z) / (2 * pi), 0.5 - std::atan2(y, std::hypot(x, z)) / pi);
    };
    EXPECT_NEAR(position(1).first, 0.5, 0.002);
    EXPECT_NEAR(position(1).second, 0.5, 0.002);
    EXPECT_NEAR(position(2).first, 0.75, 0.002);
    EXPECT_NEAR(position(0).first, 0.25, 0.002);
    EXPECT_NEAR(position(4).second, 0.0, 0.004);
    EXPECT_NEAR(position(5).second, 1.0, 0.004);

    // Seams: each edge pixel and the pixel just across the edge, found on the neighbouring face, differ
    // by about one pixel's step (0.55 degrees) and never by more than two.
    int seams = 0;
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < a; ++i)
            for (int edge = 0; edge < 4; ++edge) {
                int x = edge == 0 ? 0 : edge == 1 ? a - 1 : i, y = edge == 2 ? 0 : edge == 3 ? a - 1 : i;
                double u = (x + 0.5) / a + (edge == 0 ? -1.0 : edge == 1 ? 1.0 : 0.0) / a;
                double v = (y + 0.5) / a + (edge == 2 ? -1.0 : edge == 3 ? 1.0 : 0.0) / a;
                double d[3], nu, nv;
                direction_of_face(f, u, v, d);
                int g = cube_face_of(d[0], d[1], d[2], nu, nv);
                ASSERT_NE(g, f);
                int nx = std::clamp(int(nu * a), 0, a - 1), ny = std::clamp(int(nv * a), 0, a - 1);
                double across[3];
                direction_of_face(g, (nx + 0.5) / a, (ny + 0.5) / a, across);
                EXPECT_LT(angle_off(faces[f].at(x, y), across), 1.2) << f << " edge " << edge << " at " << i;
                ++seams;
            }
    EXPECT_EQ(seams, 6 * 4 * a);
}

TEST(CubeshiftRun, SphereToCubeToSphereRoundTrip)
{
    TempDir dir;
    ASSERT_TRUE(write_direction_sphere(dir / "dir.tif", 512, 256, false));
    ASSERT_EQ(run_cubeshift({"cube", dir / "dir.tif", dir / "c.trw", "-q"}), 0);
    std::string faces[6];
    for (int f = 0; f < 6; ++f) faces[f] = dir / (std::string("c_") + face_letters[f] + ".trw");
    std::string error;
    ASSERT_TRUE(unwrap_cube(faces, dir / "back.jpg", error)) << error;
    Picture back = read_picture(dir / "back.jpg");
    ASSERT_EQ(back.width, 4 * 163);
    ASSERT_EQ(back.height, 2 * 163);
    double sum = 0, worst = 0;
    for (int y = 0; y < back.height; ++y)
        for (int x = 0; x < back.width; ++x) {
            double d[3];
            direction_at((x + 0.5) / back.width, (y + 0.5) / back.height, d);
            for (int c = 0; c < 3; ++c) {
                double diff = std::fabs(back.at(x, y)[c] - (d[c] + 1) / 2) * 255;
                sum += diff;
                worst = std::max(worst, diff);
            }
        }
    EXPECT_LT(sum / (back.width * back.height * 3.0), 1.5);  // JPEG and two resamplings
    EXPECT_LT(worst, 12);
}

TEST(CubeshiftRun, TwoThreadsMakeTheSameBytesAndText)
{
    TempDir dir;
    ASSERT_TRUE(write_direction_sphere(dir / "sph.jpg", 700, 350, false));
    ASSERT_TRUE(write_direction_sphere(dir / "sph16.tif", 600, 300, true));
    // Every layout, oversampled and not, bicubic and bilinear, 8 and 16 bits.
    const std::vector<std::vector<std::string>> runs = {
        {"cube", dir / "sph.jpg", "OUT/c.jpg"},
        {"cube", dir / "sph.jpg", "OUT/small.tif", "-outsize=60"},
        {"cube", dir / "sph.jpg", "OUT/fast.jpg", "-outsize=60", "-fast", "-verbose"},
        {"hcube", dir / "sph.jpg", "OUT/h.jpg", "-outsize=50"},
        {"cube32", dir / "sph16.tif", "OUT/s.tif"},
        {"view", dir / "sph.jpg", "OUT/v.jpg", "10", "-30", "5", "70", "-outsize=120x90"},
        {"cube", dir / "sph16.tif", "OUT/t.trw", "-makemultirescall"},
    };
    AtScopeEnd default_threads([] { cubeshift_set_threads(0); });
    for (const auto& args : runs) {
        std::string text[2];
        for (int threads : {1, 2}) {
            std::vector<std::string> a = args;
            std::string out = dir / ("t" + std::to_string(threads));
            a[2].replace(0, 3, out);
            cubeshift_set_threads(threads);
            int code = -1;
            text[threads - 1] = run_captured(a, code, dir / "console.txt");
            EXPECT_EQ(code, 0) << a[0];
            // Only the folder and the elapsed time may differ in the console text.
            for (size_t p; (p = text[threads - 1].find(out)) != std::string::npos;)
                text[threads - 1].replace(p, out.size(), "OUT");
            text[threads - 1] = std::regex_replace(text[threads - 1], std::regex("[0-9]+\\.[0-9]+ sec"), "T sec");
        }
        EXPECT_EQ(text[0], text[1]) << args[2];
        EXPECT_NE(text[0].find("100%"), std::string::npos) << args[2];
    }
    // And the files, byte for byte.
    std::vector<std::string> names;
    for (const char* f : {"c", "small", "fast"})
        for (char l : std::string(face_letters))
            names.push_back(std::string(f) + "_" + l + (f[0] == 's' ? ".tif" : ".jpg"));
    for (char l : std::string(face_letters)) names.push_back(std::string("t_") + l + ".trw");
    for (const char* n : {"h.jpg", "s.tif", "v.jpg"}) names.push_back(n);
    for (const std::string& n : names) {
        std::string one = read_file(dir / ("t1/" + n)), two = read_file(dir / ("t2/" + n));
        EXPECT_FALSE(one.empty()) << n;
        EXPECT_TRUE(one == two) << n;
    }
}
