// The code editor window: a modal edit with a filled chip, the non-modal action modes with saving
// and the save question, snippets, completion, and the tool bar command on an open project.
#include "orbisto/app/codeeditor/chiptreemodel.h"
#include "orbisto/app/codeeditor/codeeditorwindow.h"
#include "orbisto/app/codeeditor/completionpopup.h"
#include "orbisto/app/dialogs/sceneselectdialog.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/editors/codechip/spheonsyntax.h"
#include "orbisto/editors/resources/actioncode.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace codechip;

namespace {

// Searches depth first and returns the first leaf with the caption. A node with children never
// matches itself, so a group that shares its caption with a chip is passed over and only its
// children are searched. An invalid parent means the top level; an invalid result means not found.
QModelIndex findChip(const TChipTreeModel* model, const QString& caption, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (model->record(child)->Caption == caption && model->rowCount(child) == 0) return child;
        const QModelIndex found = findChip(model, caption, child);
        if (found.isValid()) return found;
    }
    return {};
}

// A shared action of the project's own beside the template's.
void addSharedAction(const QString& project)
{
    XmlDocument doc;
    // A failed ASSERT leaves only this helper, so the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(doc.load(project + QStringLiteral("include/PublicResource.xml"), nullptr));
    pugi::xml_node a = doc.root().append_child("action");
    a.append_attribute("name").set_value("myaction");
    a.text().set("set(a,1);");
    ASSERT_TRUE(doc.save(nullptr));
}

}  // namespace

// Fixture for the editor tests. useProject makes a project with "myaction" in it and opens it by
// selecting its node; pick and parameter then drive the chip tree and the parameter tree as a user
// would, while code reads the saved result back from disk.
class CodeEditorTest : public GuiTest {
protected:
    TFormSynEdit& editor() { return *window().codeEditor(); }
    TChipTreeModel* chips() { return editor().chipModel(); }
    // A project with an action of its own, opened in the window.
    void useProject(const QString& name)
    {
        projectDir = makeProject(name);
        // Written before the project is opened, so that the editor finds the action when it reads
        // the project.
        addSharedAction(projectDir);
        select(nodeNamed(name));
        ASSERT_TRUE(window().state().projectOpen());
    }
    // An action's code as its file holds it.
    std::optional<QString> code(TActionType list, const QString& name) const
    {
        // Skin actions are read through their own class, everything else from PublicResource.xml.
        // Both are opened anew at each call, so a test compares what was saved, not what the
        // editor holds in memory.
        if (list == atSkin) return SkinActionFile(projectDir).actionCode(ActionOwner::Skin, name);
        XmlDocument doc;
        if (!doc.load(projectDir + QStringLiteral("include/PublicResource.xml"), nullptr)) return std::nullopt;
        const pugi::xml_node a = findAction(doc.root(), name);
        // A missing action gives nullopt, which differs from an action whose code is empty.
        return a ? std::optional<QString>(elementText(a)) : std::nullopt;
    }
    void pick(const QString& caption)
    {
        const QModelIndex chip = findChip(chips(), caption);
        ASSERT_TRUE(chip.isValid()) << ss(caption);
        // Changing the current index is what selects a chip; in the action modes this may ask the
        // save question and load another action.
        editor().chipTree()->setCurrentIndex(chip);
    }
    // The parameters are children of the first top-level row. Column 0 holds the name, and
    // siblingAtColumn(1) gives the value.
    QModelIndex parameter(int row)
    {
        TPropertyTreeModel* m = editor().parameterTree()->propertyModel();
        return m->index(row, 0, m->index(0, 0));
    }

    QString projectDir;
};

