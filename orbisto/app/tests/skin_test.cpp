// The "皮肤" tab in the window: the structure tree of the template's skin, its commands with their
// boxes, dragging layers, the layer and style rows written to skin.xml, and the library's save,
// list, use and delete.
#include "orbisto/app/codeeditor/codeeditorwindow.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/skin/skineditor.h"
#include "orbisto/app/skin/skinlibrarypage.h"
#include "orbisto/app/skin/skinsavedialog.h"
#include "orbisto/app/skin/skinstructuretree.h"
#include "orbisto/app/skinpage.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/app/webbridge.h"
#include "orbisto/app/webbrowser.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <Qsci/qsciscintilla.h>
#include <QRegularExpression>
#include <QScreen>
#include <QWebEnginePage>
#include <QTabWidget>
#include <QTest>

namespace {

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    if (!menu) return texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts.append(a->text() + (a->isEnabled() ? "" : " (off)"));
    delete menu;
    return texts;
}

}  // namespace

class SkinTab : public GuiTest {
protected:
    void open(const QString& name = QStringLiteral("西湖"))
    {
        project = makeProject(name);
        select(nodeNamed(name));
        ASSERT_TRUE(reported.isEmpty()) << ss(reported.join('\n'));
        window().pages()->setCurrentIndex(3);  // rows are edited only where they can be seen
        editor = window().skinEditor();
        tree = editor->structureTree();
        rows = editor->propertyTree();
    }
    QTreeWidgetItem* node(TSkinType type, const QString& name = QString()) { return editor->nodeOf(type, name); }
    // The children of a node as "caption" lines, nested ones indented.
    QStringList shown(QTreeWidgetItem* item, int depth = 0)
    {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i) {
            out.append(QString(depth * 2, QLatin1Char(' ')) + item->child(i)->text(0));
            out += shown(item->child(i), depth + 1);
        }
        return out;
    }
    // The layers of skin.xml as "name zorder [parent]" in file order.
    QStringList layers()
    {
        XmlDocument doc;
        QString error;
        EXPECT_TRUE(doc.load(project + QStringLiteral("skin/skin.xml"), &error)) << ss(error);
        QStringList out;
        for (const pugi::xml_node l : xmlChildren(doc.root(), "layer"))
            out.append(xmlAttr(l, "caption") + QLatin1Char(' ') + xmlAttr(l, "zorder") + QStringLiteral(" [") +
                       xmlAttr(l, "parent") + QLatin1Char(']'));
        return out;
    }
    std::string skinFile() { return read_file(ss(project + "skin/skin.xml")); }
    QModelIndex rowNamed(const QString& name)
    {
        TPropertyTreeModel* m = rows->propertyModel();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->node(m->index(r, 0))->data().Name == name) return m->index(r, 0);
        return QModelIndex();
    }
    // Types value into the row's text box and commits it with Enter.
    void typeInto(const QModelIndex& row, const QString& value)
    {
        rows->setCurrentIndex(QModelIndex());
        rows->setCurrentIndex(row);
        ASSERT_TRUE(waitFor([&] { return rows->activeEditor() != nullptr; })) << ss(rows->propertyModel()->node(row)->data().Name);
        auto* box = rows->activeEditor()->findChild<QLineEdit*>();
        if (!box) box = qobject_cast<QLineEdit*>(rows->activeEditor());
        if (!box) {
            auto* list = qobject_cast<QComboBox*>(rows->activeEditor());
            ASSERT_TRUE(list && list->isEditable());
            box = list->lineEdit();
        }
        box->setText(value);
        QTest::keyClick(box, Qt::Key_Return);
    }

    QString project;
    TSkinEditor* editor = nullptr;
    TSkinStructureTree* tree = nullptr;
    TPropertyTree* rows = nullptr;
};

