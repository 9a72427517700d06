// Item preparation: the photo's EXIF values (with and without an EXIF block, every hemisphere),
// the new folder and its small picture; the small pictures of a scene.
#include "orbisto/core/import/itemprep.h"
#include "orbisto/core/import/smallpictures.h"
#include "orbisto/core/import/tests/importfixture.h"

#include <QDir>
#include <QImage>
#include <regex>

TEST(PhotoExif, ValuesAndHemispheres)
{
    TempDir dir;
    struct Case {
        char latRef, lonRef;
        const char *lat, *lon;
    } cases[] = {
        {'S', 'E', "-33.86500000", "151.21000000"},  // Sydney
        {'N', 'W', "33.86500000", "-151.21000000"},
        {'N', 'E', "33.86500000", "151.21000000"},
    };
    for (const Case& c : cases) {
        TestExif x;
        x.dateTime = "2024:05:01 09:30:00";
        x.exposure = 1.0 / 125;
        x.fNumber = 8;
        x.iso = 200;
        x.latRef = c.latRef;
        x.lonRef = c.lonRef;
        x.lat[0] = 33, x.lat[1] = 51, x.lat[2] = 54;
        x.lon[0] = 151, x.lon[1] = 12, x.lon[2] = 36;
        makeJpeg(dir / "gps.jpg", 64, 32, x);
        const PhotoExif e = readPhotoExif(qs(dir / "gps.jpg"));
        EXPECT_EQ(e.camerTime, "2024:05:01 09:30:00");
        EXPECT_EQ(e.shutter, "1/125");
        EXPECT_EQ(e.aperture, "F8");
        EXPECT_EQ(e.iso, "200");
        EXPECT_EQ(e.lat, c.lat) << c.latRef;
        EXPECT_EQ(e.lon, c.lon) << c.lonRef;
    }

    // Without an EXIF block, with a partial one, and with no picture at all: empty values.
    makeJpeg(dir / "plain.jpg", 64, 32);
    TestExif onlyTime;
    onlyTime.dateTime = " 2020:01:02 03:04:05 ";
    makeJpeg(dir / "time.jpg", 64, 32, onlyTime);
    write_file(dir / "text.jpg", "not a picture");
    for (const char* name : {"plain.jpg", "time.jpg", "text.jpg", "missing.jpg"}) {
        const PhotoExif e = readPhotoExif(qs(dir / name));
        EXPECT_EQ(e.camerTime, std::string(name) == "time.jpg" ? "2020:01:02 03:04:05" : "") << name;
        EXPECT_TRUE(e.shutter.isEmpty() && e.aperture.isEmpty() && e.iso.isEmpty()) << name;
        EXPECT_TRUE(e.lat.isEmpty() && e.lon.isEmpty()) << name;
    }
}

TEST(ItemPreparation, MakesTheFolderAndItsSmallPicture)
{
    TempDir dir;
    makeJpeg(dir / "pano.jpg", 2000, 1000);
    PreparedItem item;
    QString error;
    ASSERT_TRUE(prepareItem(qs(dir / "pano.jpg"), qs(dir / "object"), kSmallPanoWidth, &item, &error)) << ss(error);
    item.waitForSmallPicture();
    EXPECT_TRUE(std::regex_match(ss(item.name), std::regex("S\\d{14}")));
    EXPECT_EQ(item.folder, qs(dir / "object/") + item.name + "/");
    EXPECT_EQ(pictureSize(ss(item.folder) + "ide_SmallPano.bmp"), QSize(160, 80));

    // A second item in the same second gets a name of its own; a picture that cannot be read
    // leaves the folder without a small picture.
    write_file(dir / "broken.jpg", "\xFF\xD8\xFF not really");
    PreparedItem second;
    ASSERT_TRUE(prepareItem(qs(dir / "broken.jpg"), qs(dir / "object"), kSmallPanoWidth, &second, &error));
    second.waitForSmallPicture();
    EXPECT_NE(second.name, item.name);
    EXPECT_TRUE(QDir(second.folder).exists());
    EXPECT_FALSE(file_exists(ss(second.folder) + "ide_SmallPano.bmp"));

    // A very wide picture still gets a picture one pixel high.
    makeJpeg(dir / "wide.jpg", 20000, 100);
    ASSERT_TRUE(makeSmallPicture(qs(dir / "wide.jpg"), qs(dir / "wide.bmp"), 160, &error)) << ss(error);
    EXPECT_EQ(pictureSize(dir / "wide.bmp"), QSize(160, 1));
}

TEST(SmallPictures, SceneAndFaceThumbnails)
{
    TempDir dir;
    const QString scene = qs(dir / "S1");
    // The front face: top half red, bottom half blue; the thumbnail shows the bottom band.
    QImage face(600, 600, QImage::Format_RGB32);
    face.fill(Qt::red);
    for (int y = 300; y < 600; ++y)
        for (int x = 0; x < 600; ++x) face.setPixel(x, y, qRgb(0, 0, 255));
    QDir().mkpath(scene + "/cube");
    ASSERT_TRUE(face.save(scene + "/cube/cube_f.jpg", "JPEG", 95));
    makeJpeg(dir / "S1/cube/cube_l.jpg", 300, 300);
    makeJpeg(dir / "S1/cube/cube_u.jpg", 300, 300);

    QString error;
    ASSERT_TRUE(makeSceneThumbnails(scene, QLatin1Char('f'), &error)) << ss(error);
    EXPECT_EQ(pictureSize(dir / "S1/ThumbImage.jpg"), QSize(140, 105));
    EXPECT_EQ(pictureSize(dir / "S1/ide_ThumbImage.bmp"), QSize(107, 80));
    // The band is 450 of 600 rows: a third red above two thirds blue.
    const QImage thumb(scene + "/ide_ThumbImage.bmp");
    EXPECT_GT(qRed(thumb.pixel(50, 5)), 200);
    EXPECT_GT(qBlue(thumb.pixel(50, 70)), 200);
    EXPECT_LT(qRed(thumb.pixel(50, 70)), 60);

    const std::string before = read_file(dir / "S1/ThumbImage.jpg");
    ASSERT_TRUE(makeSceneThumbnails(scene, QLatin1Char('l'), &error));
    const std::string left = read_file(dir / "S1/ThumbImage.jpg");
    EXPECT_NE(left, before);
    ASSERT_TRUE(makeSceneThumbnails(scene, QLatin1Char('b'), &error));  // no such face: nothing happens
    EXPECT_EQ(read_file(dir / "S1/ThumbImage.jpg"), left);

    ASSERT_TRUE(makeFaceThumbnails(scene, FaceThumbnails::Both, &error)) << ss(error);
    EXPECT_EQ(pictureSize(dir / "S1/ide_cube_u.bmp"), QSize(80, 80));
    EXPECT_FALSE(file_exists(dir / "S1/ide_cube_d.bmp"));  // the down face is missing

    write_file(dir / "S1/cube/cube_d.jpg", "garbage");
    EXPECT_FALSE(makeFaceThumbnails(scene, FaceThumbnails::Down, &error));
    EXPECT_NE(error.indexOf("cube_d.jpg"), -1);
}
