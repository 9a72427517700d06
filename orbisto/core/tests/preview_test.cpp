// The preview's pure rules: server addresses and their QR code.
#include "orbisto/core/preview/qrcode.h"
#include "orbisto/core/preview/serveraddress.h"
#include "orbisto/testing/qtstrings.h"

#include <gtest/gtest.h>

namespace {

// These tests treat the preview's rules as plain functions of their input: building addresses,
// sorting network interfaces, drawing QR codes, and deciding what each embedded browser may show.
// Navigation has two halves that must agree: a guard that allows or refuses a page for a tab, and
// a plan that says which browsers to blank and what to load when the tab changes. Only the list of
// local addresses depends on the machine running the tests.
TEST(ServerAddress, LinksAndInterfaceOrder)
{
    EXPECT_EQ(ss(serverAddress(QStringLiteral("192.168.1.20"), 81)), "http://192.168.1.20:81/");
    EXPECT_EQ(ss(html5Address(QStringLiteral("http://192.168.1.20:81/"))),
              "http://192.168.1.20:81/index.html?html5=always");

    // The sort moves docker0, tun0 and br-4f2a behind the others and otherwise keeps the given
    // order, which is why wlan0 stays ahead of eth0.
    const QList<LanAddress> ordered = orderLanAddresses({{QStringLiteral("docker0"), QStringLiteral("172.17.0.1")},
                                                         {QStringLiteral("wlan0"), QStringLiteral("192.168.1.20")},
                                                         {QStringLiteral("tun0"), QStringLiteral("10.8.0.2")},
                                                         {QStringLiteral("eth0"), QStringLiteral("192.168.1.21")},
                                                         {QStringLiteral("br-4f2a"), QStringLiteral("172.18.0.1")}});
    QStringList names;
    for (const LanAddress& a : ordered) names << a.interfaceName;
    EXPECT_EQ(names, QStringList({"wlan0", "eth0", "docker0", "tun0", "br-4f2a"}));

    const QList<LanAddress> here = lanAddresses();
    // There must be an address to offer even on a machine without a network, where loopback is the
    // one entry.
    ASSERT_FALSE(here.isEmpty());
    for (const LanAddress& a : here) {
        if (a.ip == QStringLiteral("127.0.0.1")) {
            EXPECT_EQ(here.size(), 1) << "loopback only when nothing else is up";
        }
    }
}

// The three finder patterns sit in three corners: what a camera looks for first.
TEST(QrCode, FinderPatternsQuietZoneAndScale)
{
    int n = 0;
    // The modules come row by row, so the one at x, y has index y * n + x.
    const std::vector<bool> m = qrModules(QStringLiteral("http://192.168.100.200:8081/"), &n);
    ASSERT_GE(n, 21);
    // Version v has 17 + 4v modules a side, so 21 is the smallest size.
    ASSERT_EQ((n - 17) % 4, 0);  // a valid version's size
    // A finder is a dark outer ring, a light ring inside it and a dark core of 3 by 3.
    auto finderAt = [&](int left, int top) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
                const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                if (m[size_t((top + y) * n + left + x)] != (ring || core)) return false;
            }
        return true;
    };
    EXPECT_TRUE(finderAt(0, 0));
    EXPECT_TRUE(finderAt(n - 7, 0));
    EXPECT_TRUE(finderAt(0, n - 7));
    // The corner without a finder is what tells a reader which way up the code is.
    EXPECT_FALSE(finderAt(n - 7, n - 7));

    const QImage image = qrCodeImage(QStringLiteral("http://192.168.100.200:8081/"), 3);
    // Four light modules on each side add 8; with n = 25 and 3 pixels a module the width would be
    // 33 * 3 = 99.
    ASSERT_EQ(image.width(), (n + 8) * 3);
    EXPECT_EQ(image.pixelColor(4 * 3 - 1, 4 * 3 - 1), QColor(Qt::white));  // quiet zone
    EXPECT_EQ(image.pixelColor(4 * 3, 4 * 3), QColor(Qt::black));          // first finder module
    // One line of text holds two rows of modules, rounded up: 33 rows would take 17 lines.
    EXPECT_EQ(qrCodeText(QStringLiteral("http://192.168.100.200:8081/")).count(QLatin1Char('\n')), (n + 8 + 1) / 2);
}

}  // namespace