TEST_F(SkinTab, TheTemplateSkinAndTheCommandsOfItsTree)
{
    open();
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    QStringList tops;
    for (int i = 0; i < 5; ++i) tops.append(tree->topLevelItem(i)->text(0));
    EXPECT_EQ(tops, QStringList({"显示图层", "动作事件", "风格", "数据", "素材文件"}));
    EXPECT_TRUE(node(stLayer)->isExpanded());
    EXPECT_EQ(shown(node(stLayer)), QStringList({"工具栏", "  放大", "  缩小", "  复位", "  说明"}));
    EXPECT_EQ(shown(node(stAction)).size(), 3);
    EXPECT_EQ(shown(node(stResFile)), QStringList({"skin/buttons.png"}));

    // Enabling follows the focused node; the menu carries the same commands.
    tree->setCurrentItem(node(stAction));
    EXPECT_EQ(menuTexts(editor->viewerMenu(node(stAction))),
              QStringList({"新建图层 (off)", "更改标识 (off)", "新增动作", "新建风格 (off)", "新增数据 (off)",
                           "删除 (off)", "导出", "刷新"}));
    tree->setCurrentItem(node(stLayer, "orbhome"));
    EXPECT_EQ(rows->propertyModel()->rowCount(), 51);
    const SkinCommands c = editor->commandStates();
    EXPECT_TRUE(c.newLayer && c.changeCaption && c.remove && !c.newAction);

    // A new layer under "显示图层" goes first; the file has it and the bar renumbered.
    tree->setCurrentItem(node(stLayer));
    answers = {QStringLiteral("  标题  ")};
    editor->miNewLayerClick();
    EXPECT_EQ(asked.last(), QStringLiteral("图层名称|名称|"));
    EXPECT_EQ(shown(node(stLayer)).mid(0, 2), QStringList({"标题", "工具栏"}));
    EXPECT_TRUE(layers().contains(QStringLiteral("标题 2 []"))) << ss(layers().join(','));
    EXPECT_TRUE(layers().contains(QStringLiteral("工具栏 1 []")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<layer name=\"[a-z]{15}\""))
                    .match(QString::fromStdString(skinFile()))
                    .hasMatch());

    // Caption, then an action whose name is taken in another letter case.
    tree->setCurrentItem(node(stLayer, "orbinfo"));
    answers = {QStringLiteral("帮助")};
    editor->miChangeCaptionClick();
    EXPECT_EQ(asked.last(), QStringLiteral("图层标识|标识|说明"));
    EXPECT_EQ(node(stLayer, "orbinfo")->text(0), QStringLiteral("帮助"));
    tree->setCurrentItem(node(stAction));
    answers = {QStringLiteral("orb_skinhome")};
    editor->miNewActionClick();
    EXPECT_EQ(informed.last(), QStringLiteral("该名称已被其它动作使用！"));
    answers = {QStringLiteral("   ")};
    editor->miNewActionClick();
    EXPECT_EQ(informed.size(), 1);
    EXPECT_EQ(shown(node(stAction)).size(), 3);

    // Deleting the bar asks, then hands its four buttons to the top.
    tree->setCurrentItem(node(stLayer, "orbbar"));
    confirmations = {false, true};
    editor->miDeleteClick();
    EXPECT_EQ(confirmed.last(), QStringLiteral("提示|确定要删除 工具栏 吗?"));
    EXPECT_EQ(shown(node(stLayer)).size(), 6);
    editor->miDeleteClick();
    // They join the top by their old places (the tie at 2 keeps the file's order) and are numbered anew.
    EXPECT_EQ(shown(node(stLayer)), QStringList({"放大", "缩小", "复位", "标题", "帮助"}));
    EXPECT_EQ(layers(), QStringList({"放大 5 []", "缩小 4 []", "复位 3 []", "帮助 1 []", "标题 2 []"}));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join('\n'));
}

TEST_F(SkinTab, LayersAreMovedAndCopiedByDragging)
{
    open();
    // Where over a row a drop lands.
    node(stLayer, "orbbar")->setExpanded(true);
    QTreeWidgetItem* zoomout = node(stLayer, "orbzoomout");
    const QRect r = tree->visualItemRect(zoomout);
    EXPECT_EQ(tree->dropPositionAt(zoomout, QPoint(r.center().x(), r.top())), DropPosition::Above);
    EXPECT_EQ(tree->dropPositionAt(zoomout, r.center()), DropPosition::On);
    EXPECT_EQ(tree->dropPositionAt(zoomout, QPoint(r.center().x(), r.bottom())), DropPosition::Below);

    editor->dropLayer("orbinfo", "orbzoomin", DropPosition::Above, false);
    EXPECT_EQ(shown(node(stLayer, "orbbar")), QStringList({"说明", "放大", "缩小", "复位"}));
    editor->dropLayer("orbhome", "orbzoomin", DropPosition::On, true);
    EXPECT_EQ(shown(node(stLayer, "orbbar")), QStringList({"说明", "放大", "  复位 复件", "缩小", "复位"}));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("复位 复件"));
    EXPECT_EQ(layers(), QStringList({"工具栏 1 []", "放大 3 [orbbar]", "缩小 2 [orbbar]", "复位 1 [orbbar]",
                                     "说明 4 [orbbar]", "复位 复件 1 [orbzoomin]"}));
    // A layer does not go below itself, nor do the top nodes move.
    editor->dropLayer("orbbar", "orbzoomin", DropPosition::On, false);
    EXPECT_EQ(shown(node(stLayer)).first(), QStringLiteral("工具栏"));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join('\n'));
}

