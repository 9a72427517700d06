// The shell's settings file, its texts, the tips and the busy ticker.
#include "orbisto/core/shell/projectopen.h"
#include "orbisto/core/shell/settings.h"
#include "orbisto/core/shell/texts.h"
#include "orbisto/core/tests/fixture.h"

// Checks the shell's settings round trip and its display strings against fixed values. The
// settings tests build small INI files in a temporary folder and pass them through readSettings
// and writeSettings, where an unreadable key falls back alone and foreign keys survive a write.
// The text tests are plain input and output tables for pure functions. The last two tests drive
// objects with memory, TipBook and BusyTickerCounter, so the order of their calls is part of what
// is checked.
TEST(Settings, MissingFileGivesTheDefaults)
{
    TempDir dir;
    const AppSettings s = readSettings(settingsPath(qs(dir.path())));
    EXPECT_TRUE(s.showTip);
    EXPECT_EQ(s.showTipTime, 5);
    EXPECT_EQ(s.xWebMap, QString());
    EXPECT_EQ(s.webMapKey, QString());
    EXPECT_FALSE(s.engName);
    EXPECT_EQ(s.webServerPort, 81);
}

TEST(Settings, WrittenAsOneZeroAndReadBack)
{
    TempDir dir;
    // A section the settings code does not own is there before the write, so that a writer
    // replacing the whole file would lose Keep=yes and fail below.
    write_file(dir / "Config.ini", "[Other]\nKeep=yes\n");
    AppSettings s;
    s.showTip = false;
    s.showTipTime = 12;
    s.xWebMap = QStringLiteral("百度地图");
    s.webMapKey = QStringLiteral("key, with comma");
    s.engName = true;
    s.webServerPort = 8081;
    QString error;
    ASSERT_TRUE(writeSettings(settingsPath(qs(dir.path())), s, &error)) << ss(error);

    const std::string text = read_file(dir / "Config.ini");
    for (const char* line : {"[Config]", "ShowTip=0", "ShowTipTime=12", "[Editor]", "EngName=1", "[WebServer]",
                             "Port=8081", "[WebMap]", "xWebMap=百度地图", "[Other]", "Keep=yes"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    const AppSettings r = readSettings(settingsPath(qs(dir.path())));
    EXPECT_FALSE(r.showTip);
    EXPECT_EQ(r.showTipTime, 12);
    EXPECT_EQ(r.xWebMap, s.xWebMap);
    EXPECT_EQ(r.webMapKey, s.webMapKey);
    EXPECT_TRUE(r.engName);
    EXPECT_EQ(r.webServerPort, 8081);
}

TEST(Settings, EachKeyIsReadOnItsOwn)
{
    TempDir dir;
    write_file(dir / "Config.ini",
               "[Config]\nShowTip=maybe\nShowTipTime=9\n[Editor]\nEngName=1\n[WebMap]\nxWebMap=osm\n"
               "[WebServer]\nPort=99999\n");
    const AppSettings s = readSettings(qs(dir / "Config.ini"));
    EXPECT_TRUE(s.showTip);  // unreadable: default
    EXPECT_EQ(s.showTipTime, 9);
    EXPECT_TRUE(s.engName);
    EXPECT_EQ(s.xWebMap, QStringLiteral("osm"));
    EXPECT_EQ(s.webServerPort, 81);  // out of range: default

    // Keys set by hand: read, and kept as they are when the dialog's keys are written.
    write_file(dir / "hand.ini",
               "[WebMap]\nTileUrl=https://{s}.tiles.example/{z}/{x}/{y}.png\n[SkinSite]\nAddress=http://skins.example/\n");
    AppSettings h = readSettings(qs(dir / "hand.ini"));
    EXPECT_EQ(h.webMapTiles, QStringLiteral("https://{s}.tiles.example/{z}/{x}/{y}.png"));
    EXPECT_EQ(h.skinSiteAddress, QStringLiteral("http://skins.example/"));
    // Clearing the field and writing must leave the file's TileUrl alone: the writer does not
    // store this key, so the address typed by hand comes back on the next read.
    h.webMapTiles.clear();
    QString error;
    ASSERT_TRUE(writeSettings(qs(dir / "hand.ini"), h, &error)) << ss(error);
    EXPECT_EQ(readSettings(qs(dir / "hand.ini")).webMapTiles, QStringLiteral("https://{s}.tiles.example/{z}/{x}/{y}.png"));

    // Switches are read as 0 or 1 and also as true. The word "five" is no number, so only
    // ShowTipTime falls back to 5.
    write_file(dir / "Config.ini", "[Config]\nShowTip=0\nShowTipTime=five\n[Editor]\nEngName=true\n");
    const AppSettings t = readSettings(qs(dir / "Config.ini"));
    EXPECT_FALSE(t.showTip);
    EXPECT_EQ(t.showTipTime, 5);
    EXPECT_TRUE(t.engName);
}

TEST(Settings, UnwritableFileIsReported)
{
    TempDir dir;
    write_file(dir / "file", "x");
    QString error;
    // "file" is a regular file, so nothing can be created below it. This fails even for a user
    // whom folder permissions would not stop.
    EXPECT_FALSE(writeSettings(qs(dir / "file/Config.ini"), AppSettings(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Texts, SizeText)
{
    // The unit is picked from the byte count before rounding: 1048575 is still below 1 MB, so it
    // is divided by 1024 and rounds to "1024 KB". At most two decimals are shown and trailing
    // zeros are dropped.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 Byte"},           {1023, "1023 Byte"},  {1024, "1 KB"},         {1536, "1.5 KB"},
        {1234, "1.21 KB"},       {1048575, "1024 KB"}, {1048576, "1 MB"},      {1310720, "1.25 MB"},
        {1073741823, "1024 MB"}, {1073741824, "1 GB"}, {2684354560, "2.5 GB"}, {5000000000, "4.66 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ss(sizeText(bytes)), text) << bytes;
}

TEST(Texts, GroupedSizes)
{
    EXPECT_EQ(ss(kilobyteText(1536)), "1.50 KB");
    EXPECT_EQ(ss(kilobyteText(0)), "0.00 KB");
    EXPECT_EQ(ss(kilobyteText(qint64(1234567) * 1024)), "1,234,567.00 KB");
    EXPECT_EQ(ss(megabyteText(5 * 1048576 + 512 * 1024)), "5.50 MB");
    // The cast keeps the product, about 12.9 billion, from overflowing int. The extra 10486 bytes
    // are just over 0.01 MB.
    EXPECT_EQ(ss(megabyteText(12345 * qint64(1048576) + 10486)), "12,345.01 MB");
}

TEST(Texts, SceneCount)
{
    auto g = [](const char* caption, const char* count) {
        return GroupItem{QStringLiteral("G"), QString::fromUtf8(caption), QString(), QString::fromUtf8(count)};
    };
    EXPECT_EQ(ss(sceneCountText({g("大堂", "3"), g("客房", "2")})), "5 = 大堂 x 3 + 客房 x 2");
    EXPECT_EQ(ss(sceneCountText({})), "0");
    // Empty, non-numeric and negative counts add nothing and get no term; with no term left, the
    // equals sign goes too.
    EXPECT_EQ(ss(sceneCountText({g("空", ""), g("坏", "x7"), g("负", "-2")})), "0");
    EXPECT_EQ(ss(sceneCountText({g("空", ""), g("大堂", "4"), g("坏", "abc")})), "4 = 大堂 x 4");
    // A caption holding %1 must stay literal, which chained QString::arg calls would not
    // guarantee.
    EXPECT_EQ(ss(sceneCountText({g("%1 x", "1"), g("b", "1")})), "2 = %1 x x 1 + b x 1");
}

TEST(Texts, StatusAndProgress)
{
    AppState s = initialAppState(QStringLiteral("/opt/app"));
    EXPECT_EQ(ss(idleStatusText(s)), "@/opt/app/Projects/");
    s.openProject = QStringLiteral("/opt/app/Projects/tour/");
    s.openGroup = QStringLiteral("G20240101120000");
    EXPECT_EQ(ss(idleStatusText(s)), "G20240101120000@/opt/app/Projects/tour/");

    UnpackProgress p{1536 * 1024, 3 * 1048576, 20 * 1024, 40 * 1024, QStringLiteral("skin/buttons.png")};
    EXPECT_EQ(ss(unpackProgressText(p)), "archive: 1.5 MB of 3 MB, file: 20 KB of 40 KB skin/buttons.png");
    EXPECT_EQ(percentOf(1, 3), 33);
    EXPECT_EQ(percentOf(5, 0), 0);
}

TEST(Tips, EachOnceAndOnlyWhenSwitchedOn)
{
    AppSettings on, off;
    off.showTip = false;
    TipBook book;
    // Asking while tips are switched off does not use the tip up, so the next call still gets it.
    EXPECT_FALSE(book.take(0, off));
    EXPECT_TRUE(book.take(0, on));
    EXPECT_FALSE(book.take(0, on));
    EXPECT_TRUE(book.take(3, on));
    EXPECT_FALSE(book.take(4, on));
    EXPECT_EQ(ss(TipBook::pictureName(1)), "tips/tip_Synedit.png");
}

TEST(BusyTicker, GaugeRunsToNinetyNineAndWraps)
{
    BusyTickerCounter t;
    EXPECT_EQ(t.advance(1), 0);
    EXPECT_EQ(t.advance(4), 1);
    EXPECT_EQ(t.advance(490), 99);
    EXPECT_EQ(t.advance(5), 0);  // the gauge would reach 100
    // The gauge moves one step per five units: the running total is 500 + 1234 = 1734, which makes
    // 346 steps, and 346 modulo 100 is 46.
    EXPECT_EQ(t.advance(1234), 46);
}
