// Documents and small images of whole runs, and the configurations the application ships.
#include "testsupport/testsupport.h"
#include "tilemill/tests/testimages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string tilemill()
{
    return app_dir() + "/Command/tilemill";
}

// Setting lines placed before a test's own, so that the run writes images and no pages or
// documents.
const char* const no_pages = "html=false\ncopyswf=false\nhtml5=false\nxml=false\n";

// The search resumes behind the inserted text, so a replacement containing the searched text is
// not replaced again. The searched text must not be empty: it would match at every position and
// the loop would not end.
std::string replace_all_for_test(std::string s, const std::string& what, const std::string& with)
{
    for (size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + with.size()))
        s.replace(pos, what.size(), with);
    return s;
}

// Runs the program with the temporary folder as working folder, so relative names in arguments and
// settings resolve there. The answers are the console input for its questions, with their line
// ends.
ProcessResult run_in(const TempDir& dir, const std::vector<std::string>& args, const std::string& answers = "")
{
    return run_process(tilemill(), args, answers, dir.path());
}

}  // namespace

TEST(TilemillOutputs, PreviewSizesAndGrey)
{
    TempDir dir;
    ASSERT_TRUE(write_test_image(dir / "wide.jpg", 1000, 250));
    ASSERT_TRUE(write_test_image(dir / "strip.jpg", 10000, 100));
    ASSERT_TRUE(write_test_image(dir / "sph.jpg", 800, 400, color_rgb8, 200, 40, 10));
    write_file(dir / "t.config", std::string(no_pages) + "panotype=flat\npreviewspsize=256\nconverttocube=false\n");
    ASSERT_EQ(run_in(dir, {"t.config", "wide.jpg", "strip.jpg", "-quiet"}).exit_code, 0);
    // 1000x250 scaled to the requested 256 wide gives 256 / 4 = 64 high.
    EXPECT_EQ(size_of(dir / "wide.tiles/preview.jpg"), std::make_pair(256, 64));
    // At 256 wide, a 100:1 strip would be under 3 pixels high. The preview is 16 high instead, and
    // the width follows the ratio to 1600.
    EXPECT_EQ(size_of(dir / "strip.tiles/preview.jpg"), std::make_pair(1600, 16));

    write_file(dir / "g.config", std::string(no_pages) + "graypreview=true\nconverttocube=false\n");
    ASSERT_EQ(run_in(dir, {"g.config", "sph.jpg", "-q"}).exit_code, 0);
    ImageFile* f = open_image_file(dir / "sph.tiles/preview.jpg");
    ASSERT_TRUE(f);
    std::vector<uint8_t> row(f->row_bytes);
    ASSERT_TRUE(read_image_line(f, row.data()));
    close_image_file(f);
    // A row holds three bytes per pixel, and grey means that all three are equal. The bound i + 2
    // keeps the last access inside the row.
    for (size_t i = 0; i + 2 < row.size(); i += 3) {
        ASSERT_EQ(row[i], row[i + 1]) << i;
        ASSERT_EQ(row[i], row[i + 2]) << i;
    }
    // The weights give (15400 + 6000 + 290) / 256 = 84. The tolerance of 3 allows for the loss in
    // writing and reading JPEG.
    EXPECT_NEAR(row[30], (77 * 200 + 150 * 40 + 29 * 10) / 256, 3);
}

