// The property tree over a small document and table: which editor each row gets, committing with
// Enter (saved at once), cancelling with Escape, moving on with Up and Down, buttons that write at
// once, a write that fails, and the "EngName" switch.
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/properties/editlinks.h"
#include "orbisto/app/properties/tcedit.h"
#include "orbisto/app/settingsdialog.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/rowvalue.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// One row of every editor kind; rows 0-10 as the tests address them.
constexpr TPropertyDef kRows[] = {
    {"名称", "热点名称", "", "vtString", "", "name"},
    {"层序", "", "0", "vtNumber", "0^10^5", "zorder"},
    {"设备", "", "all", "vtPickString", "all^flash^html5", "devices"},
    {"停靠", "", "center", "vtPickString2", "left^center^right", "edge"},
    {"是否显示", "", "true", "vtTrueFalse", "", "visible"},
    {"背景色", "", "0x000000", "vtColor", "", "bgcolor"},
    {"水平位置", "", "0", "vtHotSpot_atHV", "", "ath"},
    {"日期", "", "", "vtDate", "", "date"},
    {"单击", "", "", "vtAction", "", "onclick"},
    {"类型", "", "Image", "vtNone", "", "type"},
    {"按键", "", "37", "vtKeycode", "", "keycodesleft"},
};

}  // namespace

class PropertyTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = qs(dir / "scene.xml");
        write_file(ss(file),
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<spheon><hotspot name=\"arrow\" edge=\"left\" date=\"2024-05-01\"/></spheon>\n");
        QString error;
        ASSERT_TRUE(doc.load(file, &error)) << ss(error);
        Prompts p;
        p.inform = [this](QWidget*, const QString& text) { informed.append(text); };
        p.errorReport = [this](QWidget*, const QString& text) { reported.append(text); };
        tree.setPrompts(p);
        tree.setWriter([this](const TPropertyNode& row, const QString& value, QString* error) {
            return writeAttributeAndSave(&doc, xmlChild(doc.root(), "hotspot"), row.data().Name, value, error);
        });
        tree.resize(520, 420);
        tree.show();
        QApplication::setActiveWindow(&tree);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    void TearDown() override { setAtomicWriteInterruption(nullptr); }

    // The table's rows under one group node, as an editor builds them.
    void build(TTourPropertyEditLink* link)
    {
        tree.setEditLink(link);
        auto nodes = std::make_unique<TPropertyNodes>();
        TScenePropertyData group;
        group.Caption = QStringLiteral("热点");
        group.Name = QStringLiteral("hotspot");
        appendTableRows<TScenePropertyData>(nodes->root().append(group), kRows, xmlChild(doc.root(), "hotspot"));
        tree.propertyModel()->reset(std::move(nodes));
        tree.expandAll();
    }
    QModelIndex row(int r) { return tree.propertyModel()->index(r, 0, tree.propertyModel()->index(0, 0)); }
    const TPropertyData& record(int r) { return tree.propertyModel()->node(row(r))->data(); }
    // Selects a row as a click would and waits for its editor; null when it gets none.
    QWidget* open(int r)
    {
        tree.setCurrentIndex(row(r));
        waitFor([&] { return tree.activeEditor() != nullptr; }, 50);  // the start is one queued call
        return tree.activeEditor();
    }
    bool closed()
    {
        return waitFor([&] { return tree.activeEditor() == nullptr; });
    }
    std::string saved() { return read_file(ss(file)); }

    TempDir dir;
    QString file;
    XmlDocument doc;
    TPropertyTree tree;
    QStringList informed, reported;
};

