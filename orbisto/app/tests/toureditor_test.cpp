// The "常规" tab of an opened project: the tour tree's groups and rows, a commit saved at once,
// exchanging custom items by dropping one onto another, the add dialogs and the delete command,
// a custom item's action on double-click, and the cursor crops through the crop dialog.
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/app/tour/tourdialogs.h"
#include "orbisto/app/tour/tourpropertyeditor.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The tests rely on this data: "home" in lower case for the duplicate check, three items to tell
// an exchange from a move, one allowdomain entry, and a cursors element with a picture but no
// crops.
constexpr char kTour[] = R"(<?xml version="1.0" encoding="utf-8"?>
<spheon DefaultGroup="" DefaultScene="" logkey="false">
	<contextmenu enterfs="全屏">
		<item caption="home" onclick="loadscene(a);" />
		<item caption="关于" onclick="openurl(about.html);" />
		<item caption="帮助" onclick="help();" />
	</contextmenu>
	<security><allowdomain domain="a.example" /></security>
	<include url="include/PublicResource.xml" />
	<cursors url="%FIRSTXML%/skin/cursors.png" />
</spheon>
)";

}  // namespace

// Opens a project on a known tour.xml and addresses the tree by position: top(g) is a group,
// row(g, r) a row in it, column 0 the caption and column 1 the value. The members below are set by
// open(), so each test calls it first. Results are checked twice, in the tree and in the file on
// disk.
class TourTab : public GuiTest {
protected:
    // A project whose tour.xml holds text, opened by selecting it.
    void open(const char* text = kTour)
    {
        // The closing slash is kept in prj because every path below is made by plain appending.
        prj = QDir(makeProject(QStringLiteral("tour"))).absolutePath() + QLatin1Char('/');
        // The text replaces the project's tour.xml before the node is selected, so the editor's
        // first load already sees it.
        write_file(ss(prj + QStringLiteral("tour.xml")), text);
        select(nodeNamed(QStringLiteral("tour")));
        editor = window().tourEditor();
        tree = editor->tree();
        // Groups are addressed by number, up to 13 for the includes, so a group added or removed
        // has to fail here and not as a puzzling mismatch later.
        ASSERT_EQ(tree->model()->rowCount(), 14) << reported.join(QLatin1Char('\n')).toStdString();
    }
    QModelIndex top(int g) { return tree->model()->index(g, 0); }
    QModelIndex row(int g, int r) { return tree->model()->index(r, 0, top(g)); }
    QString text(const QModelIndex& index, int column = 0) { return index.siblingAtColumn(column).data().toString(); }
    QStringList captions(int g)
    {
        QStringList out;
        for (int r = 0; r < tree->model()->rowCount(top(g)); ++r) out.append(text(row(g, r)));
        return out;
    }
    // Parses the file afresh on each call, so a check sees what was written and not what the tree
    // holds in memory.
    XmlDocument saved()
    {
        XmlDocument d;
        QString error;
        EXPECT_TRUE(d.load(prj + QStringLiteral("tour.xml"), &error)) << ss(error);
        return d;
    }
    // Gives "caption=onclick" for each item element in file order. Fixed rows such as enterfs,
    // which is an attribute of contextmenu, do not appear here although captions(1) lists them.
    QStringList savedItems()
    {
        XmlDocument d = saved();
        QStringList out;
        for (pugi::xml_node item : xmlChildren(xmlChild(d.root(), "contextmenu"), "item"))
            out.append(xmlAttr(item, "caption") + QLatin1Char('=') + xmlAttr(item, "onclick"));
        return out;
    }
    // Focuses node and runs "添加" or "删除" as the popup menu would.
    void command(const QModelIndex& node, bool add)
    {
        // preparePopup has to come first: it returns false for a node without a menu, and the two
        // commands are enabled to suit the node it was given.
        ASSERT_TRUE(editor->preparePopup(node));
        QAction* action = add ? editor->addCommand() : editor->deleteCommand();
        ASSERT_TRUE(action->isEnabled());
        // The command runs inside trigger(), so the answer to its dialog or question must be
        // arranged before command() is called.
        action->trigger();
    }
    // Drops the row dragged onto the row target as a mouse drag would end.
    bool drop(const QModelIndex& dragged, const QModelIndex& target)
    {
        // mimeData hands its object to the caller, and the events only carry a bare pointer to it,
        // so it must outlive all three.
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({dragged}));
        if (!data) return false;
        const QPoint at = tree->visualRect(target).center();
        // Enter, move and drop go to the viewport in the order of a real drag, because an item
        // view receives its drag events there.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        // A real drag delivers no drop where the last move was refused, so the drop event is not
        // sent either.
        if (!move.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &dropped);
        return dropped.isAccepted();
    }

    QString prj;
    TTourPropertyEditor* editor = nullptr;
    TPropertyTree* tree = nullptr;
};

