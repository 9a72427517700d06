// The embedded browsers with real pages under Xvfb (WebGL needs a display): the bridge on a
// tour page, the refusal to leave "预览" while its document loads, the preview following the
// open project, new windows, the small preview, the placement and preview pages of the page
// dialog, and a screenshot of the "预览" tab.
#include "orbisto/app/htmlpage/htmlpageview.h"
#include "orbisto/app/itemlistview.h"
#include "orbisto/app/properties/propertymodel.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/scene/scenepropertyeditor.h"
#include "orbisto/app/smallpreviewpanel.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/app/webbridge.h"
#include "orbisto/app/webbrowser.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/project/scenetemplate.h"
#include "orbisto/core/scenes/scenelistmodel.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Doubles as the scene's folder name, the name written into scene.xml and the name recorded in the
// project, so paths built from it in the tests match what makeTour wrote.
constexpr char kSceneName[] = "S20240501093000";

// Fixture for tests that run real pages. Each test finishes its files on disk before it first
// calls window(). The bridge answers synchronously but pages load on their own time, so tests poll
// with waitFor or waitLoaded wherever a page has to get somewhere first.
class WebPreview : public GuiTest {
protected:
    // A project with one scene whose six cube faces are drawn here (none when faces is false);
    // returns the project folder and sets group.
    QString makeTour(const QString& name, bool faces = true)
    {
        // The path is used as a prefix with no separator added, here and in the tests, so it must
        // end in a slash.
        const QString project = makeProject(name);
        QList<GroupItem> groups;
        QString error;
        // EXPECT rather than ASSERT throughout this helper: a fatal assertion returns without a
        // value and does not compile in a function that returns a QString. After a failure the
        // code therefore runs on.
        EXPECT_TRUE(readGroupList(project, &groups, &error)) << ss(error);
        // value(0) gives a default item on an empty list where at(0) would assert, so a failed
        // read above ends in a reported failure and not in a crash.
        group = groups.value(0).name;
        // Both arguments go into one arg call, so a percent sign in the group name is not taken
        // for a placeholder, as it could be with two chained calls.
        const QString scene = project + QStringLiteral("scene/%1/%2/").arg(group, QLatin1String(kSceneName));
        // Makes the scene folder as well as cube inside it, also when no faces are wanted, because
        // scene.xml is written into the scene folder below.
        QDir().mkpath(scene + QStringLiteral("cube"));
        if (faces) {
            // sides and labels run in parallel: index 2 gives cube_r.jpg, the label "右" and,
            // through i * 60, the hue 120. Reordering one array alone would put wrong labels on
            // the faces.
            const char* sides[] = {"l", "f", "r", "b", "u", "d"};
            const char* labels[] = {"左", "前", "右", "后", "上", "下"};
            for (int i = 0; i < 6; ++i) {
                QImage face(512, 512, QImage::Format_RGB32);
                // Hues 0, 60 and so on to 300 keep the six faces apart; ScreenshotOfThePreviewTab
                // relies on this variety when it counts colours.
                face.fill(QColor::fromHsv(i * 60, 150, 220));
                QPainter p(&face);
                p.setPen(QPen(Qt::white, 3));
                // Nine lines each way. The last, at 512, lies one past the final pixel, but the
                // pen is 3 wide, so its edge still shows on the border.
                for (int k = 0; k <= 512; k += 64) {
                    p.drawLine(k, 0, k, 512);
                    p.drawLine(0, k, 512, k);
                }
                QFont f = p.font();
                f.setPixelSize(160);
                p.setFont(f);
                p.drawText(face.rect(), Qt::AlignCenter, QString::fromUtf8(labels[i]));
                // The painter has to let go of the image before it is saved; f and the image
                // itself live only for this turn of the loop.
                p.end();
                EXPECT_TRUE(face.save(scene + QStringLiteral("cube/cube_%1.jpg").arg(QLatin1String(sides[i]))));
            }
        }
        SceneTemplateValues values;
        values.sceneName = QLatin1String(kSceneName);
        EXPECT_TRUE(writeSceneDocument(appDir, scene + QStringLiteral("scene.xml"), values, &error)) << ss(error);
        // Recorded last, when the scene's folder, faces and document are already on disk.
        EXPECT_TRUE(recordImportedScenes(project, group, {{QLatin1String(kSceneName), {}, {}}}, nullptr, &error))
            << ss(error);
        return project;
    }

