// Whole runs of the tiler as a process on small generated images: files written and console text.
#include "testsupport/testsupport.h"
#include "tilemill/tests/testimages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

std::string tilemill()
{
    return app_dir() + "/Command/tilemill";
}

// Setting lines placed before a test's own, so that file counts and console text concern the
// images alone.
const char* const quiet_outputs = "html=false\nxml=false\ncopyswf=false\nhtml5=false\n";

// Counts regular files in all subfolders too; folders themselves do not count.
int count_files(const std::string& dir)
{
    int n = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) ++n;
    return n;
}

// Every row of an image file, as delivered by the reader.
std::vector<std::vector<uint8_t>> rows_of(const std::string& path)
{
    std::vector<std::vector<uint8_t>> rows;
    // A file that does not open gives an empty list, and a failed read ends the list early.
    // Callers therefore check the number of rows before they index into it.
    ImageFile* f = open_image_file(path);
    if (!f) return rows;
    for (int y = 0; y < f->height; ++y) {
        rows.emplace_back(f->row_bytes);
        if (!read_image_line(f, rows.back().data())) break;
    }
    close_image_file(f);
    return rows;
}

}  // namespace

TEST(TilemillRun, SpherePyramidWithEdgeTiles)
{
    TempDir dir;
    ASSERT_TRUE(write_test_image(dir / "sph.jpg", 2400, 1200));
    write_file(dir / "t.config", std::string(quiet_outputs) + "converttocube=false\ntilesize=256\n");
    ProcessResult r = run_process(tilemill(), {"t.config", "sph.jpg"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // Progress output stands between the fixed lines and has to go before the text can be compared
    // as one piece.
    std::string text = without_progress(r.out);
    EXPECT_NE(text.find("\nprocessing - sph\n - input: sph.jpg (sphere, size=2400x1200, fov=360x180)\n"
                        " - output: preview, tiles \n - tilesize: 256, levels: 2 (2400x1200, 1200x600)\n"
                        " - making images...\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - 10), "   done.\n\n");
    // 2400x1200 in tiles of 256 needs 10 columns and 5 rows, and 1200x600 needs 5 and 3. The last
    // file is the preview.
    EXPECT_EQ(count_files(dir / "sph.tiles"), 10 * 5 + 5 * 3 + 1);
    // Names give the row, then the column. The corner tile keeps what is left over: 2400 - 9 * 256
    // = 96 wide and 1200 - 4 * 256 = 176 high.
    EXPECT_EQ(size_of(dir / "sph.tiles/l2_05_10.jpg"), std::make_pair(96, 176));
    EXPECT_EQ(size_of(dir / "sph.tiles/l1_03_05.jpg"), std::make_pair(176, 88));
    // The preview is a strip of six faces even though the sphere itself is not converted.
    EXPECT_EQ(size_of(dir / "sph.tiles/preview.jpg"), std::make_pair(256, 1536));
}

TEST(TilemillRun, QuestionsAnsweredOnTheConsole)
{
    TempDir dir;
    ASSERT_TRUE(write_test_image(dir / "flat.jpg", 900, 300));
    // A header is enough here: the size decides whether to ask, and the answer skips the image
    // before any pixels are needed.
    write_file(dir / "wider.tif", tiff_header_only(8004, 4000));
    write_file(dir / "t.config", std::string(quiet_outputs) + "preview=false\nquiet=true\n");
    // "x" is no answer and asks again; "1" makes a flat image; the line end stays in the input.
    ProcessResult r = run_process(tilemill(), {"t.config", "flat.jpg"}, "x1\n", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string question =
        "\nType of the panorama image? (0=None/Skip, 1=Flat, 2=Spherical, 3=Cylindrical)\nInput: ";
    EXPECT_EQ(r.out, "\nWARNING: flat.jpg is not a 360x180 panorama image!\n         Imagesize=900x300px\n" + question +
                         question + "\n");
    EXPECT_TRUE(file_exists(dir / "flat.tiles/l1_1_1.jpg"));

    // 8004x4000 is just four pixels too wide for 2:1 and is still asked about. Skipping it leaves
    // no input, which ends the run with 1.
    r = run_process(tilemill(), {"t.config", "wider.tif"}, "n\n", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "\nWARNING: wider.tif is not a 360x180 panorama image!\n         Imagesize=8004x4000px\n" +
                         question + "\nERROR: no input images\n\n");

    // 3 picks a cylinder, which needs a field of view. Both 0 and 500 are refused and 90 is taken,
    // so the question appears three times. The line end left over from the first answer does not
    // count as one.
    r = run_process(tilemill(), {"t.config", "flat.jpg"}, "3\n0\n500\n90\n", dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Horizontal Field of View? (0-360): Horizontal Field of View? (0-360): "
                         "Horizontal Field of View? (0-360): \n"),
              std::string::npos)
        << r.out;
}

TEST(TilemillRun, CubesFromFaces)
{
    TempDir dir;
    // Two ways of naming faces, single letters and whole words, must both be recognised in one
    // run.
    const char* sides[] = {"l", "f", "r", "b", "u", "d"};
    const char* words[] = {"left", "front", "right", "back", "up", "down"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(write_test_image(dir / (std::string("a_") + sides[i] + ".jpg"), 300, 300));
        ASSERT_TRUE(write_test_image(dir / (std::string("hall-") + words[i] + ".tif"), 200, 200));
    }
    write_file(dir / "t.config", std::string(quiet_outputs) + "preview=false\n");
    ProcessResult r = run_process(tilemill(), {"t.config", "*.jpg", "*.tif"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string text = without_progress(r.out);
    // The twelve files form two panoramas. The underscore before the side is dropped from the
    // name, while the hyphen stays part of it.
    EXPECT_NE(text.find("\nprocessing - a\n - input: *a*.jpg (cube, size=300x300)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nprocessing - hall-\n - input: *hall-*.tif (cube, size=200x200)\n"), std::string::npos);
    for (const char* s : sides) {
        // Tiles are named by single letters for both sets, even where the inputs use words.
        EXPECT_TRUE(file_exists(dir / (std::string("a.tiles/l1_") + s + "_1_1.jpg"))) << s;
        EXPECT_TRUE(file_exists(dir / (std::string("hall-.tiles/l1_") + s + "_1_1.jpg"))) << s;
    }
}

TEST(TilemillRun, TiledInputAndManualCompression)
{
    TempDir dir;
    // Two rows of four pieces, 100 pixels square, make up the 400x200 sphere.
    for (int v = 1; v <= 2; ++v)
        for (int h = 1; h <= 4; ++h)
            ASSERT_TRUE(
                write_test_image(dir / ("in_" + std::to_string(v) + "_" + std::to_string(h) + ".jpg"), 100, 100));
    // The size of the whole is given as a setting, since each piece shows just its own 100x100.
    // The tile size of 512 exceeds the panorama, so one tile holds all of it.
    write_file(dir / "t.config", std::string(quiet_outputs) +
                                     "preview=false\nconverttocube=false\nintilesize=100\ninsize=400x200\n"
                                     "manualjpegcompression=true\ntilesize=512\n");
    ProcessResult r = run_process(tilemill(), {"t.config", "in_%v_%h.jpg"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(without_progress(r.out).find(" - input: in_%v_%h.jpg (sphere, size=400x200"), std::string::npos);
    // With manual compression the tiles are written as TIFF. The folder name comes from the input
    // pattern without its percent signs.
    EXPECT_EQ(size_of(dir / "in_v_h.tiles/l1_1_1.tif"), std::make_pair(400, 200));
}

TEST(TilemillRun, DocumentsFromTemplates)
{
    TempDir dir;
    // The ampersand is not kept in file names, which use p_q, and is escaped where the name
    // appears as text in the XML document.
    ASSERT_TRUE(write_test_image(dir / "p&q.jpg", 1200, 600));
    write_file(dir / "tpl.xml",
               "<spheon>\n[PREVIEW]\n[IMAGE]\n<info name=\"[NAME]\" gps=\"[HAVEGPS]\"[GPS] v=\"[XY]\" "
               "w=\"[X]\"/>\n</spheon>\n");
    write_file(dir / "tpl.html", "<html>[XML] [HTML5] <script src=\"[JS]\"></script></html>");
    write_file(dir / "swfspheon.js", "// embed");
    write_file(dir / "spheoniphone.js", "// viewer");
    // Two variables are defined, but the expected document replaces [XY] by 42 and leaves the
    // one-letter [X] as it is.
    write_file(dir / "t.config",
               "converttocube=false\ncopyswf=false\nxmltemplate=tpl.xml\nhtmltemplate=tpl.html\n"
               "xmltemplate_var=XY:42\nxmltemplate_var=X:1\nxmlpath=%INPUTPATH%/out/%BASENAME%.xml\n");
    ProcessResult r = run_process(tilemill(), {"t.config", "p&q.jpg"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The document lies in the out folder, so its addresses climb one folder up to reach the tiles
    // and the preview.
    EXPECT_EQ(read_file(dir / "out/p_q.xml"),
              "<spheon>\n<preview url=\"../p_q.tiles/preview.jpg\" />\n"
              "<image type=\"SPHERE\" multires=\"true\" tilesize=\"600\" progressive=\"true\">\n"
              "\t\t<level tiledimagewidth=\"1200\" tiledimageheight=\"600\">\n"
              "\t\t\t<sphere url=\"../p_q.tiles/l1_%v_%h.jpg\" />\n\t\t</level>\n\t</image>\n"
              "<info name=\"p&amp;q\" gps=\"false\" lat=\"\" lng=\"\" heading=\"\" v=\"42\" w=\"[X]\"/>\n</spheon>\n");
    // The page lies beside the input, so it refers down into out.
    EXPECT_EQ(read_file(dir / "p_q.html"), "<html>out/p_q.xml auto <script src=\"swfspheon.js\"></script></html>");
    EXPECT_TRUE(file_exists(dir / "spheoniphone.js"));

    // The overwrite question: "n" keeps the old document.
    write_file(dir / "out/p_q.xml", "old");
    // The empty first line is no answer and is passed over; the "n" behind it decides, without the
    // question being printed again.
    r = run_process(tilemill(), {"t.config", "p&q.jpg", "-preview=0", "-tilesize=1200"}, "\nn\n", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("\nWARNING: overwrite xml file \"./out/p_q.xml\"? (y/n): \n"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir / "out/p_q.xml"), "old");
}

namespace {

// Keys are paths relative to the folder, so that runs in two different folders can be compared.
std::map<std::string, std::string> files_under(const std::string& dir)
{
    std::map<std::string, std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[std::filesystem::relative(e.path(), dir).string()] = read_file(e.path().string());
    return out;
}

}  // namespace

TEST(TilemillRun, ThreadsChangeNeitherFilesNorConsole)
{
    TempDir one, two;
    std::string results[2];
    std::map<std::string, std::string> files[2];
    for (int t = 0; t < 2; ++t) {
        const TempDir& dir = t == 0 ? one : two;
        ASSERT_TRUE(write_test_image(dir / "s.jpg", 1600, 800));
        write_file(dir / "t.config",
                   std::string(quiet_outputs) + "converttocube=false\ntilesize=256\nmakethumb=true\nlevels=3\n");
        // The program inherits the environment of the test. The variable is removed before the
        // next assertion, because a failed assertion leaves the function and would pass the
        // setting on to later tests.
        setenv("TILEMILL_THREADS", t == 0 ? "1" : "2", 1);
        ProcessResult r = run_process(tilemill(), {"t.config", "s.jpg"}, "", dir.path());
        unsetenv("TILEMILL_THREADS");
        ASSERT_EQ(r.exit_code, 0) << r.out;
        results[t] = r.out;
        files[t] = files_under(dir / "s.tiles");
    }
    // Progress is included in this comparison, so even its order and percentages must not depend
    // on the number of threads.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(files[0].size(), files[1].size());
    EXPECT_TRUE(files[0] == files[1]);
    // Reported in the order of making: preview, largest level, thumbnail, the other levels.
    std::string text = results[0];
    size_t preview = text.find("making preview image - 100%"), level3 = text.find("level 3 - 1600x800"),
           thumb = text.find("thumb image 80x80"), level2 = text.find("level 2 - 800x400");
    EXPECT_LT(preview, level3);
    EXPECT_LT(level3, thumb);
    EXPECT_LT(thumb, level2);
    // A text that is not found gives npos, the largest value. Since the positions must rise up to
    // level2, finding level2 proves that the other three were found too.
    EXPECT_NE(level2, std::string::npos);
}

TEST(TilemillRun, SphereConvertedInProcessThenCutAndItsTemporaryFacesDeleted)
{
    TempDir dir;
    ASSERT_TRUE(write_test_image(dir / "sph.jpg", 1024, 512));
    // maxcubesize below round(1024 / pi) = 326 asks the conversion for smaller faces.
    write_file(dir / "t.config", std::string(quiet_outputs) + "preview=false\nmaxcubesize=200\n");
    ProcessResult r = run_process(tilemill(), {"t.config", "sph.jpg"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // These are progress lines, so they are looked up in the raw output. Seven steps are one for
    // loading and one for each of the six faces.
    EXPECT_NE(r.out.find("   1/7 loading... 100%        \r"), std::string::npos);
    EXPECT_NE(r.out.find("   7/7 making down image... 100%        \r"), std::string::npos);
    std::string text = without_progress(r.out);
    EXPECT_NE(text.find("\nprocessing - sph\n - converting sphere to cube format...\n"
                        "   done.                                   \n"
                        " - input: *sph*.trw (converted cube, size=200x200)\n"),
              std::string::npos)
        << text;
    for (const char* s : {"l", "f", "r", "b", "u", "d"})
        EXPECT_EQ(size_of(dir / (std::string("sph.tiles/l1_") + s + "_1_1.jpg")), std::make_pair(200, 200)) << s;
    // The temporary faces are gone: only the input and the configuration are left beside the tiles.
    std::set<std::string> files;
    // Looks at the top folder alone; the tile folder is no regular file and is passed over.
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.is_regular_file()) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"sph.jpg", "t.config"}));
}

TEST(TilemillRun, FailedConversionAnsweredNoSkipsThePanorama)
{
    TempDir dir;
    // Gray is not a panorama the conversion takes.
    ASSERT_TRUE(write_test_image(dir / "gray.jpg", 600, 300, color_gray8));
    write_file(dir / "t.config", std::string(quiet_outputs) + "preview=false\n");
    // The reason from the conversion comes first, then the error and the question, in one unbroken
    // piece.
    const std::string failure =
        "loading error - only 8 or 16 bit RGB or RGBA format supported!\n\n"
        "\nERROR: converting to cube failed!\ncontinue with the image as it is? (y/n)...\n";
    ProcessResult r = run_process(tilemill(), {"t.config", "gray.jpg"}, "n\n", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(without_progress(r.out).find(" - converting sphere to cube format...\n" + failure), std::string::npos)
        << r.out;
    // Skipping must not leave an empty folder behind. It also makes the later check meaningful, as
    // the folder can then come from the second run alone.
    EXPECT_FALSE(file_exists(dir / "gray.tiles"));
    // "y" goes on with the sphere as it is; the run still ends with 1.
    r = run_process(tilemill(), {"t.config", "gray.jpg"}, "y\n", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(failure), std::string::npos);
    EXPECT_TRUE(file_exists(dir / "gray.tiles"));
}

// After a failed conversion "y" goes on with the sphere itself. Its one level is larger than a
// 4000-pixel tile, so it is cut into tiles named by row and column: one level, whatever the
// panorama's size, since the names carry no level number that further levels could use.
TEST(TilemillRun, ContinuedSphereIsOneLevelOfWholeTiles)
{
    TempDir dir;
    ASSERT_TRUE(write_test_image(dir / "big.jpg", 4400, 2200));
    // A subsampling the conversion does not take makes it fail.
    ProcessResult r = run_process(
        tilemill(), {app_dir() + "/Command/sample_single.config", "big.jpg", "-jpegsubsamp=333"}, "y\n", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(without_progress(r.out).find(" - tilesize: 4000, levels: 1 (4400x2200)\n"), std::string::npos) << r.out;
    EXPECT_NE(read_file(dir / "big.xml")
                  .find("\t<image type=\"SPHERE\" multires=\"true\" tilesize=\"4000\" progressive=\"true\">\n"
                        "\t\t<level tiledimagewidth=\"4400\" tiledimageheight=\"2200\">\n"
                        "\t\t\t<sphere url=\"big.files/pano_%v%h.jpg\" />\n\t\t</level>\n\t</image>"),
              std::string::npos)
        << read_file(dir / "big.xml");
    // The two tiles hold the panorama's columns 0..3999 and 4000..4399.
    const auto source = rows_of(dir / "big.jpg");
    // Guards the row index below, which runs over the rows of the tile.
    ASSERT_EQ(source.size(), 2200u);
    // The number is the row followed by the column: 11 and 12 are the two columns of the one row.
    const std::pair<const char*, int> tiles[] = {{"big.files/pano_11.jpg", 0}, {"big.files/pano_12.jpg", 4000}};
    for (const auto& [name, left] : tiles) {
        const auto tile = rows_of(dir / name);
        ASSERT_EQ(tile.size(), 2200u) << name;
        // Compares every seventh row, which is enough and keeps the test quick. The left edge is
        // counted in pixels of three bytes, so the second tile starts at byte 12000 of a source
        // row.
        long long difference = 0, count = 0;
        for (size_t y = 0; y < tile.size(); y += 7)
            for (size_t i = 0; i < tile[y].size(); ++i, ++count)
                difference += std::abs(int(tile[y][i]) - int(source[y][size_t(left) * 3 + i]));
        // The tiles were compressed a second time, so bytes may differ slightly; the mean
        // difference must stay below 4.
        EXPECT_LT(double(difference) / double(count), 4.0) << name;
    }
    // The last column keeps the remaining 4400 - 4000 = 400 pixels and is not filled up to the
    // tile size.
    EXPECT_EQ(size_of(dir / "big.files/pano_12.jpg"), std::make_pair(400, 2200));
    EXPECT_FALSE(file_exists(dir / "big.files/pano_13.jpg"));
}

// A damaged input is used as far as it goes, with a warning once per file, whether the conversion
// or the cutter reads it; an input named on the command line that is not there is reported.
TEST(TilemillRun, DamagedAndMissingInputs)
{
    TempDir dir;
    ASSERT_TRUE(write_test_image(dir / "sph.jpg", 1024, 512));
    const std::string full = read_file(dir / "sph.jpg");
    // The first third keeps the start of the file with the image size, so the image opens and the
    // data runs out later.
    write_file(dir / "cut.jpg", full.substr(0, full.size() / 3));
    write_file(dir / "t.config", std::string(quiet_outputs) + "tilesize=256\n");
    const std::string warning = "\nWARNING: damaged image \"cut.jpg\" - data cut short\n";
    // Both readers of an input are tried on the same files: the conversion first, then the cutter
    // on the sphere itself.
    for (const char* convert : {"-converttocube=true", "-converttocube=false"}) {
        ProcessResult r = run_process(tilemill(), {"t.config", "cut.jpg", "missing.jpg", convert}, "", dir.path());
        // Neither the damage nor the missing file fails the run as long as one input can be used.
        EXPECT_EQ(r.exit_code, 0) << r.out;
        const std::string text = without_progress(r.out);
        // Equal positions mean that the error stands directly between the configuration line and
        // the output line.
        EXPECT_EQ(text.find("- using config: t.config\nINPUTERROR: file not found: missing.jpg\n\nOutput: "),
                  text.find("- using config: "))
            << text;
        const size_t at = r.out.find(warning);
        EXPECT_NE(at, std::string::npos) << convert << r.out;
        // The damaged file can be read for the preview and again for the tiles, yet the warning
        // must not repeat.
        EXPECT_EQ(r.out.find(warning, at + 1), std::string::npos) << convert << r.out;
        EXPECT_TRUE(file_exists(dir / "cut.tiles/preview.jpg")) << convert;
    }
    ProcessResult r = run_process(tilemill(), {"t.config", "missing.jpg"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    // Text before the configuration line is cut off, so the rest can be compared in full.
    EXPECT_EQ(r.out.substr(r.out.find("- using config: ")),
              "- using config: t.config\nINPUTERROR: file not found: missing.jpg\nERROR: no input images\n\n");
}