TEST_F(TourTab, TheTreeShowsTheGroupsWithCustomItemsFirstAndSavesACommit)
{
    open();
    EXPECT_EQ(text(top(0)), QStringLiteral("常规"));
    EXPECT_EQ(text(top(13)), QStringLiteral("引用"));
    EXPECT_TRUE(tree->isExpanded(top(0)));
    EXPECT_TRUE(tree->isExpanded(top(1)));
    EXPECT_FALSE(tree->isExpanded(top(2)));
    // Custom items take rows 0 to 2 in file order and the fixed rows follow, which puts enterfs at
    // row 6. Each custom item added or deleted shifts the fixed rows by one.
    EXPECT_EQ(captions(1), QStringList({"home", "关于", "帮助", "fullscreen", "native", "versioninfo", "enterfs", "exitfs"}));
    EXPECT_EQ(text(row(1, 6), 1), QStringLiteral("全屏"));
    EXPECT_EQ(captions(12), QStringList({"cors", "allowdomain"}));
    // The tooltip has the full path, while the file holds only the relative url.
    EXPECT_EQ(row(13, 0).data(Qt::ToolTipRole).toString(), prj + QStringLiteral("include/PublicResource.xml"));

    // The second item's action list commits on Enter into that item alone.
    tree->setCurrentIndex(row(1, 1));
    ASSERT_TRUE(waitFor([&] { return tree->activeEditor() != nullptr; }));
    auto* list = qobject_cast<QComboBox*>(tree->activeEditor());
    ASSERT_NE(list, nullptr);
    list->setEditText(QStringLiteral("openurl(us.html);"));
    QTest::keyClick(list, Qt::Key_Return);
    // The editor has to be closed before the file is read, as Enter is what commits the text and
    // saves it.
    ASSERT_TRUE(waitFor([&] { return tree->activeEditor() == nullptr; }));
    EXPECT_EQ(savedItems(), QStringList({"home=loadscene(a);", "关于=openurl(us.html);", "帮助=help();"}));
    EXPECT_TRUE(row(1, 1).data(Qt::FontRole).value<QFont>().bold());

    // Another command changed tour.xml: showing the project page again shows the file.
    std::string changed = read_file(ss(prj + QStringLiteral("tour.xml")));
    // The 14 characters are the length of logkey="false". The editor's save must have left the
    // attribute in this form: if find fails, replace throws.
    changed.replace(changed.find("logkey=\"false\""), 14, "logkey=\"true\"");
    write_file(ss(prj + QStringLiteral("tour.xml")), changed);
    auto* pages = window().findChild<QTabWidget*>(QStringLiteral("pcMain"));
    ASSERT_NE(pages, nullptr);
    // Going to another page and back is needed, because a tab widget signals nothing when its
    // current page is set again.
    pages->setCurrentIndex(1);
    pages->setCurrentIndex(0);
    EXPECT_EQ(text(row(0, 9), 1), QStringLiteral("true"));
    // The reload must not collapse the groups that were open.
    EXPECT_TRUE(tree->isExpanded(top(1)));
}

TEST_F(TourTab, DroppingACustomItemOnAnotherExchangesThemInTheFile)
{
    open();
    // Rows 0 and 2 trade places and row 1 stays. Moving "home" behind the last item would instead
    // give 关于, 帮助, home.
    EXPECT_TRUE(drop(row(1, 0), row(1, 2)));
    EXPECT_EQ(captions(1).mid(0, 3), QStringList({"帮助", "关于", "home"}));
    EXPECT_EQ(text(row(1, 0), 1), QStringLiteral("help();"));
    EXPECT_EQ(savedItems(), QStringList({"帮助=help();", "关于=openurl(about.html);", "home=loadscene(a);"}));

    // Fixed rows, other groups and the item itself take no drop.
    EXPECT_FALSE(drop(row(1, 0), row(1, 3)));
    EXPECT_FALSE(drop(row(1, 0), row(0, 1)));
    EXPECT_FALSE(drop(row(1, 1), row(1, 1)));
    EXPECT_FALSE(drop(row(12, 1), row(1, 1)));
    EXPECT_EQ(savedItems(), QStringList({"帮助=help();", "关于=openurl(about.html);", "home=loadscene(a);"}));
}