    // Switches tabs with a mouse click, as a user does, so whatever the window does or refuses on
    // a tab change takes part. Index 4 is "预览", 1 the scene editor.
    void showTab(int index)
    {
        QTabBar* bar = window().pages()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // The path is read as UTF-8 because it may hold Chinese names, as in hotspot[去大厅].ath. An
    // empty result is ambiguous: the browser is blank, the call failed or timed out, or the value
    // itself is empty.
    QString value(Browser b, const char* path) { return window().bridge().JS_GetValue(b, QString::fromUtf8(path)); }

    // Waits until the browser's viewer reports "OK"; returns every load state seen, in order.
    QStringList waitLoaded(Browser b, int timeoutMs = 30000)
    {
        QStringList seen;
        waitFor(
            [&] {
                const QString state = value(b, "ide.loadstate");
                // Only changes are kept: polls of "", "Loading", "Loading", "OK" give three
                // entries. The first poll adds its state even when empty, so callers can use
                // last(). A state that comes and goes between two polls is missed, and after a
                // timeout the last entry is not "OK", which callers must check.
                if (seen.isEmpty() || seen.last() != state) seen << state;
                return state == QStringLiteral("OK");
            },
            timeoutMs);
        return seen;
    }

    // Name of the project's first group, needed for scene paths. Only makeTour sets it; tests that
    // call makeProject directly leave it empty.
    QString group;
};

TEST_F(WebPreview, BridgeOnATourPage)
{
    const QString project = makeTour(QStringLiteral("西湖"));
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("西湖")));
    EXPECT_EQ(value(Browser::Preview, "ide.loadstate"), QString());  // not shown yet: about:blank
    showTab(4);
    const QStringList states = waitLoaded(Browser::Preview);
    ASSERT_EQ(states.last(), QStringLiteral("OK")) << ss(states.join(QLatin1Char(',')));
    // Checked apart from the order below: indexOf gives -1 for a missing state, and -1 would pass
    // as coming before "OK".
    EXPECT_TRUE(states.contains(QStringLiteral("Loading"))) << ss(states.join(QLatin1Char(',')));
    EXPECT_LT(states.indexOf(QStringLiteral("Loading")), states.indexOf(QStringLiteral("OK")));
    EXPECT_EQ(w.browser(Browser::Preview)->url(), QUrl::fromLocalFile(project + QStringLiteral("index.html")));

    // Values are set live and travel unchanged, quotes and all.
    ScriptBridge& bridge = w.bridge();
    bridge.JS_SetValue(Browser::Preview, QStringLiteral("hotspot[spot].ath"), QStringLiteral("30.5"));
    EXPECT_EQ(value(Browser::Preview, "hotspot[spot].ath"), QStringLiteral("30.5"));
    // The text is a"b'c\d</script>%1 漫游. Quotes and the backslash would end or alter a script
    // string if not escaped, %1 would be replaced if the text went through another arg call, and
    // the last two characters need Unicode kept intact.
    const QString odd = QStringLiteral("a\"b'c\\d</script>%1 漫游");
    bridge.JS_SetValue(Browser::Preview, QStringLiteral("note"), odd);
    EXPECT_EQ(value(Browser::Preview, "note"), odd);
    // Changes the same variable through viewer code, which shows that JS_Call reaches the same
    // viewer as JS_SetValue and JS_GetValue.
    bridge.JS_Call(Browser::Preview, QStringLiteral("set(note,'called');"));
    EXPECT_EQ(value(Browser::Preview, "note"), QStringLiteral("called"));
    // The other browsers show nothing.
    EXPECT_EQ(value(Browser::Skin, "ide.loadstate"), QString());
    // The bridge returns at once for a blank browser without running a script, so these checks do
    // not wait for its timeout.
    EXPECT_EQ(value(Browser::SmallPreview, "ide.loadstate"), QString());
}