TEST_F(PropertyTreeTest, SelectingARowOpensTheEditorOfItsKind)
{
    struct Case {
        bool scene;  // scene link, else tour link
        int row;
        const char* widget;     // class name; empty: no editor
        const char* text = "";  // what the widget shows
        bool editable = false;
    } cases[] = {
        {true, 0, "TCedit", "arrow"},
        {true, 1, "TCedit", "0"},
        {true, 2, "QComboBox", "all", true},
        {true, 3, "QComboBox", "left", false},
        {true, 4, "QPushButton", "true"},
        {true, 5, "QPushButton", "0x000000"},
        {true, 6, "QPushButton", "0"},
        {true, 7, "QDateEdit", "2024-05-01"},
        {true, 8, "QComboBox", "", true},
        {true, 9, ""},
        {true, 10, ""},  // key codes are edited in the tour tree only
        {false, 10, "TCedit", "37"},
        {false, 6, ""},  // no placement page in the tour tree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + (c.scene ? " scene" : " tour"));
        build(c.scene ? static_cast<TTourPropertyEditLink*>(new TScenePropertyEditLink(&tree))
                      : new TTourPropertyEditLink(&tree));
        QWidget* editor = open(c.row);
        if (!*c.widget) {
            EXPECT_EQ(editor, nullptr);
            continue;
        }
        ASSERT_NE(editor, nullptr);
        EXPECT_STREQ(editor->metaObject()->className(), c.widget);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(tree.currentIndex(), row(c.row).siblingAtColumn(1));
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            EXPECT_EQ(list->isEditable(), c.editable);
            EXPECT_EQ(list->currentText(), QString::fromUtf8(c.text));
        } else if (auto* button = qobject_cast<QPushButton*>(editor)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
            EXPECT_EQ(date->text(), QString::fromUtf8(c.text));
        } else if (auto* box = qobject_cast<TCedit*>(editor)) {
            EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
        }
        // The widget covers the value cell, two pixels higher at the top.
        EXPECT_EQ(editor->geometry().top(), tree.visualRect(row(c.row).siblingAtColumn(1)).top() - 2);
        tree.endEdit();
    }
}

TEST_F(PropertyTreeTest, EditorsCarryTheRowsListsBoundsAndModes)
{
    build(new TScenePropertyEditLink(&tree));
    auto* number = qobject_cast<TCedit*>(open(1));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->State(), edtNumber);
    EXPECT_EQ(number->toolTip(), QStringLiteral("最小值：0 最大值：10 默认值：5"));
    QTest::keyClicks(number, QStringLiteral("7x"));  // the letter is refused in number mode
    EXPECT_EQ(number->text(), QStringLiteral("7"));
    QTest::keyClicks(number, QStringLiteral("8"));  // 7 is in range: the 8 passes
    QTest::keyClicks(number, QStringLiteral("1"));  // 78 is not
    EXPECT_EQ(number->text(), QStringLiteral("5"));
    EXPECT_EQ(informed, QStringList({QStringLiteral("有效输入范围0-10,请重新输入")}));
    EXPECT_NE(tree.activeEditor(), nullptr);  // the message leaves the edit open

    auto* closedList = qobject_cast<QComboBox*>(open(3));
    ASSERT_NE(closedList, nullptr);
    QStringList items;
    for (int i = 0; i < closedList->count(); ++i) items.append(closedList->itemText(i));
    EXPECT_EQ(items, QStringList({"left", "center", "right"}));

    // The tour tree keeps number rows in character mode, still with their bounds.
    build(new TTourPropertyEditLink(&tree));
    number = qobject_cast<TCedit*>(open(1));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->State(), edtChar);
    EXPECT_EQ(number->settings().MaxInput, 10);
    auto* key = qobject_cast<TCedit*>(open(10));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->toolTip(), QStringLiteral("请按下相应的键"));
    QTest::keyClick(key, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(key->text(), QStringLiteral("65"));
}