#include "orbisto/core/preview/navigation.h"

namespace {

TEST(PreviewNavigation, GuardsByTabAndSubTab)
{
    const QUrl page = QUrl::fromLocalFile(QStringLiteral("/p/index.html"));
    struct Case {
        Browser browser;
        PageTab tab;
        int subTab;
        bool allowed;
    } cases[] = {
        {Browser::Preview, PageTab::Preview, 0, true},   {Browser::Preview, PageTab::Scene, 0, false},
        {Browser::Preview, PageTab::Skin, 2, false},     {Browser::Skin, PageTab::Skin, 0, true},
        {Browser::Skin, PageTab::Skin, 2, true},         {Browser::Skin, PageTab::Preview, 0, false},
        {Browser::SkinSite, PageTab::Skin, 2, true},     {Browser::SkinSite, PageTab::Skin, 1, false},
        {Browser::SkinSite, PageTab::Project, 2, false}, {Browser::SmallPreview, PageTab::Project, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(navigationAllowed(c.browser, page, c.tab, c.subTab), c.allowed) << int(c.browser) << int(c.tab);
        // Blanking a browser is itself a navigation, so about:blank has to pass on every tab, or
        // the tab change plans could not be carried out.
        EXPECT_TRUE(navigationAllowed(c.browser, QUrl(QStringLiteral("about:blank")), c.tab, c.subTab));
    }
}

TEST(PreviewNavigation, TabChangePlans)
{
    using B = Browser;
    const TabChangePlan project = planTabChange(PageTab::Project, 0);
    EXPECT_EQ(project.blank, QList<B>({B::Preview, B::Skin, B::SkinSite}));
    EXPECT_TRUE(project.refreshSummary);
    EXPECT_FALSE(project.loadPreview);

    const TabChangePlan skin = planTabChange(PageTab::Skin, 0);
    // The browser about to be shown is left out of the blank list.
    EXPECT_EQ(skin.blank, QList<B>({B::Preview, B::SkinSite}));
    EXPECT_TRUE(skin.loadSkinView);
    EXPECT_FALSE(skin.loadSkinSite);
    const TabChangePlan site = planTabChange(PageTab::Skin, kSkinSiteSubTab);
    // On the site's sub tab the skin browser is not blanked either, unlike the site browser in the
    // plan above.
    EXPECT_EQ(site.blank, QList<B>({B::Preview}));
    EXPECT_TRUE(site.loadSkinSite);

    const TabChangePlan preview = planTabChange(PageTab::Preview, 2);
    EXPECT_EQ(preview.blank, QList<B>({B::Skin, B::SkinSite}));
    EXPECT_TRUE(preview.loadPreview);

    for (PageTab other : {PageTab::Scene, PageTab::PlaneMap}) {
        // The sub tab number counts only together with its tab: 2 loads nothing here.
        const TabChangePlan plan = planTabChange(other, 2);
        EXPECT_EQ(plan.blank, QList<B>({B::Preview, B::Skin, B::SkinSite}));
        EXPECT_FALSE(plan.loadPreview || plan.loadSkinView || plan.loadSkinSite || plan.refreshSummary);
    }

    // The preview URL is kept as a path for project pages and as the address otherwise.
    const QString path = QStringLiteral("/work/Projects/漫游 1/index.html");
    // The space and the Chinese characters must survive the round trip without percent signs.
    EXPECT_EQ(previewUrlOf(previewPageUrl(path)), path);
    const QString query = QUrl::fromLocalFile(path).toString() + QStringLiteral("?html5=always");
    // Cutting this one down to a path would lose the query, so the whole address is kept.
    EXPECT_EQ(previewUrlOf(previewPageUrl(query)), query);
    EXPECT_EQ(ss(previewUrlOf(QUrl(QStringLiteral("http://example.org/a")))), "http://example.org/a");
}

}  // namespace