TEST_F(SkinTab, LayerAndStyleRowsAreWrittenToTheSkin)
{
    open();
    tree->setCurrentItem(node(stLayer, "orbzoomin"));
    EXPECT_FALSE(rows->propertyModel()->flags(rowNamed("zorder").siblingAtColumn(1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(rows->propertyModel()->flags(rowNamed("parent").siblingAtColumn(1)).testFlag(Qt::ItemIsEditable));
    typeInto(rowNamed("x"), QStringLiteral("30"));
    EXPECT_NE(skinFile().find("caption=\"放大\" url=\"%FIRSTXML%/skin/buttons.png\""), std::string::npos);
    EXPECT_NE(skinFile().find("x=\"30\""), std::string::npos) << skinFile();
    // A picture given as a path is stored as a project URL.
    typeInto(rowNamed("url"), QStringLiteral("skin\\other.png"));
    EXPECT_NE(skinFile().find("url=\"%FIRSTXML%/skin/other.png\""), std::string::npos) << skinFile();

    // Two styles: a taken name is refused, attributes are added and renamed.
    tree->setCurrentItem(node(stStyle));
    answers = {QStringLiteral("btn"), QStringLiteral("Knob")};
    editor->miNewStyleClick();
    tree->setCurrentItem(node(stStyle));
    editor->miNewStyleClick();
    EXPECT_EQ(shown(node(stStyle)), QStringList({"btn", "Knob"}));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Knob"));
    EXPECT_EQ(menuTexts(editor->editorMenu()), QStringList({"新增", "删除 (off)"}));
    answers = {QStringLiteral("onclick"), QStringLiteral("width")};
    editor->miStyleAddClick();
    editor->miStyleAddClick();
    ASSERT_EQ(rows->propertyModel()->rowCount(), 3);
    EXPECT_EQ(rows->propertyModel()->node(rowNamed("onclick"))->data().ValueType, vtAction);
    EXPECT_EQ(rows->propertyModel()->node(rowNamed("width"))->data().ValueType, vtNumber);
    typeInto(rowNamed("name"), QStringLiteral("BTN"));
    ASSERT_TRUE(waitFor([&] { return !informed.isEmpty(); }));
    EXPECT_EQ(informed.last(), QStringLiteral("该名称已被占用！"));
    EXPECT_NE(skinFile().find("<style name=\"Knob\" onclick=\"\" width=\"\""), std::string::npos) << skinFile();
    typeInto(rowNamed("name"), QStringLiteral("knob2"));
    ASSERT_TRUE(waitFor([&] { return node(stStyle, "knob2") != nullptr; }));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("knob2"));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join('\n'));
}

TEST_F(SkinTab, TheLibrarySavesListsAppliesAndDeletesSkins)
{
    open();
    const QString library = appDir + QStringLiteral("Skins/");
    const QStringList shipped = QDir(library).entryList(QDir::Files);
    whenModal<TFrmSkinSave>([](TFrmSkinSave* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("皮肤保存"));
        EXPECT_EQ(d->categoryList()->count(), 5);
        d->nameEdit()->setText(QStringLiteral("湖光"));
        d->authorEdit()->setText(QStringLiteral("小王"));
        d->categoryList()->setCurrentIndex(2);
        d->readmeEdit()->setPlainText(QStringLiteral("右侧工具栏"));
        d->accept();
    });
    editor->command("miExport")->trigger();
    QStringList saved = QDir(library).entryList(QDir::Files, QDir::Name);
    for (const QString& f : shipped) saved.removeAll(f);
    ASSERT_EQ(saved.size(), 4) << ss(saved.join(','));
    const QString id = QFileInfo(saved.first()).completeBaseName();
    EXPECT_EQ(id.size(), 18);
    for (const char* ext : {".jpg", ".json", ".png", ".skin"}) EXPECT_TRUE(saved.contains(id + ext)) << ext;
    EXPECT_NE(read_file(ss(library + id + ".json")).find("\"name\":\"湖光\""), std::string::npos);

    // The library lists it under its name; another project takes it.
    window().skinPage()->subTabs()->setCurrentIndex(1);
    TSkinLibraryPage* page = window().skinPage()->libraryPage();
    page->rebuild();
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < page->list()->count(); ++i)
        if (page->list()->item(i)->text() == QStringLiteral("湖光")) item = page->list()->item(i);
    ASSERT_TRUE(item);
    EXPECT_EQ(page->list()->iconSize(), QSize(219, 162));

    // The skin is changed in the first project, then the saved one brought back.
    tree->setCurrentItem(node(stLayer, "orbbar"));
    confirmations = {true};
    editor->miDeleteClick();
    ASSERT_EQ(node(stLayer, "orbbar"), nullptr);
    page->list()->setCurrentItem(item);
    EXPECT_EQ(menuTexts(page->contextMenu()), QStringList({"使用该皮肤", "删除"}));
    page->miUseSkinClick();
    EXPECT_EQ(window().skinPage()->subTab(), 0);
    EXPECT_NE(node(stLayer, "orbbar"), nullptr);
    EXPECT_EQ(shown(node(stLayer)).size(), 5);

    page->list()->setCurrentItem(page->list()->findItems(QStringLiteral("湖光"), Qt::MatchExactly).value(0));
    page->miDeleteSkinClick();
    EXPECT_TRUE(QDir(library).entryList({id + QStringLiteral(".*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(page->list()->findItems(QStringLiteral("湖光"), Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join('\n'));
}

// The skin browser with the real page under Xvfb (WebGL needs a display).
class SkinPreview : public SkinTab {
protected:
    QString value(const QString& path) { return window().bridge().JS_GetValue(Browser::Skin, path); }
    // What the page's own script answers (the bridge only reaches viewer values).
    QVariant script(const QString& code)
    {
        QVariant result;
        bool done = false;
        window().browser(Browser::Skin)->page()->runJavaScript(code, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        waitFor([&] { return done; });
        return result;
    }
    QImage shot()
    {
        TFormMain& w = window();
        QTest::qWait(300);  // the next frame
        return w.screen()->grabWindow(w.winId()).toImage();
    }
    // The colour at x pixels left of the skin browser's right edge, y from its top.
    QRgb pixelFromRight(const QImage& image, int x, int y)
    {
        TWebBrowser* view = window().browser(Browser::Skin);
        const QPoint at = view->mapTo(&window(), QPoint(view->width() - 1 - x, y));
        return image.pixel(at * image.devicePixelRatio());
    }
    void saveShot(const QString& name)
    {
        const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(out);
        EXPECT_TRUE(shot().save(out + QLatin1Char('/') + name));
    }
};

TEST_F(SkinPreview, ALayerBlinksAndMovesLiveAndEveryTabIsShown)
{
    open(QStringLiteral("皮肤"));
    window().move(0, 0);
    window().resize(1240, 860);
    ASSERT_TRUE(waitFor([&] { return value(QStringLiteral("ide.loadstate")) == QStringLiteral("OK"); }, 30000));
    ASSERT_TRUE(waitFor([&] { return value(QStringLiteral("layer[orbbar].x")) == QStringLiteral("12"); }));
    // Every value the editor sets in the page is noted.
    script(QStringLiteral("window.seen = []; var set = spheon.set;"
                          "spheon.set = function (p, v) { seen.push(p + '=' + v); return set(p, v); }; 1"));

    // Choosing a layer hides it and shows it again.
    node(stLayer, "orbbar")->setExpanded(true);
    tree->setCurrentItem(node(stLayer, "orbhome"));
    EXPECT_EQ(script(QStringLiteral("seen.join(',')")).toString(),
              QStringLiteral("layer[orbhome].visible=false,layer[orbhome].visible=true"));
    EXPECT_EQ(value(QStringLiteral("layer[orbhome].visible")), QStringLiteral("true"));

    // The bar (black at 40 % over the page's grey) moves with its x row, without a reload.
    const auto dark = [](QRgb c) { return qGray(c) < 0x36; };
    const int middle = window().browser(Browser::Skin)->height() / 2;  // the bar is centred
    QImage before = shot();
    saveShot(QStringLiteral("orbisto_skin_current.png"));
    EXPECT_TRUE(dark(pixelFromRight(before, 12 + 24, middle)));
    EXPECT_FALSE(dark(pixelFromRight(before, 300 + 24, middle)));
    tree->setCurrentItem(node(stLayer, "orbbar"));
    script(QStringLiteral("seen = []; 1"));
    typeInto(rowNamed("x"), QStringLiteral("300"));
    EXPECT_EQ(script(QStringLiteral("seen.join(',')")).toString(), QStringLiteral("layer[orbbar].x=300"));
    ASSERT_TRUE(waitFor([&] { return dark(pixelFromRight(shot(), 300 + 24, middle)); }));
    EXPECT_FALSE(dark(pixelFromRight(shot(), 12 + 24, middle)));
    EXPECT_NE(skinFile().find("x=\"300\""), std::string::npos);
    saveShot(QStringLiteral("orbisto_skin_current.png"));

    // Saved into the library with a capture of what the skin browser shows: the bar at its new place.
    const QStringList shippedCaptures = QDir(appDir + QStringLiteral("Skins/")).entryList({QStringLiteral("*.jpg")});
    whenModal<TFrmSkinSave>([](TFrmSkinSave* d) {
        d->nameEdit()->setText(QStringLiteral("左移的工具栏"));
        d->accept();
    });
    editor->command("miExport")->trigger();
    QStringList captures = QDir(appDir + QStringLiteral("Skins/")).entryList({QStringLiteral("*.jpg")});
    for (const QString& f : shippedCaptures) captures.removeAll(f);
    ASSERT_EQ(captures.size(), 1);
    const QImage capture(appDir + QStringLiteral("Skins/") + captures.first());
    EXPECT_EQ(capture.size(), window().browser(Browser::Skin)->size());
    EXPECT_TRUE(dark(capture.pixel(capture.width() - 1 - 300 - 24, middle)));
    EXPECT_FALSE(dark(capture.pixel(capture.width() - 1 - 12 - 24, middle)));

    // The library, and the hint page of "网络资源".
    window().skinPage()->subTabs()->setCurrentIndex(1);
    TSkinLibraryPage* library = window().skinPage()->libraryPage();
    EXPECT_TRUE(waitFor([&] { return !library->list()->findItems(QStringLiteral("左移的工具栏"), Qt::MatchExactly).isEmpty(); }));
    for (const char* name : {"默认皮肤", "简约全屏", "缩略图导航"})
        EXPECT_EQ(library->list()->findItems(QString::fromUtf8(name), Qt::MatchExactly).size(), 1) << name;
    saveShot(QStringLiteral("orbisto_skin_library.png"));
    window().skinPage()->subTabs()->setCurrentIndex(2);
    TWebBrowser* site = window().browser(Browser::SkinSite);
    EXPECT_TRUE(waitFor([&] { return site->url().fileName() == QStringLiteral("SkinSite.html"); }));
    EXPECT_TRUE(waitFor([&] { return site->title() == QStringLiteral("网络资源"); }));
    saveShot(QStringLiteral("orbisto_skin_site.png"));
    window().skinPage()->subTabs()->setCurrentIndex(0);
    EXPECT_TRUE(waitFor([&] { return site->isBlank(); }));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join('\n'));
}

TEST_F(SkinTab, ActionsAndDataOpenInTheCodeEditor)
{
    open();
    TFormSynEdit* code = window().codeEditor();
    // An action: the window opens beside the tab on its code and saves it into the skin.
    editor->openNode(node(stAction, "ORB_SkinHome"));
    ASSERT_TRUE(code->isVisible());
    EXPECT_EQ(code->actionType(), atSkin);
    EXPECT_EQ(code->actionName(), QStringLiteral("ORB_SkinHome"));
    EXPECT_EQ(code->getSynEditText().trimmed(), QStringLiteral("lookto(0,0,90);"));
    code->SetSynEditText(QStringLiteral("lookto(10,0,90);"));
    code->saveAction();
    EXPECT_NE(skinFile().find(">lookto(10,0,90);"), std::string::npos) << skinFile();
    code->close();
    // The editor holds the same document: a later change keeps the saved code.
    tree->setCurrentItem(node(stLayer, "orbbar"));
    answers = {QStringLiteral("侧栏")};
    editor->miChangeCaptionClick();
    EXPECT_NE(skinFile().find(">lookto(10,0,90);"), std::string::npos) << skinFile();

    // A data block: modal, in the style look; confirmed text becomes the element's.
    tree->setCurrentItem(node(stData));
    answers = {QStringLiteral("css")};
    editor->miNewDataClick();
    whenModal<TFormSynEdit>([](TFormSynEdit* w) {
        EXPECT_EQ(w->sType(), seStyle);
        w->SynEdit()->setText(QStringLiteral(".bar{color:red}"));
        QTest::mouseClick(w->confirmButton(), Qt::LeftButton);
    });
    editor->openNode(node(stData, "css"));
    EXPECT_NE(skinFile().find("<data name=\"css\">.bar{color:red}"), std::string::npos) << skinFile();
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join('\n'));
}