TEST_F(TourTab, TheAddDialogsAddAnItemASecurityEntryAndAnInclude)
{
    open();
    // A group that takes no entries and a fixed row have no menu at all. An include row has one,
    // but only for deleting, as adding starts from the group's own node.
    EXPECT_FALSE(editor->preparePopup(top(2)));
    EXPECT_FALSE(editor->preparePopup(row(1, 3)));
    ASSERT_TRUE(editor->preparePopup(row(13, 0)));
    EXPECT_FALSE(editor->addCommand()->isEnabled());
    EXPECT_TRUE(editor->deleteCommand()->isEnabled());
    EXPECT_EQ(editor->popupMenu()->objectName(), QStringLiteral("PopupMenu_TourProperty"));

    // Arranges the answer to the next add dialog, so it is called before the command that opens
    // it.
    const auto newItem = [](const char* caption, const char* onclick) {
        whenModal<TFormNewContextMenu>([=](TFormNewContextMenu* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("New Contextmenu"));
            EXPECT_TRUE(d->onclickList()->isEditable());
            d->captionEdit()->setText(QString::fromUtf8(caption));
            d->onclickList()->setEditText(QString::fromUtf8(onclick));
            d->accept();
        });
    };
    // "Home" collides with the existing "home", so captions are compared without regard to case.
    // The message repeats the caption as typed, and the list checked after the next add shows that
    // no item was made.
    newItem("Home", "x();");
    command(top(1), true);
    EXPECT_EQ(informed, QStringList({"右键菜单 Home 已存在！"}));
    // The blanks around both texts are cut off before saving: " map(); " is stored as "map();".
    // The new item goes behind the last custom one, at row 3, and not to the end of the group.
    newItem(" 地图 ", " map(); ");
    command(top(1), true);
    EXPECT_EQ(captions(1).mid(0, 5), QStringList({"home", "关于", "帮助", "地图", "fullscreen"}));
    EXPECT_EQ(savedItems().last(), QStringLiteral("地图=map();"));

    whenModal<TFormSecuritySetup>([](TFormSecuritySetup* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Security Setup"));
        EXPECT_TRUE(d->allowDomainButton()->isChecked());
        // The blank at the end belongs to the button's text.
        EXPECT_EQ(d->crossDomainButton()->text(), QStringLiteral("crossdomainxml "));
        d->crossDomainButton()->setChecked(true);
        d->textEdit()->setText(QStringLiteral("http://b.example/crossdomain.xml"));
        d->accept();
    });
    command(top(12), true);
    // The new entry is placed before allowdomain and not appended, so allowdomain moves from row 1
    // to row 2.
    EXPECT_EQ(captions(12), QStringList({"cors", "跨域配置文件", "allowdomain"}));
    EXPECT_EQ(text(row(12, 1), 1), QStringLiteral("http://b.example/crossdomain.xml"));

    // Both files are XML by name, and the root element decides: html is refused, while Spheon is
    // accepted in spite of its capital letter.
    write_file(ss(prj + QStringLiteral("page.xml")), "<html/>");
    write_file(ss(prj + QStringLiteral("include/more.xml")), "<Spheon/>");
    const auto chooseFile = [](const QString& file) {
        whenModal<QFileDialog>([file](QFileDialog* d) {
            auto* encoding = d->findChild<QComboBox*>(QLatin1String(kIncludeEncodingList));
            EXPECT_NE(encoding, nullptr);
            if (encoding) {
                EXPECT_EQ(encoding->currentText(), QStringLiteral("UTF-8"));
            }
            EXPECT_EQ(d->nameFilters(), QStringList({"spheon XML Files (*.xml)"}));
            // The dialog's own accept waits for its folder view to list the folder, which can take
            // longer than any wait on a busy machine; what the editor does with the chosen file is
            // what is tested here.
            // The name is typed: selectFile leaves a focused name box as it is.
            d->setDirectory(QFileInfo(file).absolutePath());
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QFileInfo(file).fileName());
            // The dialog resolves the typed name against its current directory, which is why the
            // directory is set first.
            EXPECT_EQ(d->selectedFiles().value(0), file);
            // The call goes through QDialog because QFileDialog makes done protected. It is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(d)->done(QDialog::Accepted);
        }, 30000);  // building the file dialog can take long on a busy machine
    };
    chooseFile(prj + QStringLiteral("page.xml"));
    command(top(13), true);
    EXPECT_EQ(informed.last(), QStringLiteral("Not spheon xml file!"));
    chooseFile(prj + QStringLiteral("include/more.xml"));
    command(top(13), true);
    EXPECT_EQ(captions(13), QStringList({"PublicResource.xml", "more.xml"}));
    // The caption is the bare file name and the value the path relative to the project folder.
    EXPECT_EQ(text(row(13, 1), 1), QStringLiteral("include/more.xml"));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}