TEST_F(PropertyTreeTest, EnterCommitsAndSavesTheFile)
{
    build(new TScenePropertyEditLink(&tree));
    QWidget* editor = open(0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("pfeil"));  // the first key replaces the value
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(closed());
    EXPECT_EQ(record(0).Value, QStringLiteral("pfeil"));
    EXPECT_TRUE(record(0).Changed);
    EXPECT_TRUE(tree.propertyModel()->data(row(0), Qt::FontRole).value<QFont>().bold());
    EXPECT_NE(saved().find("name=\"pfeil\""), std::string::npos) << saved();
    EXPECT_TRUE(tree.hasFocus());

    // A list commits its text; the same text again writes nothing and marks nothing.
    auto* list = qobject_cast<QComboBox*>(open(2));
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(2);
    QTest::keyClick(list->lineEdit(), Qt::Key_Enter);
    ASSERT_TRUE(closed());
    EXPECT_NE(saved().find("devices=\"html5\""), std::string::npos) << saved();
    auto* date = qobject_cast<QDateEdit*>(open(7));
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(waitFor([&] { return date->isAncestorOf(QApplication::focusWidget()) || date->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // wherever the picker keeps its focus
    ASSERT_TRUE(closed());
    EXPECT_FALSE(record(7).Changed);
}

TEST_F(PropertyTreeTest, EscapeCancelsTheEdit)
{
    build(new TScenePropertyEditLink(&tree));
    const std::string before = saved();
    QWidget* editor = open(0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("weg"));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(closed());
    EXPECT_EQ(record(0).Value, QStringLiteral("arrow"));
    EXPECT_FALSE(record(0).Changed);
    EXPECT_EQ(saved(), before);
}

TEST_F(PropertyTreeTest, UpAndDownMoveToTheNeighbouringRowsEditor)
{
    build(new TScenePropertyEditLink(&tree));
    // The editors are watched through QPointer: a new one may take the freed one's address.
    QPointer<QWidget> editor = open(0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("pfeil"));
    QTest::keyClick(editor, Qt::Key_Down);
    ASSERT_TRUE(waitFor([&] { return !editor && tree.activeEditor(); }));
    EXPECT_EQ(tree.currentIndex().row(), 1);
    EXPECT_STREQ(tree.activeEditor()->metaObject()->className(), "TCedit");
    EXPECT_EQ(record(0).Value, QStringLiteral("pfeil"));  // leaving the row committed it
    EXPECT_NE(saved().find("name=\"pfeil\""), std::string::npos);

    QPointer<QWidget> second = tree.activeEditor();
    QTest::keyClick(second, Qt::Key_Up);
    ASSERT_TRUE(waitFor([&] { return !second && tree.activeEditor(); }));
    EXPECT_EQ(tree.currentIndex().row(), 0);

    // A list that is dropped down keeps Up and Down for itself.
    auto* list = qobject_cast<QComboBox*>(open(3));
    ASSERT_NE(list, nullptr);
    list->showPopup();
    ASSERT_TRUE(waitFor([&] { return list->view()->isVisible(); }));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(tree.currentIndex().row(), 3);
    list->hidePopup();
}

TEST_F(PropertyTreeTest, RowsSelectedFasterThanTheQueueRunsEndInTheLastRowsEditor)
{
    build(new TScenePropertyEditLink(&tree));
    // Two starts are queued before either runs: the edit must settle on the last row, not be
    // handed back and forth between the two.
    tree.setCurrentIndex(row(1));
    tree.setCurrentIndex(row(0));
    ASSERT_TRUE(waitFor([&] { return tree.activeEditor() != nullptr; }));
    QTest::qWait(100);
    QPointer<QWidget> editor = tree.activeEditor();
    QTest::qWait(100);
    EXPECT_TRUE(editor && editor == tree.activeEditor());
    EXPECT_EQ(tree.currentIndex(), row(0).siblingAtColumn(1));
}

TEST_F(PropertyTreeTest, ButtonsWriteAtOnce)
{
    build(new TScenePropertyEditLink(&tree));
    auto* toggle = qobject_cast<QPushButton*>(open(4));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("false"));
    EXPECT_TRUE(record(4).Changed);
    EXPECT_NE(saved().find("visible=\"false\""), std::string::npos);

    auto* colour = qobject_cast<QPushButton*>(open(5));
    ASSERT_NE(colour, nullptr);
    whenModal<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(0x12, 0xAB, 0x0F));
        d->accept();
    });
    colour->click();
    EXPECT_EQ(record(5).Value, QStringLiteral("0x12AB0F"));
    EXPECT_NE(saved().find("bgcolor=\"0x12AB0F\""), std::string::npos);
    EXPECT_EQ(tree.activeEditor(), colour);  // the dialog did not end the edit

    // A picker without its dialog does nothing; with one, the value it returns is written.
    auto* picker = qobject_cast<QPushButton*>(open(6));
    ASSERT_NE(picker, nullptr);
    picker->click();
    EXPECT_EQ(record(6).Value, QStringLiteral("0"));
    EXPECT_FALSE(record(6).Changed);
    TPickRequest asked;
    tree.setPicker(Picker::PlacementPage, [&](const TPickRequest& r) {
        asked = r;
        return std::optional<QString>(QStringLiteral("-42.5"));
    });
    picker->click();
    EXPECT_EQ(asked.picker, Picker::PlacementPage);
    EXPECT_EQ(asked.node->data().Name, QStringLiteral("ath"));
    EXPECT_EQ(record(6).Value, QStringLiteral("-42.5"));
    EXPECT_NE(saved().find("ath=\"-42.5\""), std::string::npos);
    EXPECT_TRUE(closed());
}