TEST_F(WebPreview, LeavingThePreviewWhileItLoadsIsRefused)
{
    // A tour whose document never reports completion stays "Loading" however long the test takes
    // (missing faces alone end in an error, which completes the load).
    const QString project = makeTour(QStringLiteral("无图"), false);
    XmlDocument tour;
    QString error;
    ASSERT_TRUE(tour.load(project + QStringLiteral("tour.xml"), &error)) << ss(error);
    // remove_attribute returns false when there is nothing to remove, so this also proves that the
    // tour had the handler. Without that check the page might complete and the refusal below would
    // fail for an unclear reason.
    ASSERT_TRUE(xmlChild(tour.root(), "events").remove_attribute("onloadcomplete"))
        << read_file(ss(project) + "tour.xml");
    ASSERT_TRUE(tour.save(&error)) << ss(error);
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("无图")));
    showTab(4);
    // The page loads tour.xml and then merges the start scene, which says "Loading" again: wait
    // for the scene, or the "OK" set below may come before the scene's "Loading".
    ASSERT_TRUE(waitFor(
        [&] {
            return value(Browser::Preview, "xml.url").endsWith(QStringLiteral("scene.xml")) &&
                   value(Browser::Preview, "ide.loadstate") == QStringLiteral("Loading");
        },
        30000));
    showTab(0);
    EXPECT_EQ(w.pages()->currentIndex(), 4);
    // The same attempt without the mouse and towards another tab: the refusal has to hold for
    // index changes made by code too.
    w.pages()->setCurrentIndex(1);
    EXPECT_EQ(w.pages()->currentIndex(), 4);
    // The refusal must also leave the page alone; emptying the browser while its tab stays in
    // front would end the load being protected.
    EXPECT_FALSE(w.browser(Browser::Preview)->isBlank());

    // Stands in for the completion that the removed handler would have reported; from here on
    // leaving is allowed.
    w.bridge().JS_SetValue(Browser::Preview, QStringLiteral("ide.loadstate"), QStringLiteral("OK"));
    showTab(0);
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    EXPECT_TRUE(waitFor([&] { return w.browser(Browser::Preview)->isBlank(); }));
}

TEST_F(WebPreview, ThePreviewFollowsTheOpenProject)
{
    const QString first = makeProject(QStringLiteral("一"));
    const QString second = makeProject(QStringLiteral("二"));
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("一")));
    showTab(4);
    TWebBrowser* preview = w.browser(Browser::Preview);
    EXPECT_TRUE(waitFor([&] { return preview->url() == QUrl::fromLocalFile(first + QStringLiteral("index.html")); }));
    // The result is not needed, but the wait is: while the page still says "Loading", the click on
    // tab 0 would be refused.
    waitLoaded(Browser::Preview);
    showTab(0);
    EXPECT_TRUE(waitFor([&] { return preview->isBlank(); }));
    select(nodeNamed(QStringLiteral("二")));
    // That nothing happens cannot be polled for, so a fixed pause gives an unwanted load the time
    // to begin.
    QTest::qWait(200);
    EXPECT_TRUE(preview->isBlank()) << "nothing loads while another tab is shown";
    showTab(4);
    EXPECT_TRUE(waitFor([&] { return preview->url() == QUrl::fromLocalFile(second + QStringLiteral("index.html")); }));
}

