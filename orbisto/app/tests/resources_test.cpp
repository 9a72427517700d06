// The "资源" tab in the window: rows of a text style written to the file, the picture panel, the
// player, the commands of both context menus, renaming a style attribute in column 0, and the pick
// lists every tree takes from the open project.
#include "orbisto/app/projectpage.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/resources/mediapanel.h"
#include "orbisto/app/resources/picturedialog.h"
#include "orbisto/app/resources/picturepanel.h"
#include "orbisto/app/resources/resourcepage.h"
#include "orbisto/app/scenepage.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// A short tone as a WAV file; players go by the content, not by the name.
QByteArray toneWav(int ms)
{
    const int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const qint16 v = qint16((i / 8) % 2 ? 6000 : -6000);
        pcm[2 * i] = char(v & 0xFF);
        pcm[2 * i + 1] = char((v >> 8) & 0xFF);
    }
    auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    return "RIFF" + le(36 + pcm.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) +
           le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(pcm.size(), 4) + pcm;
}

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    if (!menu) return texts;
    for (QAction* a : menu->actions()) texts.append(a->text() + (a->isEnabled() ? "" : " (off)"));
    delete menu;
    return texts;
}

}  // namespace

class ResourcesTab : public GuiTest {
protected:
    // A project from the shipped template with a picture, a sound and a style; opened in the window.
    void open()
    {
        project = makeProject(QStringLiteral("西湖"));
        QDir().mkpath(project + "files/sound");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(0x33, 0x66, 0x99));
        ASSERT_TRUE(picture.save(project + "files/Lake.png"));
        write_file(ss(project + "files/sound/tone.mp3"), toneWav(600).toStdString());
        page = window().findChild<TResourcePage*>();
        ASSERT_TRUE(page);
        select(nodeNamed(QStringLiteral("西湖")));
        ASSERT_TRUE(reported.isEmpty()) << ss(reported.join('\n'));
        window().findChild<ProjectPage*>()->showResources();
        tree = page->editorTree();
    }
    void pick(TResType type, int index)
    {
        QTreeWidgetItem* node = index < 0 ? page->topNode(type) : page->entryNode(type, index);
        ASSERT_TRUE(node) << int(type) << " " << index;
        page->resourceTree()->setCurrentItem(node);
    }
    QModelIndex rowNamed(const QString& name)
    {
        TPropertyTreeModel* m = tree->propertyModel();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->node(m->index(r, 0))->data().Name == name) return m->index(r, 0);
        return QModelIndex();
    }
    std::string resourceFile() { return read_file(ss(project + "include/PublicResource.xml")); }
    // Selects a row as a click does and waits for the edit of its value; its editor or null.
    QWidget* openRow(const QModelIndex& row)
    {
        tree->setCurrentIndex(QModelIndex());
        tree->setCurrentIndex(row);
        waitFor([&] { return tree->activeEditor() != nullptr; });
        return tree->activeEditor();
    }
    // Clicks a row, then its name, and types a new name; returns the name the box started with
    // (empty when no box came).
    QString renameAt(const QModelIndex& row, const QString& name)
    {
        if (!openRow(row)) return QString();
        tree->setCurrentIndex(row);  // leaves the value's edit
        tree->edit(row);
        auto* box = qobject_cast<QLineEdit*>(tree->activeEditor());
        if (!box) return QString();
        const QString before = box->text();
        box->setText(name);
        QTest::keyClick(box, Qt::Key_Return);
        return before;
    }

    QString project;
    TResourcePage* page = nullptr;
    TPropertyTree* tree = nullptr;
};

TEST_F(ResourcesTab, TextStyleColourRowIsWrittenToTheFile)
{
    open();
    EXPECT_EQ(page->resourceTree()->topLevelItemCount(), 11);
    EXPECT_TRUE(page->topNode(rtAction)->isExpanded());
    EXPECT_EQ(page->topNode(rtLensFlareSet)->text(0), "眩光风格");
    pick(rtTextStyle, 0);
    ASSERT_EQ(page->shownPanel(), tree);
    ASSERT_EQ(tree->propertyModel()->rowCount(), 21);

    // Text-style rows sit at the top of the tree and are edited all the same.
    const QModelIndex colour = rowNamed("textcolor");
    auto* button = qobject_cast<QPushButton*>(openRow(colour));
    ASSERT_TRUE(button);
    whenModal<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(0x12, 0xAB, 0xEF));
        d->accept();
    });
    button->click();
    EXPECT_NE(resourceFile().find("textcolor=\"0x12ABEF\""), std::string::npos);
    EXPECT_TRUE(tree->propertyModel()->node(colour)->data().Changed);

    // A name another text style has is refused with the message and written nowhere.
    ASSERT_TRUE(page->resources().newElement(rtTextStyle, "caption").done());
    auto* box = qobject_cast<QLineEdit*>(openRow(rowNamed("name")));
    ASSERT_TRUE(box);
    box->setText("Caption");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !informed.isEmpty(); }));
    EXPECT_EQ(informed, QStringList({"该名称已被占用！"}));
    EXPECT_EQ(tree->propertyModel()->node(rowNamed("name"))->data().Value, "DEFAULT");

    // A new name shows in the resource tree at once.
    box = qobject_cast<QLineEdit*>(openRow(rowNamed("name")));
    ASSERT_TRUE(box);
    box->setText("标题");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(page->entryNode(rtTextStyle, 0)->text(0), "标题");
    EXPECT_NE(resourceFile().find("name=\"标题\""), std::string::npos);
}