// Runs a modal edit from opening to confirmation, then a second one that is cancelled. The
// handlers are set up before each call, since OpenCodeEditor in modal mode returns only once the
// window has closed.
TEST_F(CodeEditorTest, ModalEditInsertsAFilledChipAndReturnsTheText)
{
    TFormSynEdit& e = editor();
    EXPECT_FALSE(e.isVisible());
    // Shows afterwards that the handler ran; without it, the checks inside could be skipped
    // unnoticed.
    bool answered = false;
    whenModal<TFormSynEdit>([&](TFormSynEdit* w) {
        answered = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Orbisto 代码编辑器 当前脚本名称：onclick"));
        EXPECT_EQ(w->confirmButton()->text(), QStringLiteral("确定"));
        EXPECT_FALSE(w->confirmButton()->isEnabled());
        // The text passed in ends with two line breaks, which the editor does not show.
        EXPECT_EQ(w->SynEdit()->text(), QStringLiteral("set(a,1);"));

        pick(QStringLiteral("转向（平滑）"));
        EXPECT_EQ(w->chipLabel()->text(), QStringLiteral("lookto(水平角,垂直角,视野);"));
        ASSERT_EQ(w->parameterTree()->propertyModel()->rowCount(w->parameterTree()->propertyModel()->index(0, 0)), 3);
        EXPECT_EQ(parameter(2).data().toString(), QStringLiteral("视野"));
        // A parameter starts with a default, here 90, which the insertion below uses unchanged.
        EXPECT_EQ(parameter(2).siblingAtColumn(1).data().toString(), QStringLiteral("90"));

        // Selecting a row edits it at once; Enter commits; the text editor gets the keys back.
        w->parameterTree()->setCurrentIndex(parameter(0));
        ASSERT_TRUE(waitFor([&] { return w->parameterTree()->activeEditor() != nullptr; }));
        QWidget* box = w->parameterTree()->activeEditor();
        // Ctrl+A selects the old value, so the digits replace it instead of being added to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("135"));
        QTest::keyClick(box, Qt::Key_Return);
        // The value is read only after the inline editor has closed, when it has been committed to
        // the model.
        ASSERT_TRUE(waitFor([&] { return w->parameterTree()->activeEditor() == nullptr; }));
        EXPECT_EQ(parameter(0).siblingAtColumn(1).data().toString(), QStringLiteral("135"));

        // "set(a,1);" is nine characters long, so column 9 is the end of the line.
        w->SynEdit()->setCursorPosition(0, 9);
        QTest::mouseClick(w->insertButton(), Qt::LeftButton);
        // 135 was typed; 0 and 90 are the untouched defaults of the other two parameters.
        EXPECT_EQ(w->SynEdit()->text(), QStringLiteral("set(a,1);lookto(135,0,90);"));
        EXPECT_TRUE(w->confirmButton()->isEnabled());
        // A double-click inserts the chip without its parameters.
        w->SynEdit()->append(QStringLiteral("\n"));
        // The cursor is moved to the new second line, because the chip goes in at the cursor.
        w->SynEdit()->setCursorPosition(1, 0);
        w->insertBareChip(findChip(chips(), QStringLiteral("转向（平滑）")));
        // The commas stay, so three empty parameters leave "(,,)".
        EXPECT_EQ(w->SynEdit()->text(), QStringLiteral("set(a,1);lookto(135,0,90);\nlookto(,,);"));
        QTest::mouseClick(w->confirmButton(), Qt::LeftButton);
    });
    QString result;
    ASSERT_TRUE(
        e.OpenCodeEditor(QStringLiteral("onclick"), seAction, atNone, QStringLiteral("set(a,1);\n\n"), true, &result));
    EXPECT_TRUE(answered);
    // The returned text ends each line with a carriage return, the last one included, although the
    // editor showed no break after it.
    EXPECT_EQ(result, QStringLiteral("set(a,1);lookto(135,0,90);\rlookto(,,);\r"));
    EXPECT_FALSE(e.isVisible());

    // Escape closes it from anywhere; the caller's text stays as it was.
    whenModal<TFormSynEdit>([&](TFormSynEdit* w) {
        w->SynEdit()->append(QStringLiteral("x"));
        QTest::keyClick(w->SynEdit(), Qt::Key_Escape);
    });
    // A marker value: if the cancelled call wrote to the result at all, the check below would see
    // it.
    result = QStringLiteral("unchanged");
    EXPECT_FALSE(e.OpenCodeEditor(QStringLiteral("onover"), seStyle, atNone, QStringLiteral("a"), true, &result));
    EXPECT_EQ(result, QStringLiteral("unchanged"));
}