TEST(TilemillOutputs, FramesMakeNoPreviewOrThumbnail)
{
    TempDir dir;
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(write_test_image(dir / ("f" + std::to_string(i) + ".jpg"), 600, 300));
    write_file(dir / "tpl.xml", "[IMAGE]\n");
    // Thumbnails are switched on and previews are not switched off, so their absence below comes
    // from the frames alone.
    write_file(dir / "t.config",
               "frames=true\nmakethumb=true\nconverttocube=false\nhtml=false\nxmltemplate=tpl.xml\n"
               "tilepath=%INPUTPATH%/%BASENAME%.tiles/%Af/l%Al_%Av_%Ah.jpg\ntilesize=256\nlevels=2\n");
    ProcessResult r = run_in(dir, {"t.config", "f*.jpg"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_FALSE(file_exists(dir / "f1.tiles/preview.jpg"));
    EXPECT_FALSE(file_exists(dir / "f1.tiles/thumb.jpg"));
    // Frame 3 of 3 needs no padding, so %Af gives the folder name 3. The series takes its name
    // from the first file, f1.
    EXPECT_TRUE(file_exists(dir / "f1.tiles/3/l2_1_1.jpg"));
    EXPECT_NE(r.out.find("\nprocessing multi-frame-input\n"), std::string::npos);
    // The summary names thumb because the setting is on; preview is not listed for frames.
    EXPECT_NE(r.out.find(" - output: xml, thumb, tiles \n - frames: 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" - processing frame f2.jpg...\n"), std::string::npos);
    std::string xml = read_file(dir / "f1.xml");
    EXPECT_NE(xml.find(" frames=\"3\" frame=\"1\">\n"), std::string::npos) << xml;
    // With no preview image, the smaller level, 600x300 halved, is marked to serve as one.
    EXPECT_NE(xml.find("<level tiledimagewidth=\"300\" tiledimageheight=\"150\" aspreview=\"true\">"),
              std::string::npos);
    // The document keeps %f, %v and %h open for the viewer, while the level number is already
    // filled in. The address is relative to the folder of the document.
    EXPECT_NE(xml.find("url=\"f1.tiles/%f/l1_%v_%h.jpg\""), std::string::npos) << xml;
}

TEST(TilemillOutputs, ScenesOfOneTourAndGps)
{
    TempDir dir;
    // Just this image carries a position, so the document must tell scenes with one from scenes
    // without.
    ASSERT_TRUE(write_test_image_with_gps(dir / "a.jpg", 400, 200, false, false));
    ASSERT_TRUE(write_test_image(dir / "b [2].jpg", 400, 200));
    ASSERT_TRUE(write_test_image(dir / "c.jpg", 400, 200));
    write_file(dir / "tour.xml.tpl", "<spheon gps=\"[HAVEGPS]\">[SCENES]</spheon>\n");
    write_file(dir / "scene.tpl", "<scene name=\"[BASENAME]\" title=\"[NAME]\" g=\"[HAVEGPS]\"[GPS] />\n");
    write_file(dir / "t.config",
               "makescenes=true\nconverttocube=false\nhtml=false\npreview=false\n"
               "xmltemplate=tour.xml.tpl\nxmltemplate_scene=scene.tpl\nxmlpath=%INPUTPATH%/tour.xml\n");
    // An existing document is what brings up the overwrite question.
    write_file(dir / "tour.xml", "old");
    ProcessResult r = run_in(dir, {"t.config", "a.jpg", "b [2].jpg", "c.jpg"}, "y\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    size_t first = r.out.find("WARNING: overwrite xml file");
    // Must hold before the next search: npos + 1 wraps to 0, which would start that search at the
    // beginning again.
    ASSERT_NE(first, std::string::npos);
    // Three scenes share one document, so a single question, answered by the single "y", covers
    // them all.
    EXPECT_EQ(r.out.find("WARNING: overwrite xml file", first + 1), std::string::npos);
    // One located scene is enough for the outer [HAVEGPS] to be true. A scene without a position
    // still gets the three attributes, empty. The name of "b [2]" has underscores for the space
    // and brackets, while its title keeps the space and writes the brackets as percent codes.
    EXPECT_EQ(
        read_file(dir / "tour.xml"),
        "<spheon gps=\"true\"><scene name=\"a\" title=\"a\" g=\"true\" lat=\"48.51000000\" lng=\"11.25000000\" "
        "heading=\"270.5\" />\n<scene name=\"b__2_\" title=\"b %5B2%5D\" g=\"false\" lat=\"\" lng=\"\" "
        "heading=\"\" />\n<scene name=\"c\" title=\"c\" g=\"false\" lat=\"\" lng=\"\" heading=\"\" />\n</spheon>\n");
}

TEST(TilemillOutputs, KeptDocumentStillGetsItsFiles)
{
    TempDir dir;
    ASSERT_TRUE(write_test_image(dir / "p.jpg", 400, 200));
    write_file(dir / "cfg/tpl.xml", "[IMAGE]");
    write_file(dir / "cfg/skin/logo.png", "png");
    // The settings arrive through an included file in another folder. That file names the template
    // and the logo as seen from cfg, whereas the command line below names the same files from the
    // working folder.
    write_file(dir / "t.config", "include cfg/more.config\n");
    write_file(dir / "cfg/more.config",
               "converttocube=false\nhtml=false\npreview=false\nxmltemplate=tpl.xml\n"
               "xmltemplate_additional_file=skin/logo.png\n");
    write_file(dir / "p.xml", "mine");
    ProcessResult r =
        run_in(dir, {"t.config", "p.jpg", "-xmltemplate=cfg/tpl.xml", "-xmltemplate_additional_file=cfg/skin/logo.png"},
               "n\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(read_file(dir / "p.xml"), "mine");
    // Answering "n" protects the document alone; the additional file is still copied. It lands in
    // skin beside the document, without the cfg part of its source path.
    EXPECT_EQ(read_file(dir / "skin/logo.png"), "png");
}

TEST(TilemillOutputs, DeviceImagesOfCubes)
{
    TempDir dir;
    for (const char* s : {"l", "f", "r", "b", "u", "d"})
        ASSERT_TRUE(write_test_image(dir / (std::string("c_") + s + ".jpg"), 300, 300));
    write_file(dir / "tpl.xml", "[IMAGE]");
    // The phone path has no %s, so six faces would share one file name. The tablet path is left at
    // its default, and the custom image brings its own size, path and document text.
    write_file(dir / "t.config",
               "html=false\npreview=false\nxmltemplate=tpl.xml\nbuildmobileimages=true\n"
               "mobileimagespath=%INPUTPATH%/m/phone.jpg\nbuildtabletimages=true\nbuildtabletres=100\n"
               "customimage[small].size=50\ncustomimage[small].path=%INPUTPATH%/s/%s.jpg\n"
               "customimage[small].xml=<small url=\"[PATH]\"/>\n");
    ProcessResult r = run_in(dir, {"t.config", "c_*.jpg"});
    // The path problem is reported but does not fail the run, and the other device images are
    // still made.
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("\nERROR: mobile image path problem - no cube side placeholder!\n\n"), std::string::npos);
    EXPECT_EQ(size_of(dir / "c.tiles/tablet_u.jpg"), std::make_pair(100, 100));
    EXPECT_EQ(size_of(dir / "s/d.jpg"), std::make_pair(50, 50));
    std::string xml = read_file(dir / "c.xml");
    // The rejected phone images must leave no element behind, or the document would point to files
    // that do not exist.
    EXPECT_EQ(xml.find("<mobile>"), std::string::npos);
    EXPECT_NE(xml.find("\t\t<tablet>\n\t\t\t<cube url=\"c.tiles/tablet_%s.jpg\" />\n\t\t</tablet>\n"),
              std::string::npos)
        << xml;
    // [PATH] becomes the address relative to the document, with %s kept for the viewer to choose
    // the face. The custom text stands last inside the image element.
    EXPECT_NE(xml.find("\t\t<small url=\"s/%s.jpg\"/>\n\t</image>"), std::string::npos) << xml;
}

TEST(TilemillOutputs, ShippedApplicationConfigurations)
{
    TempDir dir;
    const std::string scene = dir / "scene/G1/S1";
    std::filesystem::create_directories(scene + "/cube");
    for (const char* s : {"l", "f", "r", "b", "u", "d"})
        ASSERT_TRUE(write_test_image(scene + "/cube/cube_" + s + ".jpg", 600, 600));
    std::vector<std::string> faces;
    for (const char* s : {"l", "f", "r", "b", "u", "d"}) faces.push_back(scene + "/cube/cube_" + s + ".jpg");
    // The configuration is named without a folder and is not in the temporary folder, so the
    // program has to find it outside the working folder.
    std::vector<std::string> args = {"tpl_multires.config"};
    args.insert(args.end(), faces.begin(), faces.end());
    ProcessResult r = run_in(dir, args);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The faces lie in the cube folder, but the document, the preview and the tiles go one folder
    // up.
    std::string xml = read_file(scene + "/multires.xml");
    EXPECT_NE(xml.find("<preview url=\"preview.jpg\" />"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<cube url=\"tiles/l1_%s_%v_%h.jpg\" />"), std::string::npos) << xml;
    // Six square faces of 256 stacked in one column: 6 * 256 = 1536.
    EXPECT_EQ(size_of(scene + "/preview.jpg"), std::make_pair(256, 1536));

    // The application writes tmp.config from these templates with #PATH# replaced.
    const std::string giga = dir / "GigaImage/S2";
    ASSERT_TRUE(write_test_image(dir / "photo.jpg", 1200, 800));
    std::string config = replace_all_for_test(read_file(app_dir() + "/Command/tpl_GigaImage.config"), "#PATH#", giga);
    // The document template is named through app_dir, because this configuration lies in the
    // temporary folder, away from the shipped templates. The line is appended so that it comes
    // after the settings in the shipped text.
    write_file(dir / "giga.config", config + "xmltemplate=" + app_dir() + "/Command/xml/tpl_gigaimage.xml\n");
    r = run_in(dir, {"giga.config", "photo.jpg"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    xml = read_file(giga + "/scene.xml");
    EXPECT_NE(xml.find("<view "), std::string::npos);
    EXPECT_NE(xml.find("<preview url=\"preview.jpg\" />"), std::string::npos) << xml;
    // The search text ends before the level number, so the check does not depend on how many
    // levels are planned.
    EXPECT_NE(xml.find("<cylinder url=\"tiles/l"), std::string::npos) << xml;
    EXPECT_TRUE(file_exists(giga + "/preview.jpg"));

    // A 3D object: a series of photos of one size as the frames of one image.
    const std::string object = dir / "Object/S3";
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(write_test_image(dir / ("turn" + std::to_string(i) + ".jpg"), 640, 480));
    config = replace_all_for_test(read_file(app_dir() + "/Command/tpl_Object.config"), "#PATH#", object);
    write_file(dir / "object.config", config + "xmltemplate=" + app_dir() + "/Command/xml/tpl_object.xml\n");
    r = run_in(dir, {"object.config", "turn1.jpg", "turn2.jpg", "turn3.jpg"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    xml = read_file(object + "/scene.xml");
    EXPECT_NE(xml.find("<include url=\"%FIRSTXML%/include/object.xml\" />"), std::string::npos) << xml;
    EXPECT_NE(xml.find(" frames=\"3\" frame=\"1\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("url=\"tiles/f%f/l"), std::string::npos) << xml;
    // The frame number is part of the folder name, which keeps the tiles of the three photos apart
    // although their level, row and column numbers repeat.
    EXPECT_TRUE(file_exists(object + "/tiles/f3/l1_1_1.jpg"));
}