TEST_F(ResourcesTab, PicturesAndSoundsShowInThePanel)
{
    open();
    ASSERT_EQ(page->topNode(rtPicture)->childCount(), 1);
    EXPECT_EQ(page->entryNode(rtPicture, 0)->text(0), "files/Lake.png");
    pick(rtPicture, 0);
    ASSERT_EQ(page->shownPanel(), page->picturePanel());
    EXPECT_EQ(page->picturePanel()->pictureSize(), QSize(40, 30));

    pick(rtSound, 0);
    ASSERT_EQ(page->shownPanel(), page->mediaPanel());
    QMediaPlayer* player = page->mediaPanel()->player();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->source(), QUrl::fromLocalFile(project + "files/sound/tone.mp3"));
    EXPECT_TRUE(waitFor([&] { return player->duration() > 0; })) << ss(player->errorString());
    EXPECT_NEAR(double(player->duration()), 600.0, 60.0);
    // It plays, with or without a sound device on the machine.
    page->mediaPanel()->findChild<QPushButton*>("btnPlay")->click();
    EXPECT_TRUE(waitFor([&] { return player->position() > 0; })) << ss(player->errorString());
    page->mediaPanel()->findChild<QPushButton*>("btnStop")->click();

    // Deleting the sound lets go of it, deletes it without asking and drops the entry.
    page->miDeleteClick();
    EXPECT_FALSE(QFileInfo::exists(project + "files/sound/tone.mp3"));
    EXPECT_EQ(page->topNode(rtSound)->childCount(), 0);
    EXPECT_TRUE(player->source().isEmpty());

    // Files added meanwhile (by an import) show once the lists are read again.
    write_file(ss(project + "files/Boat.png"), "x");
    page->refreshFiles();
    EXPECT_EQ(page->topNode(rtPicture)->childCount(), 2);
    pick(rtPicture, 0);
    EXPECT_FALSE(page->picturePanel()->pictureSize().isValid());  // not a picture: said so, no crash
}

TEST_F(ResourcesTab, MenusAndCommandsOfTheResourceTree)
{
    open();
    EXPECT_EQ(menuTexts(page->viewerMenu(page->topNode(rtAction))), QStringList({"新建"}));
    EXPECT_EQ(menuTexts(page->viewerMenu(page->topNode(rtPicture))), QStringList());
    EXPECT_EQ(menuTexts(page->viewerMenu(page->topNode(rtPlugin))), QStringList());
    EXPECT_EQ(menuTexts(page->viewerMenu(page->entryNode(rtAction, 0))), QStringList({"删除"}));

    // New action, with the comment that names it.
    pick(rtAction, -1);
    answers = {QStringLiteral(" test "), QStringLiteral("TEST")};
    page->miNewClick();
    EXPECT_EQ(asked, QStringList({"请输入名称|名称|"}));
    const int count = page->topNode(rtAction)->childCount();
    EXPECT_EQ(page->entryNode(rtAction, count - 1)->text(0), "test");
    EXPECT_NE(resourceFile().find("&lt;!-- ActionName:test --&gt;"), std::string::npos);
    pick(rtAction, -1);
    page->miNewClick();
    EXPECT_EQ(informed, QStringList({"该名称已被占用！"}));

    // System actions stay; others go after a Yes.
    pick(rtAction, 1);
    page->miDeleteClick();
    EXPECT_EQ(informed.last(), page->entryNode(rtAction, 1)->text(0) + " 为系统内定名称，不得删除！");
    pick(rtAction, count - 1);
    confirmations = {false, true};
    page->miDeleteClick();
    EXPECT_EQ(page->topNode(rtAction)->childCount(), count);
    page->miDeleteClick();
    EXPECT_EQ(confirmed.last(), "提示|确定要删除 test 吗?");
    EXPECT_EQ(page->topNode(rtAction)->childCount(), count - 1);
    EXPECT_EQ(resourceFile().find("ActionName:test"), std::string::npos);

    // Double-clicking an action hands it to the code editor.
    QString opened;
    window().setActionEditor([&](QWidget*, ActionOwner owner, const QString& name, TActionCodeStore* store) {
        opened = name + "|" + store->actionCode(owner, name).value_or("?");
    });
    emit page->resourceTree()->itemDoubleClicked(page->entryNode(rtAction, 1), 0);
    EXPECT_EQ(opened, "ORB_LoadScene|loadpano(%FIRSTXML%/scene/%1/%2/scene.xml,null,MERGE);");
}