TEST_F(TourTab, DeleteAsksFirstAndADoubleClickShowsTheItemsAction)
{
    open();
    tree->setCurrentIndex(row(1, 2));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(row(1, 2)).center());
    EXPECT_EQ(informed, QStringList({"help();"}));

    // The answers are used in order: the first delete is declined and all three items stay, the
    // second is agreed to and removes the same row.
    confirmations = {false, true};
    command(row(1, 1), false);
    EXPECT_EQ(savedItems().size(), 3);
    command(row(1, 1), false);
    EXPECT_EQ(confirmed, QStringList({"提示|确实要删除 关于 吗？", "提示|确实要删除 关于 吗？"}));
    EXPECT_EQ(savedItems(), QStringList({"home=loadscene(a);", "帮助=help();"}));
    EXPECT_EQ(captions(1).mid(0, 3), QStringList({"home", "帮助", "fullscreen"}));

    confirmations = {true};
    command(row(12, 1), false);
    // For a domain the question names the value, a.example, where for a custom item it names the
    // caption.
    EXPECT_EQ(confirmed.last(), QStringLiteral("提示|确实要删除 a.example 吗？"));
    EXPECT_EQ(captions(12), QStringList({"cors"}));
}

TEST_F(TourTab, CursorCropsOpenTheCropDialogOnTheCursorPicture)
{
    open();
    // The folder is made first, since QImage::save does not create missing folders.
    QDir().mkpath(prj + QStringLiteral("skin"));
    QImage cursors(64, 32, QImage::Format_ARGB32);
    cursors.fill(Qt::red);
    ASSERT_TRUE(cursors.save(prj + QStringLiteral("skin/cursors.png")));
    QStringList asked;
    // Stands in for the crop dialog: it notes the picture and the current crop it is given, and
    // the text it returns is what should reach the file.
    editor->setCropDialog([&](QWidget*, const QString& picture, const QString& crop) -> std::optional<QString> {
        asked.append(picture + QLatin1Char('|') + crop);
        return QStringLiteral("16|0|16|16");
    });
    const QModelIndex move = row(6, 2);
    ASSERT_EQ(text(move), QStringLiteral("move"));
    tree->setCurrentIndex(move);
    ASSERT_TRUE(waitFor([&] { return tree->activeEditor() != nullptr; }));
    auto* button = qobject_cast<QPushButton*>(tree->activeEditor());
    ASSERT_NE(button, nullptr);
    button->click();
    // %FIRSTXML% has become the project folder, and nothing follows the bar because the cursors
    // element has no move attribute yet.
    EXPECT_EQ(asked, QStringList({prj + QStringLiteral("skin/cursors.png|")}));
    XmlDocument d = saved();
    EXPECT_EQ(xmlAttr(xmlChild(d.root(), "cursors"), "move"), QStringLiteral("16|0|16|16"));
    EXPECT_EQ(text(move, 1), QStringLiteral("16|0|16|16"));

    // Without the picture the crop is refused with a report and nothing is written.
    QFile::remove(prj + QStringLiteral("skin/cursors.png"));
    // Row 3 is drag, which has no crop in the file, so finding no such attribute at the end shows
    // that nothing was saved.
    tree->setCurrentIndex(row(6, 3));
    ASSERT_TRUE(waitFor([&] { return tree->activeEditor() != nullptr; }));
    qobject_cast<QPushButton*>(tree->activeEditor())->click();
    ASSERT_TRUE(waitFor([&] { return !reported.isEmpty(); }));
    // Still one entry, from the move crop: the dialog was not opened a second time.
    EXPECT_EQ(asked.size(), 1);
    d = saved();
    EXPECT_FALSE(xmlHasAttr(xmlChild(d.root(), "cursors"), "drag"));
}