TEST_F(WebPreview, NewWindowsOpenInTheSameBrowserAndFailedCallsAnswerNothing)
{
    const QString project = makeProject(QStringLiteral("页面"));
    // A page that fails in three ways: ORB_GetValue does not exist, ORB_Call throws, and
    // ORB_SetValue keeps the page busy for 1500 ms before it answers.
    write_file(ss(project) + "plain.html",
               "<html><body><script>"
               "function ORB_Call(c) { throw new Error('broken'); }"
               "function ORB_SetValue(n, v) { var t = Date.now(); while (Date.now() - t < 1500) {} return 'late'; }"
               "</script></body></html>");
    write_file(ss(project) + "other.html", "<html><head><title>other</title></head><body>other</body></html>");
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("页面")));
    // Has to be in place before the tab is shown, since showing it loads this address.
    w.state().previewUrl = project + QStringLiteral("plain.html");
    showTab(4);
    TWebBrowser* preview = w.browser(Browser::Preview);
    QSignalSpy loaded(preview, &QWebEngineView::loadFinished);
    ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); }));

    EXPECT_EQ(value(Browser::Preview, "ide.loadstate"), QString());                   // no such function
    EXPECT_EQ(w.bridge().JS_Call(Browser::Preview, QStringLiteral("x")), QString());  // it throws
    // setTimeout belongs to WebBridge and not to the interface that bridge() returns, hence the
    // cast. With 300 ms the call gives up long before the page answers at 1500 ms, and the late
    // answer finds its wait gone and is dropped. The limit of 1200 below leaves room for a slow
    // machine yet stays under 1500, so passing means the page was not waited for.
    static_cast<WebBridge&>(w.bridge()).setTimeout(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(w.bridge().JS_SetValue(Browser::Preview, QStringLiteral("a"), QStringLiteral("b")), QString());
    EXPECT_LT(clock.elapsed(), 1200) << "the call gave up after its timeout";
    static_cast<WebBridge&>(w.bridge()).setTimeout(3000);

    // The relative address resolves against plain.html, so it means the file beside it in the
    // project folder. The state must follow the browser there, as the last check shows.
    preview->page()->runJavaScript(QStringLiteral("window.open('other.html')"));
    EXPECT_TRUE(waitFor([&] { return preview->url() == QUrl::fromLocalFile(project + QStringLiteral("other.html")); }));
    EXPECT_EQ(w.state().previewUrl, project + QStringLiteral("other.html"));
}

TEST_F(WebPreview, TheSmallPreviewLooksAtTheElementAndDoesNotReloadIt)
{
    const QString project = makeTour(QStringLiteral("热点"));
    const QString scenePath = project + QStringLiteral("scene/%1/%2/scene.xml").arg(group, QLatin1String(kSceneName));
    XmlDocument scene;
    QString error;
    ASSERT_TRUE(scene.load(scenePath, &error)) << ss(error);
    // The two angles differ so that hlookat in pano.xml tells which hotspot the preview was aimed
    // at: 10 for a, 120 for b.
    for (const auto& [name, ath] : {std::pair{"a", "10"}, std::pair{"b", "120"}}) {
        pugi::xml_node h = scene.root().append_child("hotspot");
        xmlSetAttr(h, "name", QLatin1String(name));
        xmlSetAttr(h, "type", QStringLiteral("Image"));
        xmlSetAttr(h, "ath", QLatin1String(ath));
        xmlSetAttr(h, "atv", QStringLiteral("5"));
    }
    ASSERT_TRUE(scene.save(&error)) << ss(error);
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("热点")));
    w.state().openGroup = group;
    w.state().openItem = QLatin1String(kSceneName);
    showTab(1);  // the scene editor's tab, where the small preview shows

    SmallPreviewPanel* small = w.smallPreview();
    TWebBrowser* browser = w.browser(Browser::SmallPreview);
    QSignalSpy starts(browser, &QWebEngineView::loadStarted);
    // Reads pano.xml from disk on every call. The checks follow showNode without a wait, so
    // showNode must have written the file by the time it returns. Empty when the file cannot be
    // loaded.
    const auto panoHlookat = [&] {
        XmlDocument pano;
        QString e;
        return pano.load(project + QStringLiteral("pano.xml"), &e) ? xmlAttr(xmlChild(pano.root(), "view"), "hlookat")
                                                                   : QString();
    };

    small->showNode({flag_Hotspot_Name_Image, 0, 7}, scene.root());
    EXPECT_FALSE(small->isHidden());
    EXPECT_EQ(panoHlookat(), QStringLiteral("10"));
    ASSERT_EQ(waitLoaded(Browser::SmallPreview).last(), QStringLiteral("OK"));
    EXPECT_EQ(starts.size(), 1);

    small->showNode({flag_Hotspot_Name_Image, 0, 7}, scene.root());
    QTest::qWait(300);
    EXPECT_EQ(starts.size(), 1) << "the same element is not loaded again";

    // Set up before the second showNode so that its loadFinished cannot be missed, and after the
    // first load so that only the new document counts.
    QSignalSpy finished(browser, &QWebEngineView::loadFinished);
    small->showNode({flag_HotSpot_Property_Image, 4, 1}, scene.root());
    EXPECT_EQ(panoHlookat(), QStringLiteral("120"));
    // Until the new document has loaded, the old one still answers "OK".
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }, 30000));
    ASSERT_EQ(waitLoaded(Browser::SmallPreview).last(), QStringLiteral("OK"));
    // One start for each of the two elements; the repeated call for the first added none.
    EXPECT_EQ(starts.size(), 2);
    EXPECT_EQ(value(Browser::SmallPreview, "hotspot[b].ath"), QStringLiteral("120"));

    small->hidePreview();
    EXPECT_TRUE(small->isHidden());
    EXPECT_TRUE(waitFor([&] { return browser->isBlank(); }));
}