TEST_F(ResourcesTab, StyleAttributesAndFlares)
{
    open();
    pick(rtStyle, -1);
    answers = {QStringLiteral("buttons"), QStringLiteral("onclick")};
    page->miNewClick();
    ASSERT_EQ(page->shownPanel(), tree);  // the new style is selected
    EXPECT_EQ(menuTexts(page->editorMenu()), QStringList({"新增", "删除 (off)"}));
    page->miStyleAddClick();
    ASSERT_EQ(tree->propertyModel()->rowCount(), 2);
    const QModelIndex click = rowNamed("onclick");
    EXPECT_EQ(tree->propertyModel()->node(click)->data().ValueType, vtAction);

    // Column 0 renames the attribute; the name row cannot be renamed.
    EXPECT_FALSE(tree->propertyModel()->flags(rowNamed("name")) & Qt::ItemIsEditable);
    ASSERT_EQ(renameAt(click, "width"), "onclick");
    const TPropertyData& renamed = tree->propertyModel()->node(rowNamed("width"))->data();
    EXPECT_EQ(renamed.ValueType, vtNumber);
    EXPECT_TRUE(renamed.Changed);
    EXPECT_NE(resourceFile().find("<style name=\"buttons\" width=\"\" />"), std::string::npos);
    ASSERT_EQ(renameAt(rowNamed("width"), "name"), "width");
    EXPECT_TRUE(waitFor([&] { return informed.contains("重名"); }));

    tree->setCurrentIndex(rowNamed("width"));
    EXPECT_EQ(menuTexts(page->editorMenu()), QStringList({"新增", "删除"}));
    page->miStyleDeleteClick();
    EXPECT_EQ(tree->propertyModel()->rowCount(), 1);

    // The default lens-flare set: a group per flare; "新增耀斑" adds one, "删除" needs two.
    pick(rtLensFlareSet, 0);
    const int flares = tree->propertyModel()->rowCount();
    ASSERT_GT(flares, 0);
    EXPECT_EQ(tree->propertyModel()->index(0, 0).data().toString(), "Flare #1");
    page->miFlareAddClick();
    EXPECT_EQ(tree->propertyModel()->rowCount(), flares + 1);
    tree->setCurrentIndex(tree->propertyModel()->index(flares, 0));
    EXPECT_EQ(menuTexts(page->editorMenu()), QStringList({"新增耀斑", "删除"}));
    page->miFlareDeleteClick();
    EXPECT_EQ(tree->propertyModel()->rowCount(), flares);

    // A new set from a project picture, named after the picture is chosen.
    pick(rtLensFlareSet, -1);
    answers = {QStringLiteral("sunset")};
    whenModal<TFormSelectPicture>([](TFormSelectPicture* d) {
        d->list()->setCurrentRow(0);
        d->accept();
    });
    page->miNewClick();
    ASSERT_EQ(page->topNode(rtLensFlareSet)->childCount(), 2);
    EXPECT_EQ(page->entryNode(rtLensFlareSet, 1)->text(0), "[sunset]/files/Lake.png");
    EXPECT_EQ(tree->propertyModel()->rowCount(), 1);
    tree->setCurrentIndex(tree->propertyModel()->index(0, 0));
    EXPECT_EQ(menuTexts(page->editorMenu()), QStringList({"新增耀斑", "删除 (off)"}));
}

TEST_F(ResourcesTab, EveryTreeTakesItsListsFromTheProject)
{
    open();
    auto* scenes = window().findChild<ScenePage*>()->scenePropertyTree();
    ASSERT_TRUE(scenes->pickLists());
    EXPECT_EQ(scenes->pickLists()->pickList(PickList::Pictures), QStringList({"files/Lake.png"}));
    EXPECT_EQ(scenes->pickLists()->pickList(PickList::LensFlareSets), QStringList({"DEFAULT"}));
    ASSERT_TRUE(page->resources().newElement(rtStyle, "tip").done());
    EXPECT_EQ(scenes->pickLists()->pickList(PickList::SharedStyles), QStringList({"tip"}));
}