// Follows one project through a save, a refused save, an accepted save and the tool bar command.
// After each step the files are read again, so the test tells a change on disk from a change in
// the editor.
TEST_F(CodeEditorTest, ActionModesSaveAskBeforeSwitchingAndStartFromTheToolBar)
{
    useProject(QStringLiteral("tour"));
    TFormSynEdit& e = editor();
    // A non-modal call returns false at once; its changes reach the project through the save
    // button and not through a result.
    EXPECT_FALSE(e.OpenCodeEditor(QStringLiteral("myaction"), seAction, atResource,
                                  code(atResource, QStringLiteral("myaction")).value_or(QString()), false));
    ASSERT_TRUE(e.isVisible());
    EXPECT_EQ(e.confirmButton()->text(), QStringLiteral("保存"));
    EXPECT_FALSE(e.confirmButton()->isEnabled());
    EXPECT_TRUE(findChip(chips(), QStringLiteral("myaction")).isValid());

    // The blank line in the middle is there on purpose: saving drops it and ends each remaining
    // line with a line feed.
    e.SynEdit()->setText(QStringLiteral("set(a,2);\n\nlookto(0,0);"));
    EXPECT_TRUE(e.confirmButton()->isEnabled());
    QTest::mouseClick(e.confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(e.isVisible());
    // The button is enabled only while there is something to save, so it goes grey again after the
    // save.
    EXPECT_FALSE(e.confirmButton()->isEnabled());
    EXPECT_EQ(code(atResource, QStringLiteral("myaction")), QStringLiteral("set(a,2);\nlookto(0,0);\n"));

    // A change, then a skin action: Cancel loses the change and the skin action loads.
    e.SynEdit()->setText(QStringLiteral("lost();"));
    // Queued before pick, because selecting the other action is what raises the question; false
    // stands for Cancel.
    confirmations = {false};
    pick(QStringLiteral("ORB_SkinHome"));
    EXPECT_EQ(confirmed, QStringList{QStringLiteral("提示|内容已改变，是否保存？")});
    EXPECT_EQ(e.actionType(), atSkin);
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Orbisto 代码编辑器 当前脚本名称：ORB_SkinHome"));
    EXPECT_EQ(e.SynEdit()->text(), QStringLiteral("lookto(0,0,90);"));
    // The shared action still holds the text saved earlier, so "lost();" never reached the file.
    EXPECT_EQ(code(atResource, QStringLiteral("myaction")), QStringLiteral("set(a,2);\nlookto(0,0);\n"));

    // OK saves first.
    e.SynEdit()->setText(QStringLiteral("lookto(0,0,100);"));
    confirmations = {true};
    pick(QStringLiteral("myaction"));
    // The save went to the skin action that was open, before the editor turned to the shared one.
    EXPECT_EQ(code(atSkin, QStringLiteral("ORB_SkinHome")), QStringLiteral("lookto(0,0,100);\n"));
    EXPECT_EQ(e.actionType(), atResource);
    // The file ends with a line feed, but the editor shows the text without it.
    EXPECT_EQ(e.SynEdit()->text(), QStringLiteral("set(a,2);\nlookto(0,0);"));

    // The tool bar closes the visible window, and opens it in action mode: saving does nothing
    // until an action is chosen, which then loads without a question.
    window().command(QStringLiteral("ac_OpenSyneditForm"))->trigger();
    EXPECT_FALSE(e.isVisible());
    select(nodeNamed(QStringLiteral("tour")));
    window().command(QStringLiteral("ac_OpenSyneditForm"))->trigger();
    ASSERT_TRUE(e.isVisible());
    // atActions means that no single action stands behind the text yet.
    EXPECT_EQ(e.actionType(), atActions);
    e.SynEdit()->setText(QStringLiteral("nothing();"));
    QTest::mouseClick(e.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(code(atResource, QStringLiteral("myaction")), QStringLiteral("set(a,2);\nlookto(0,0);\n"));
    // Emptied so that the check after pick sees only questions raised by that selection.
    confirmed.clear();
    pick(QStringLiteral("myaction"));
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_EQ(e.actionType(), atResource);
    // A double-click on an action loads it rather than inserting its name.
    const QString before = e.SynEdit()->text();
    e.insertBareChip(findChip(chips(), QStringLiteral("ORB_LoadScene")));
    // The text must be unchanged: the double-click neither inserted "ORB_LoadScene" nor, for this
    // action, replaced the text with other code.
    EXPECT_EQ(e.SynEdit()->text(), before);
    e.reject();
}

// Stores a selection under a name, replaces it under the same name and deletes it, checking the
// tree and CodeCollect.xml along the way. That file lies in the application folder, so no project
// needs to be open.
TEST_F(CodeEditorTest, CollectedSnippetsAreStoredShownAndDeleted)
{
    TFormSynEdit& e = editor();
    const QString collect = appDir + QStringLiteral("CodeCollect.xml");
    // The first line has two blanks on each side of the code, to show that they are trimmed from
    // the stored snippet.
    e.OpenCodeEditor(QStringLiteral("x"), seAction, atNone, QStringLiteral("  lookto(90,0);  \nzoomto(60);"), false);
    // Nothing selected: nothing is asked.
    e.collectSelection();
    EXPECT_TRUE(asked.isEmpty());
    // The line is 17 characters long: 2 blanks, 13 of code, 2 blanks. Columns 0 to 16 therefore
    // take in the code with blanks on both sides.
    e.SynEdit()->setSelection(0, 0, 0, 16);
    answers = {QStringLiteral("MyCode")};
    e.editorMenu()->actions().last()->trigger();  // "收藏"
    EXPECT_EQ(asked, QStringList{QStringLiteral("请输入|该段代码名称|")});
    // The name is stored in lower case, which is what makes "MyCode" and "MYCODE" the same snippet
    // further down.
    EXPECT_NE(read_file(ss(collect)).find("name=\"mycode\""), std::string::npos);
    const QModelIndex snippet = findChip(chips(), QStringLiteral("mycode"));
    ASSERT_TRUE(snippet.isValid());
    EXPECT_EQ(chips()->record(snippet.parent())->Caption, QStringLiteral("脚本收藏夹"));
    // The group opens by itself so that the new snippet can be seen.
    EXPECT_TRUE(e.chipTree()->isExpanded(snippet.parent()));

    e.chipTree()->setCurrentIndex(snippet);
    // Selecting a snippet turns to page 1, which has the viewer instead of the parameters.
    EXPECT_EQ(e.pages()->currentIndex(), 1);
    EXPECT_EQ(e.snippetViewer()->text(), QStringLiteral("lookto(90,0);"));

    // The same name in other letters replaces the code.
    e.SynEdit()->setSelection(1, 0, 1, 11);
    answers = {QStringLiteral("MYCODE")};
    e.collectSelection();
    e.chipTree()->setCurrentIndex(findChip(chips(), QStringLiteral("mycode")));
    EXPECT_EQ(e.snippetViewer()->text(), QStringLiteral("zoomto(60);"));
    // Still one row: the second collection replaced the first and did not add to it.
    EXPECT_EQ(chips()->rowCount(chips()->topLevel(QStringLiteral("脚本收藏夹"))), 1);

    e.deleteSnippet(findChip(chips(), QStringLiteral("mycode")));
    EXPECT_FALSE(findChip(chips(), QStringLiteral("mycode")).isValid());
    // Deleting has to reach the file as well, or the snippet would be back when the file is next
    // read.
    EXPECT_EQ(read_file(ss(collect)).find("mycode"), std::string::npos);
    EXPECT_TRUE(reported.isEmpty());
    e.reject();
}

// Types into the editor with real key events, since the popup has to share the keyboard with the
// text: some keys go to the text, some to the list and "." to both.
TEST_F(CodeEditorTest, CompletionOpensOnCtrlJAndAfterADotAndCompletesTheWord)
{
    TFormSynEdit& e = editor();
    e.OpenCodeEditor(QStringLiteral("x"), seAction, atNone, QString(), false);
    QsciScintilla* text = e.SynEdit();
    text->setFocus();
    // The bracket ends the word before it, so completion works on "dev" and not on "if(dev".
    QTest::keyClicks(text, QStringLiteral("if(dev"));
    QTest::keyClick(text, Qt::Key_J, Qt::ControlModifier);
    TCompletionPopup* list = e.completion();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->width(), 560);
    // The first suitable word is chosen without any arrow key.
    EXPECT_EQ(list->chosenWord(), QStringLiteral("device"));
    // Typing narrows it; "." completes the chosen word, is typed, and opens the list again.
    QTest::keyClicks(text, QStringLiteral("i"));
    EXPECT_EQ(list->list()->model()->rowCount(), 38);  // device and its 37 members
    QTest::keyClick(text, Qt::Key_Period);
    // "devi" was replaced by "device" before the dot was typed; inserting the word after it would
    // have given "devidevice.".
    EXPECT_EQ(text->text(), QStringLiteral("if(device."));
    ASSERT_TRUE(list->isVisible());
    QTest::keyClicks(text, QStringLiteral("ful"));
    // Member entries carry their full path, so the word being completed reaches back over the dot
    // to "device.ful".
    EXPECT_EQ(list->chosenWord(), QStringLiteral("device.fullscreensupport"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    // The full entry replaced "device.ful", so "device." is not doubled, and Return added no line
    // break.
    EXPECT_EQ(text->text(), QStringLiteral("if(device.fullscreensupport"));
    // Escape closes the list first, the window only at the second press.
    QTest::keyClick(text, Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(e.isVisible());
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(e.isVisible());
}

// Uses a project with a Chinese name and nothing added to it, so that what the chip tree shows
// comes from the project template. The second half walks over the property trees of the main
// window.
TEST_F(CodeEditorTest, ProjectDataOfAnOpenedProjectAndEveryPropertyTreeOpensTheEditor)
{
    const QString project = makeProject(QStringLiteral("西湖"));
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("西湖")));
    ASSERT_TRUE(w.state().projectOpen());
    w.command(QStringLiteral("ac_OpenSyneditForm"))->trigger();
    TFormSynEdit& e = editor();
    ASSERT_TRUE(e.isVisible());
    // The template's shared and skin actions, its group and its skin's layers.
    EXPECT_TRUE(findChip(chips(), QStringLiteral("ORB_LoadScene")).isValid());
    EXPECT_TRUE(findChip(chips(), QStringLiteral("ORB_SkinZoomIn")).isValid());
    EXPECT_TRUE(findChip(chips(), QStringLiteral("默认分组")).isValid());
    EXPECT_TRUE(findChip(chips(), QStringLiteral("工具栏")).isValid());
    e.reject();
    for (TPropertyTree* tree : w.findChildren<TPropertyTree*>()) {
        // findChildren also returns trees in other windows that are children of the main one, such
        // as a dialog; those are left out.
        if (tree->window() != &w) continue;
        EXPECT_TRUE(bool(tree->codeEditor())) << ss(tree->objectName());
    }
}

// Checks the lexer where characters and bytes drift apart, and where a token goes on past the end
// of its line.
TEST_F(CodeEditorTest, ScriptLookStylesTokensAfterChineseTextAndCommentsOverLineEnds)
{
    TFormSynEdit& e = editor();
    e.OpenCodeEditor(QStringLiteral("x"), seAction, atNone,
                     QStringLiteral("showtext(\"你好\"); tween(a,1);\n// 说明\ngoes on; onclick\nset(b,2);"), false);
    QsciScintilla* t = e.SynEdit();
    // Turns a line and character index into a document position, has Scintilla style the whole
    // text from 0 to the end, and reads the style there. Without the forced pass the style could
    // be stale, because styling is otherwise done only as far as the display needs it.
    auto styleAt = [&](int line, int index) {
        const long pos = t->positionFromLineIndex(line, index);
        t->SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
        return int(t->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
    };
    EXPECT_EQ(styleAt(0, 0), int(tkActions_Functions_Reference));   // showtext
    EXPECT_EQ(styleAt(0, 10), int(tkString));                       // inside "你好"
    // Character 16 is the "t" of tween. In UTF-8 the two Chinese characters before it take six
    // bytes, so its byte offset is 20; a lexer that mixed the two counts would colour the wrong
    // place.
    EXPECT_EQ(styleAt(0, 16), int(tkActions_Functions_Reference));  // tween, after the Chinese text
    EXPECT_EQ(styleAt(1, 3), int(tkComment));
    EXPECT_EQ(styleAt(2, 2), int(tkComment));  // the comment runs on to the ";"
    // The ";" at index 7 ended the comment, so index 10, inside "onclick", is styled as code
    // again.
    EXPECT_EQ(styleAt(2, 10), int(tkEvent));
    EXPECT_EQ(styleAt(3, 0), int(tkProgramming_logic_Flow_control));
    // Closing the comment early recolours the next line.
    t->insertAt(QStringLiteral(";"), 1, 5);
    // "goes" was part of the comment a moment ago, so the lexer must restyle beyond the line that
    // was edited.
    EXPECT_EQ(styleAt(2, 0), int(tkIdentifier));
    e.reject();
}

// A scene parameter is chosen in the scene selection dialog: the value is the scene's folder in
// the project, which the chip then inserts; a cancelled dialog keeps the value.
TEST_F(CodeEditorTest, SceneParametersAreChosenInTheSceneSelectionDialog)
{
    const QString project = makeProject(QStringLiteral("西湖"));
    // The folder name of the new group is generated; the test takes it from the result and never
    // spells it out.
    const CreateResult group = createGroup(appDir, project, QStringLiteral("湖心岛"));
    ASSERT_EQ(group.status, CreateStatus::Created);
    QString error;
    // Only the record of the scene is written, which is enough for the dialog to list it.
    ASSERT_TRUE(
        recordImportedScenes(project, group.folder, {{QStringLiteral("S20240501093000"), {}, {}}}, nullptr, &error))
        << ss(error);
    select(nodeNamed(QStringLiteral("西湖")));
    window().command(QStringLiteral("ac_OpenSyneditForm"))->trigger();
    TFormSynEdit& e = editor();
    ASSERT_TRUE(e.isVisible());
    pick(QStringLiteral("切换场景（淡入过渡）"));
    e.parameterTree()->setCurrentIndex(parameter(0));
    ASSERT_TRUE(waitFor([&] { return e.parameterTree()->activeEditor() != nullptr; }));
    // A scene parameter is edited with a button that opens the dialog, not with a text box.
    auto* button = qobject_cast<QPushButton*>(e.parameterTree()->activeEditor());
    ASSERT_NE(button, nullptr);

    QStringList roots;
    // The first visit only notes the top-level groups and cancels.
    whenModal<TfrmSceneSelect>([&](TfrmSceneSelect* d) {
        QTreeWidget* groups = d->groupTree();
        for (int i = 0; i < groups->topLevelItemCount(); ++i) roots.append(groups->topLevelItem(i)->text(0));
        d->reject();
    });
    // The click returns after the dialog has closed, so roots is filled by the next line.
    button->click();
    EXPECT_EQ(roots, (QStringList{QStringLiteral("场景"), QStringLiteral("3D物件"), QStringLiteral("层分图像")}));
    // "scene/G/S" is the default of the chip, kept because the dialog was rejected.
    EXPECT_EQ(parameter(0).siblingAtColumn(1).data().toString(), QStringLiteral("scene/G/S"));

    // Moving to another row and back makes the row current anew, which opens its inline editor
    // again.
    e.parameterTree()->setCurrentIndex(parameter(1));
    e.parameterTree()->setCurrentIndex(parameter(0));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<QPushButton*>(e.parameterTree()->activeEditor()) != nullptr; }));
    button = qobject_cast<QPushButton*>(e.parameterTree()->activeEditor());
    whenModal<TfrmSceneSelect>([&](TfrmSceneSelect* d) {
        QTreeWidget* groups = d->groupTree();
        // Child 0 is the group that comes with the template, child 1 the one created above.
        groups->setCurrentItem(groups->topLevelItem(0)->child(1));
        d->itemList()->setCurrentItem(d->itemList()->topLevelItem(0));
        d->accept();
    });
    button->click();
    // The value is relative to the project and ends without a slash; the chip adds the prefix and
    // "/scene.xml" around it.
    const QString scene = QStringLiteral("scene/") + group.folder + QStringLiteral("/S20240501093000");
    EXPECT_EQ(parameter(0).siblingAtColumn(1).data().toString(), scene);
    // Emptied so that the comparison below covers just the inserted chip.
    e.SynEdit()->setText(QString());
    e.insertFilledChip();
    EXPECT_EQ(e.SynEdit()->text(),
              QStringLiteral("loadpano(%FIRSTXML%/") + scene + QStringLiteral("/scene.xml,null,MERGE,BLEND(1));"));
    e.reject();
}