TEST_F(WebPreview, ThePlacementPagePlacesAHotspotAndThePreviewShowsTheScene)
{
    const QString project = makeTour(QStringLiteral("放置"));
    QImage arrow(64, 32, QImage::Format_ARGB32);
    arrow.fill(Qt::yellow);
    // QImage::save does not create folders.
    QDir().mkpath(project + QStringLiteral("files/hotspot"));
    ASSERT_TRUE(arrow.save(project + QStringLiteral("files/hotspot/arrow.png")));
    TFormMain& w = window();
    const QModelIndex p = nodeNamed(QStringLiteral("放置"));
    expand(p);
    select(model().index(0, 0, model().index(0, 0, p)));
    showTab(1);
    w.findChild<SceneListView*>(QStringLiteral("vstScene"))->setCurrentIndex(w.sceneModel()->index(0, 0));
    auto* tree = w.findChild<TPropertyTree*>(QStringLiteral("vstSceneEditor"));
    TPropertyTreeModel* m = tree->propertyModel();
    // The answer must be waiting before the command runs, because the command asks for the name
    // before it returns.
    answers = {QStringLiteral("去大厅")};
    run("ac_Hotsopt_Add_Image");
    // The command leaves the new hotspot current. This plain index is used to the end of the test
    // and stays usable only while the model neither moves nor rebuilds that row.
    const QModelIndex hotspot = tree->currentIndex();
    ASSERT_EQ(hotspot.data().toString(), QStringLiteral("去大厅"));
    // Finds a property by its name in column 0 but returns the cell in column 1, where the value
    // is edited. An unknown name is reported as a failure and gives an invalid index.
    auto row = [&](const char* name) {
        for (int r = 0; r < m->rowCount(hotspot); ++r)
            if (m->node(m->index(r, 0, hotspot))->data().Name == QLatin1String(name)) return m->index(r, 1, hotspot);
        ADD_FAILURE() << name;
        return QModelIndex();
    };
    auto valueOf = [&](const char* name) { return m->node(row(name))->data().Value; };
    QString error;
    ASSERT_EQ(commitRow(m->node(row("url")), lcScene, QStringLiteral("%FIRSTXML%/files/hotspot/arrow.png"),
                        tree->writer(), &error),
              CommitResult::Written)
        << ss(error);
    tree->setCurrentIndex(hotspot);

    // Opens the row's placement page; answer runs on the loaded page, then the dialog closes.
    auto place = [&](const char* name, std::function<bool(TfrmHtmlPageView*)> answer) {
        // Registered before the click below, since that click returns only once the modal dialog
        // has closed; the values can therefore be checked straight after place.
        whenModal<TfrmHtmlPageView>(
            [&](TfrmHtmlPageView* d) {
                EXPECT_EQ(d->windowTitle(), QStringLiteral("编辑"));
                // The page's document is applied once the viewer knows where it came from.
                EXPECT_TRUE(waitFor([&] { return !d->getValue(QStringLiteral("xml.url")).isEmpty(); }, 30000));
                if (answer(d))
                    d->findChild<QPushButton*>(QStringLiteral("btOK"))->click();
                else
                    d->findChild<QPushButton*>(QStringLiteral("btCancel"))->click();
            },
            30000);
        // From another row, so that the same row edits again.
        tree->setCurrentIndex(hotspot);
        tree->setCurrentIndex(row(name));
        // A fatal assertion leaves only this lambda, which may use one because it returns nothing;
        // the test itself goes on.
        ASSERT_TRUE(waitFor([&] { return qobject_cast<QPushButton*>(tree->activeEditor()); }));
        qobject_cast<QPushButton*>(tree->activeEditor())->click();
    };

    // Turned away and cancelled: nothing changes.
    place("ath", [](TfrmHtmlPageView* d) {
        d->setValue(QStringLiteral("view.hlookat"), QStringLiteral("90"));
        return false;
    });
    EXPECT_EQ(valueOf("ath"), QStringLiteral("0"));
    // The angles: the view's centre becomes ath and atv together.
    place("ath", [&](TfrmHtmlPageView* d) {
        // Still 0, so the 90 of the cancelled dialog was not carried into this one.
        EXPECT_EQ(d->getValue(QStringLiteral("view.hlookat")), QStringLiteral("0"));
        d->setValue(QStringLiteral("view.hlookat"), QStringLiteral("33.5"));
        d->setValue(QStringLiteral("view.vlookat"), QStringLiteral("-7"));
        return true;
    });
    EXPECT_EQ(valueOf("ath"), QStringLiteral("33.5"));
    EXPECT_EQ(valueOf("atv"), QStringLiteral("-7"));
    // The dialog was opened from the ath row, yet atv has to be marked as changed as well.
    EXPECT_TRUE(m->node(row("atv"))->data().Changed);
    // The small preview under the list shows the hotspot where it was placed.
    EXPECT_TRUE(waitFor([&] { return value(Browser::SmallPreview, "hotspot[去大厅].ath") == QStringLiteral("33.5"); }, 30000));

    // The shape: the copy "ide" opens at the hotspot with its picture; its turn and scale come back.
    place("rx", [&](TfrmHtmlPageView* d) {
        EXPECT_EQ(d->getValue(QStringLiteral("hotspot[ide].ath")), QStringLiteral("33.5"));
        EXPECT_TRUE(
            d->getValue(QStringLiteral("hotspot[ide].url")).endsWith(QStringLiteral("files/hotspot/arrow.png")));
        d->setValue(QStringLiteral("hotspot[ide].rx"), QStringLiteral("20"));
        d->setValue(QStringLiteral("hotspot[ide].scale"), QStringLiteral("1.5"));
        // Gives the viewer time to draw the new turn and scale before the picture is taken.
        QTest::qWait(500);
        const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(out);
        EXPECT_TRUE(d->screen()->grabWindow(d->winId()).save(out + QStringLiteral("/orbisto_placement.png")));
        return true;
    });
    EXPECT_EQ(valueOf("rx"), QStringLiteral("20"));
    EXPECT_EQ(valueOf("scale"), QStringLiteral("1.5"));
    // ry was not touched on the page and keeps its value.
    EXPECT_EQ(valueOf("ry"), QStringLiteral("0"));
    XmlDocument saved;
    // Loads the file afresh, which proves that the placement was saved and not only shown in the
    // tree.
    ASSERT_TRUE(
        saved.load(project + QStringLiteral("scene/%1/%2/scene.xml").arg(group, QLatin1String(kSceneName)), &error))
        << ss(error);
    const pugi::xml_node written = xmlFind(saved.root(), "hotspot");
    EXPECT_EQ(xmlAttr(written, "ath"), QStringLiteral("33.5"));
    EXPECT_EQ(xmlAttr(written, "rx"), QStringLiteral("20"));
    EXPECT_EQ(xmlAttr(written, "scale"), QStringLiteral("1.5"));

    // "预览该场景" shows the scene in the dialog's preview mode.
    whenModal<TfrmHtmlPageView>(
        [&](TfrmHtmlPageView* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("预览"));
            EXPECT_TRUE(
                waitFor([&] { return d->getValue(QStringLiteral("ide.loadstate")) == QStringLiteral("OK"); }, 30000));
            EXPECT_EQ(d->getValue(QStringLiteral("hotspot[去大厅].ath")), QStringLiteral("33.5"));
            d->findChild<QPushButton*>(QStringLiteral("btClose"))->click();
        },
        30000);
    ASSERT_TRUE(w.command("ac_ScenePreview")->isEnabled());
    run("ac_ScenePreview");
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}

