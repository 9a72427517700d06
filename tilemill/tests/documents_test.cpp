/*
 * Checks the XML text built for each panorama type, along with the escaping and relative paths
 * used in it. A Fixture holds default settings and a made-up panorama; a test changes settings or
 * fields, then calls image(), which plans the levels and builds the element from the current
 * state. No image files are needed, since only sizes and names go in.
 */
#include "tilemill/documents.h"
#include "testsupport/testsupport.h"
#include "tilemill/run.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    TilingSettings s;
    PanoramaInput pano;
    PanoramaJob job;
    LevelPlan plan;

    // The tile path is expanded here, so a later change to tilepath would not reach the job.
    Fixture(PanoType type, int w, int h, double hfov = 360, double vfov = 180)
    {
        pano.type = type;
        pano.width = w;
        pano.height = h;
        pano.hfov = hfov;
        pano.vfov = vfov;
        job.base = job.raw_base = "pano";
        job.full_base = "/t/pano";
        job.xml_path = "/t/pano.xml";
        job.html_path = "/t/pano.html";
        job.tile_path = expand_input_placeholders(s.tilepath, job.full_base, job.base);
    }
    // Plans afresh on each call, so one fixture can be rendered again after a setting changes.
    std::string image()
    {
        plan = plan_levels(pano.type, pano.width, pano.height, s);
        return build_image_element(s, pano, job, plan, "");
    }
};

}  // namespace

TEST(Documents, EscapingAndRelativePaths)
{
    EXPECT_EQ(xml_escape("a&b<c>'\"[x]"), "a&amp;b&lt;c&gt;&apos;&quot;%5Bx%5D");
    EXPECT_EQ(relative_path("/t/pano.xml", "/t/pano.tiles/l1_%0v.jpg"), "pano.tiles/l1_%0v.jpg");
    EXPECT_EQ(relative_path("/t/a/b/x.html", "/t/c/x.xml"), "../../c/x.xml");
    // "ab" and "ac" share a letter but no folder, so the comparison has to go by whole folder
    // names.
    EXPECT_EQ(relative_path("/t/ab/x.html", "/t/ac/x.xml"), "../ac/x.xml");
    EXPECT_EQ(relative_path("/t/./a/../x.html", "/t/x.xml"), "x.xml");
    // With different drives there is no relative way, and the target comes back unchanged.
    EXPECT_EQ(relative_path("C:/t/x.xml", "D:/t/y.jpg"), "D:/t/y.jpg");
}

TEST(Documents, SphereImageElement)
{
    // Three levels are expected, each half the one before, listed largest first although l1 names
    // the smallest.
    Fixture f(pano_sphere, 8000, 4000);
    EXPECT_EQ(f.image(),
              "<image type=\"SPHERE\" multires=\"true\" tilesize=\"500\" progressive=\"true\">\n"
              "[TABS]\t<level tiledimagewidth=\"8000\" tiledimageheight=\"4000\">\n"
              "[TABS]\t\t<sphere url=\"pano.tiles/l3_%0v_%0h.jpg\" />\n"
              "[TABS]\t</level>\n"
              "[TABS]\t<level tiledimagewidth=\"4000\" tiledimageheight=\"2000\">\n"
              "[TABS]\t\t<sphere url=\"pano.tiles/l2_%0v_%0h.jpg\" />\n"
              "[TABS]\t</level>\n"
              "[TABS]\t<level tiledimagewidth=\"2000\" tiledimageheight=\"1000\">\n"
              "[TABS]\t\t<sphere url=\"pano.tiles/l1_%0v_%0h.jpg\" />\n"
              "[TABS]\t</level>\n"
              "[TABS]</image>");
}

TEST(Documents, CubeShortAndLongSyntax)
{
    Fixture f(pano_cube, 1000, 1000);
    // A base index of 0 has to appear as baseindex; the sphere test, which keeps the default,
    // expects no such attribute.
    apply_setting(f.s, "indexbase", "0");
    std::string shortform = f.image();
    EXPECT_NE(shortform.find("<image type=\"CUBE\" multires=\"true\" tilesize=\"500\" baseindex=\"0\" "
                             "progressive=\"false\">\n"),
              std::string::npos);
    EXPECT_NE(shortform.find("[TABS]\t\t<cube url=\"pano.tiles/l1_%s_%v_%h.jpg\" />\n"), std::string::npos);
    apply_setting(f.s, "cubeshortsyntax", "false");
    std::string longform = f.image();
    EXPECT_NE(longform.find("[TABS]\t\t<left  url=\"pano.tiles/l1_l_%v_%h.jpg\" />\n"
                            "[TABS]\t\t<front url=\"pano.tiles/l1_f_%v_%h.jpg\" />\n"),
              std::string::npos);
    EXPECT_NE(longform.find("[TABS]\t\t<up    url=\"pano.tiles/l1_u_%v_%h.jpg\" />\n"), std::string::npos);
}

TEST(Documents, PartialFieldsOfView)
{
    // The vfov of 0 is worked out from the proportions: 90 * 1000 / 4000 = 22.5.
    Fixture flat(pano_flat, 4000, 1000, 90, 0);
    apply_setting(flat.s, "multires", "false");
    EXPECT_EQ(flat.image().substr(0, 64), "<image hfov=\"90.00\" vfov=\"22.500000\" voffset=\"0.00\">\n[TABS]\t<cyl");
    // A cylinder needs the arctangent: 6000 pixels over 120 degrees give a radius of about 2864.8,
    // and 2 * atan(1000 / 2864.8) is about 38.4847 degrees.
    Fixture cyl(pano_cylinder, 6000, 2000, 120, 0);
    cyl.pano.voffset = -5;
    std::string head = cyl.image();
    EXPECT_EQ(head.substr(0, head.find('>')),
              "<image type=\"CYLINDER\" hfov=\"120.00\" vfov=\"38.484701\" voffset=\"-5.00\" multires=\"true\" "
              "tilesize=\"750\" progressive=\"true\"");
    // At a full 360 degrees a partial sphere is written without field of view attributes.
    Fixture partial(pano_partial_sphere, 4000, 1000, 360, 0);
    EXPECT_EQ(partial.image().substr(0, 30), "<image type=\"SPHERE\" multires=");
}