TEST_F(PropertyTreeTest, DoubleClickOnAnActionListOpensTheCodeEditor)
{
    QStringList opened;
    tree.setCodeEditor([&](QWidget*, const QString& code, const QString& title) {
        opened << title + QLatin1Char('|') + code;
        return std::optional<QString>(QStringLiteral("  tween(view.fov,90);  "));
    });
    // The scene link writes the confirmed code at once and ends the edit.
    build(new TScenePropertyEditLink(&tree));
    auto* list = qobject_cast<QComboBox*>(open(8));
    ASSERT_NE(list, nullptr);
    list->setEditText(QStringLiteral("go();"));
    QTest::mouseDClick(list->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"onclick|go();"}));
    ASSERT_TRUE(closed());
    EXPECT_EQ(record(8).Value, QStringLiteral("tween(view.fov,90);"));
    EXPECT_NE(saved().find("onclick=\"tween(view.fov,90);\""), std::string::npos);

    // The skin link only puts it into the list; Escape then leaves the row as it was.
    build(new TSkinLayerEditLink(&tree));
    list = qobject_cast<QComboBox*>(open(8));
    ASSERT_NE(list, nullptr);
    QTest::mouseDClick(list->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(list->currentText(), QStringLiteral("  tween(view.fov,90);  "));
    EXPECT_NE(tree.activeEditor(), nullptr);
    QTest::keyClick(list->lineEdit(), Qt::Key_Escape);
    ASSERT_TRUE(closed());
    EXPECT_FALSE(record(8).Changed);
}

TEST_F(PropertyTreeTest, AFailedWriteShowsAMessageAndKeepsTheOldValue)
{
    build(new TScenePropertyEditLink(&tree));
    const std::string before = saved();
    setAtomicWriteInterruption([](const QString&) { return false; });
    QWidget* editor = open(0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("pfeil"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(closed());
    ASSERT_TRUE(waitFor([&] { return !reported.isEmpty(); }));
    EXPECT_TRUE(reported[0].startsWith(QStringLiteral("修改未能保存，属性保持原值。"))) << ss(reported[0]);
    EXPECT_EQ(record(0).Value, QStringLiteral("arrow"));
    EXPECT_FALSE(record(0).Changed);
    EXPECT_EQ(tree.propertyModel()->data(row(0).siblingAtColumn(1)).toString(), QStringLiteral("arrow"));

    auto* toggle = qobject_cast<QPushButton*>(open(4));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("true"));
    EXPECT_FALSE(record(4).Changed);
    EXPECT_EQ(saved(), before);
}

TEST_F(GuiTest, EngNameSwitchesColumnZeroOfThePropertyTrees)
{
    TFormMain& w = window();
    TPropertyTree tree;
    w.registerPropertyTree(emSkinLayerProperty, &tree);
    auto nodes = std::make_unique<TPropertyNodes>();
    TSkinLayerEditorData group;
    group.Caption = QStringLiteral("图层");
    group.Name = QStringLiteral("layer");
    appendTableRows<TSkinLayerEditorData>(nodes->root().append(group), kRows, pugi::xml_node());
    tree.propertyModel()->reset(std::move(nodes));
    const QModelIndex top = tree.propertyModel()->index(0, 0);
    const QModelIndex first = tree.propertyModel()->index(0, 0, top);
    EXPECT_EQ(first.data().toString(), QStringLiteral("名称"));

    whenModal<TFormSettings>([](TFormSettings* d) {
        d->findChild<QCheckBox*>(QStringLiteral("cbEngName"))->setChecked(true);
        d->accept();
    });
    w.miSettingsClick();
    EXPECT_EQ(first.data().toString(), QStringLiteral("name"));
    EXPECT_EQ(top.data().toString(), QStringLiteral("layer"));
    EXPECT_EQ(first.siblingAtColumn(1).data().toString(), QString());  // values stay
}