TEST_F(WebPreview, TheWebMapPicksTheScenesPlace)
{
    const QString project = makeTour(QStringLiteral("地图"));
    TFormMain& w = window();
    const QModelIndex p = nodeNamed(QStringLiteral("地图"));
    expand(p);
    select(model().index(0, 0, model().index(0, 0, p)));
    showTab(1);
    w.findChild<SceneListView*>(QStringLiteral("vstScene"))->setCurrentIndex(w.sceneModel()->index(0, 0));
    auto* tree = w.findChild<TPropertyTree*>(QStringLiteral("vstSceneEditor"));
    TPropertyTreeModel* m = tree->propertyModel();
    const QModelIndex location = m->index(1, 0);
    auto row = [&](const char* name) {
        for (int r = 0; r < m->rowCount(location); ++r)
            if (m->node(m->index(r, 0, location))->data().Name == QLatin1String(name)) return m->index(r, 1, location);
        return QModelIndex();
    };
    whenModal<TfrmHtmlPageView>(
        [&](TfrmHtmlPageView* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("在线地图"));
            EXPECT_EQ(d->browser()->url().fileName(), QStringLiteral("WebMap.html"));
            // Opened at the scene's place (none yet: 0, 0); the user moves the marker.
            EXPECT_TRUE(waitFor([&] { return d->getValue(QStringLiteral("lng")) == QStringLiteral("0"); }, 30000));
            d->setValue(QStringLiteral("lng"), QStringLiteral("120.155"));
            d->setValue(QStringLiteral("lat"), QStringLiteral("30.25"));
            const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
            QDir().mkpath(out);
            QTest::qWait(1500);  // the software renderer's frames come slowly
            EXPECT_TRUE(d->screen()->grabWindow(d->winId()).save(out + QStringLiteral("/orbisto_webmap.png")));
            d->findChild<QPushButton*>(QStringLiteral("btOK"))->click();
        },
        30000);
    tree->setCurrentIndex(location);
    tree->setCurrentIndex(row("gps_lon"));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<QPushButton*>(tree->activeEditor()); }));
    // Only the longitude row is opened, but accepting the map fills in both coordinates before
    // this click returns.
    qobject_cast<QPushButton*>(tree->activeEditor())->click();
    EXPECT_EQ(m->node(row("gps_lon"))->data().Value, QStringLiteral("120.155"));
    EXPECT_EQ(m->node(row("gps_lat"))->data().Value, QStringLiteral("30.25"));
    XmlDocument saved;
    QString error;
    ASSERT_TRUE(
        saved.load(project + QStringLiteral("scene/%1/%2/scene.xml").arg(group, QLatin1String(kSceneName)), &error));
    EXPECT_EQ(xmlAttr(xmlFind(saved.root(), "location"), "gps_lat"), QStringLiteral("30.25"));
    // The project's list of scene positions has to be updated along with scene.xml.
    EXPECT_NE(read_file(ss(project) + "scene/SceneList_Gps.json").find("120.155"), std::string::npos);
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}

TEST_F(WebPreview, ScreenshotOfThePreviewTab)
{
    makeTour(QStringLiteral("西湖十景"));
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("西湖十景")));
    showTab(4);
    ASSERT_EQ(waitLoaded(Browser::Preview).last(), QStringLiteral("OK"));
    // "OK" reports the end of loading, not a drawn frame, so the renderer gets some time before
    // the shot.
    QTest::qWait(700);
    const QImage shot = w.screen()->grabWindow(w.winId()).toImage();
    const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(out);
    ASSERT_TRUE(shot.save(out + QStringLiteral("/orbisto_preview.png")));
    // The panorama is drawn: the browser's middle shows the faces' colours, not one blank colour.
    TWebBrowser* preview = w.browser(Browser::Preview);
    // Widget positions are in logical pixels, the shot is in physical ones. At a ratio of 2, a
    // browser at (10, 100) starts at (20, 200) in the picture.
    const QRect area(preview->mapTo(&w, QPoint(0, 0)) * shot.devicePixelRatio(),
                     preview->size() * shot.devicePixelRatio());
    QSet<QRgb> colours;
    // Samples every ninth pixel each way. The mask drops alpha and the low four bits of each
    // channel, so slight shading does not count as a new colour: a3b5c7 and a8b0cc both become
    // a0b0c0. An evenly blank page would give a single entry.
    for (int y = area.top(); y < area.bottom(); y += 9)
        for (int x = area.left(); x < area.right(); x += 9) colours.insert(shot.pixel(x, y) & 0xf0f0f0);
    EXPECT_GT(colours.size(), 8);
}

}  // namespace
