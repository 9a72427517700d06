/*
 * Shows a project's resources as a two-level list, one top node per kind with its entries below,
 * and under it a stack of panels of which one is visible: a hint, the property rows, a picture or
 * a media player. The selected entry is kept in selected_ as kind and position. The change handler
 * picks the panel from it, and the callbacks of the property tree use it to find the entry they
 * check, write or rename. Changes go through resources_, whose result is told to the user. After a
 * successful one the affected kind or rows are built again, because positions may have shifted. A
 * running edit therefore has to end before selected_ moves on.
 */
#include "orbisto/app/resources/resourcepage.h"

#include "orbisto/app/icons.h"
#include "orbisto/app/properties/editlinks.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/resources/mediapanel.h"
#include "orbisto/app/resources/picturedialog.h"
#include "orbisto/app/resources/picturepanel.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/resources/styleattributes.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each node of the list carries its kind as an int and its position within that kind. Position -1
// marks a top node, which the handlers test with index < 0.
constexpr int kTypeRole = Qt::UserRole;
constexpr int kIndexRole = Qt::UserRole + 1;

// Kinds without a case of their own get the image icon, so a new kind that is not a picture needs
// its own line here.
IconId entryIcon(TResType type)
{
    switch (type) {
        case rtAction: return IconId::CodeChip;
        case rtTextStyle:
        case rtStyle: return IconId::Settings;
        case rtSound: return IconId::AudioFile;
        case rtVideo: return IconId::VideoFile;
        case rtLensFlareSet: return IconId::LensFlare;
        case rtPlugin: return IconId::Plugin;
        default: return IconId::ImageFile;
    }
}

// The element test comes first: those kinds are created from the context menu, while plugins and
// the remaining file kinds each get their own instruction.
QString topHint(TResType type)
{
    if (isElementKind(type)) return QStringLiteral("右键单击“%1”，选“新建”即可添加。").arg(resTypeCaption(type));
    if (type == rtPlugin) return QStringLiteral("插件是项目 plugins 文件夹中的 .js 和 .swf 文件。");
    return QStringLiteral("把文件拖到资源列表上即可加入素材。");
}

// The attribute name is compared without regard to case, so "name" and "Name" both count. Such a
// row cannot be renamed in column 0, and writing its value refreshes the entry's text in the list.
bool isNameRow(const TPropertyNode& row)
{
    return row.data().Name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The child widgets are made without a parent; the stack, the splitter and the layout take them
// over as they are added. The callbacks are installed before the closing rebuild(), which fills
// the list or, with no project open, leaves an empty hint.
TResourcePage::TResourcePage(QWidget* parent)
    : QWidget(parent),
      viewer_(new QTreeWidget),
      panels_(new QStackedWidget),
      editor_(new TPropertyTree),
      picture_(new TPicturePanel),
      media_(new TMediaPanel),
      hint_(new QLabel)
{
    viewer_->setObjectName(QStringLiteral("vstPublicResourceViewer"));
    viewer_->setHeaderHidden(true);
    viewer_->setUniformRowHeights(true);
    viewer_->setContextMenuPolicy(Qt::CustomContextMenu);
    editor_->setObjectName(QStringLiteral("vstResourceEditor"));
    editor_->setEditLink(new TResourceEditLink(editor_));
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setStyleSheet(QStringLiteral("color:#6b7785;"));
    panels_->addWidget(hint_);
    panels_->addWidget(editor_);
    panels_->addWidget(picture_);
    panels_->addWidget(media_);

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(viewer_);
    split->addWidget(panels_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // Halves from the start: the property rows need as much room as the list above them.
    split->setSizes({1000, 1000});
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // Text-style and flare rows edit their value; style rows also rename their attribute, except
    // the one that names the style.
    editor_->propertyModel()->setEditable([](const TPropertyNode& n, int column) {
        const auto* r = n.as<TResourceEditorData>();
        if (!r) return false;
        // A row with children is not edited, even when its record has a value kind.
        if (column == 1) return r->ValueType != vtNone && n.childCount() == 0;
        return column == 0 && r->ResType == rtStyle && !isNameRow(n);
    });
    // The validator, writer and renamer look up selected_ when they run, not when they are
    // installed. A commit therefore lands in whichever entry is selected at that moment.
    editor_->setValidator([this](const TPropertyNode& row, const QString& value) {
        return resources_.rowRefusal(selected_.type, selected_.index, row, value);
    });
    editor_->setWriter([this](const TPropertyNode& row, const QString& value, QString* error) {
        const EditResult r = resources_.writeRow(selected_.type, selected_.index, row, value);
        if (!r.done()) {
            if (error) *error = r.message;
            return false;
        }
        // The list above shows the entry's text, so it is read again once a new name has been
        // stored.
        if (isNameRow(row)) refreshEntryText();
        return true;
    });
    editor_->setRenamer([this](TPropertyNode* row, const QString& newName, QString* message) {
        const EditResult r = resources_.renameStyleAttribute(selected_.index, row->data().Name, newName);
        return applyStyleRename(row, newName, r, message);
    });

    connect(viewer_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { vstPublicResourceViewerChange(current); });
    connect(viewer_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { vstPublicResourceViewerDblClick(node); });
    connect(viewer_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* node = viewer_->itemAt(pos);
        if (!node) return;
        // The menu's commands act on the current item, so the clicked node has to become current
        // before the menu opens.
        viewer_->setCurrentItem(node);
        if (QMenu* menu = viewerMenu(node)) {
            menu->exec(viewer_->viewport()->mapToGlobal(pos));
            // exec() returns once the menu is closed. The menu has the page as parent, so without
            // this each right click would leave one behind until the page goes.
            delete menu;
        }
    });
    connect(editor_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QMenu* menu = editorMenu()) {
            menu->exec(editor_->viewport()->mapToGlobal(pos));
            delete menu;
        }
    });
    rebuild();
}

TResourcePage::~TResourcePage()
{
    // The rows' writer reaches resources_: no edit may outlive it.
    editor_->propertyModel()->clear();
}

// Files may have been added or removed outside the page while it was hidden, so the file lists are
// read again each time it is shown.
void TResourcePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshFiles();
}

QWidget* TResourcePage::shownPanel() const
{
    return panels_->currentWidget();
}

// An empty projectDir closes the project and counts as success. The list is rebuilt after a failed
// open too, so it reflects whatever state resources_ is in; the caller learns of the failure from
// the result and error.
bool TResourcePage::openProject(const QString& projectDir, QString* error)
{
    media_->release();
    bool ok = true;
    if (projectDir.isEmpty())
        resources_.close();
    else
        ok = resources_.open(projectDir, error);
    rebuild();
    return ok;
}

void TResourcePage::rebuild()
{
    editor_->endEdit();
    {
        // Clearing the list can move the current item. With signals on, the change handler would
        // run in the middle of the rebuild, so it is silenced and the selection and panels are
        // reset by hand below.
        const QSignalBlocker quiet(viewer_);
        viewer_->clear();
    }
    selected_ = Selection();
    editor_->propertyModel()->clear();
    picture_->clear();
    media_->release();
    if (!resources_.isOpen()) {
        showHint(QString());
        return;
    }
    // Top nodes are appended in the order of the kind's numeric value, and one is made for every
    // kind even if it has no entries. topNode() depends on this, since it uses the kind as the row
    // number.
    for (int t = 0; t < kResTypeCount; ++t) {
        auto* top = new QTreeWidgetItem(viewer_, {resTypeCaption(TResType(t))});
        top->setData(0, kTypeRole, t);
        top->setData(0, kIndexRole, -1);
        top->setIcon(0, appIcon(IconId::Folder));
        rebuildTop(TResType(t), t == rtAction);
    }
    showHint(QStringLiteral("选择一项资源即可查看和编辑。"));
}

QTreeWidgetItem* TResourcePage::topNode(TResType type) const
{
    return viewer_->topLevelItem(int(type));
}

// Null for -1, for a position past the end and while the list has no top nodes. With three
// children, 0 to 2 give a node and 3 gives null.
QTreeWidgetItem* TResourcePage::entryNode(TResType type, int index) const
{
    QTreeWidgetItem* top = topNode(type);
    return top && index >= 0 && index < top->childCount() ? top->child(index) : nullptr;
}

// Makes the entries of one kind anew, leaving the other kinds alone. If one of its entries was
// current, the top node becomes current instead and the change handler runs, so a caller that
// wants an entry selected must select it afterwards.
void TResourcePage::rebuildTop(TResType type, bool expand)
{
    QTreeWidgetItem* top = topNode(type);
    if (!top) return;
    // Leave the entries before they go, so that their rows and panels go too.
    if (QTreeWidgetItem* current = viewer_->currentItem(); current && current->parent() == top)
        viewer_->setCurrentItem(top);
    // takeChildren() hands the nodes over to the caller, so they must be deleted here.
    qDeleteAll(top->takeChildren());
    const QList<TResourceViewerData> entries = resources_.entries(type);
    for (int i = 0; i < entries.size(); ++i) {
        auto* node = new QTreeWidgetItem(top, {resources_.entryText(type, i)});
        node->setData(0, kTypeRole, int(type));
        // The stored position is valid only until the kind's list changes. When entry 1 of three
        // is deleted, the former entry 2 becomes 1, and only a rebuild of the kind gives its node
        // the new number.
        node->setData(0, kIndexRole, i);
        node->setToolTip(0, entries.at(i).Hint);
        node->setIcon(0, appIcon(entryIcon(type)));
    }
    top->setExpanded(expand);
}

// Compares each file list before and after reading the folders again and rebuilds only the kinds
// that differ. Where nothing changed, the nodes stay, and with them the selection and the panel
// shown.
void TResourcePage::refreshFiles()
{
    if (!resources_.isOpen()) return;
    // Copies are taken before reloadFiles(), as the old lists cannot be asked for afterwards.
    std::array<QStringList, kResTypeCount> before;
    for (int t = 0; t < kResTypeCount; ++t) before[size_t(t)] = resources_.files(TResType(t));
    resources_.reloadFiles();
    for (int t = rtPicture; t < kResTypeCount; ++t) {
        if (isElementKind(TResType(t)) || resources_.files(TResType(t)) == before[size_t(t)]) continue;
        // The expansion state is read from the old node and passed on, so a refresh does not fold
        // or unfold the kind.
        rebuildTop(TResType(t), topNode(TResType(t))->isExpanded());
    }
}

TResourcePage::Selection TResourcePage::selectionOf(QTreeWidgetItem* node) const
{
    if (!node) return Selection();
    return {TResType(node->data(0, kTypeRole).toInt()), node->data(0, kIndexRole).toInt()};
}

void TResourcePage::showHint(const QString& text)
{
    hint_->setText(text);
    panels_->setCurrentWidget(hint_);
}

// Leaves the old entry completely before showing the new one: the edit is ended, the rows are
// dropped, the picture is cleared and the media file is let go. Then a top node gets its hint, and
// an entry the panel for its kind.
void TResourcePage::vstPublicResourceViewerChange(QTreeWidgetItem* current)
{
    editor_->endEdit();  // a running edit belongs to the rows of the old selection
    // Must come after endEdit(): the commit goes through the writer, which finds its entry by
    // selected_. Set earlier, the old row's value would be written to the newly selected entry.
    selected_ = selectionOf(current);
    editor_->propertyModel()->clear();
    picture_->clear();
    media_->release();
    if (!current) {
        showHint(QString());
        return;
    }
    const TResType type = selected_.type;
    if (selected_.index < 0) {
        showHint(topHint(type));
        return;
    }
    // value() gives an empty string for a position the file list does not have, so the line does
    // no harm for kinds whose branch below makes no use of the path.
    const QString path = resolveProjectPath(resources_.projectDir(), resources_.files(type).value(selected_.index));
    switch (type) {
        case rtTextStyle:
        case rtStyle:
        case rtLensFlareSet: showRows(); return;
        case rtAction: showHint(QStringLiteral("双击动作即可在代码编辑器中编辑它的脚本。")); return;
        case rtPlugin: showHint(QStringLiteral("插件：") + current->text(0)); return;
        case rtSound:
        case rtVideo:
            media_->setMedia(path, type == rtVideo);
            panels_->setCurrentWidget(media_);
            return;
        default:
            picture_->showPicture(path);
            panels_->setCurrentWidget(picture_);
            return;
    }
}

// Replaces all row records with fresh ones, which also drops their Changed marks. A model reset
// loses the expansion, hence expandAll(). The add and delete commands call this as well, so that
// row numbers match the stored attributes or flares again.
void TResourcePage::showRows()
{
    editor_->propertyModel()->reset(resources_.rows(selected_.type, selected_.index));
    editor_->expandAll();
    panels_->setCurrentWidget(editor_);
}

// Only action entries react, and only when an action editor has been provided. The editor window
// is not modal and goes on reading and saving through resources_, so resources_ has to outlive it.
void TResourcePage::vstPublicResourceViewerDblClick(QTreeWidgetItem* node)
{
    const Selection s = selectionOf(node);
    if (s.type != rtAction || s.index < 0 || !actionEditor_) return;
    actionEditor_(window(), ActionOwner::Shared, resources_.entryText(rtAction, s.index), &resources_);
}

// Changes the text of the existing node instead of rebuilding the kind, so the selection stays and
// the rows being edited are not replaced during their own commit.
void TResourcePage::refreshEntryText()
{
    if (QTreeWidgetItem* node = entryNode(selected_.type, selected_.index))
        node->setText(0, resources_.entryText(selected_.type, selected_.index));
}

// A refusal is shown as information and a failure as an error; any other status shows nothing.
// Callers can therefore pass each result here first and test done() afterwards.
void TResourcePage::tell(const EditResult& r)
{
    const Prompts& prompts = editor_->prompts();
    if (r.status == EditStatus::Refused) prompts.inform(this, r.message);
    if (r.status == EditStatus::Failed) prompts.errorReport(this, r.message);
}

// Null means that no menu is shown: for plugins and for the top nodes of file kinds. Otherwise the
// caller deletes the menu after use.
QMenu* TResourcePage::viewerMenu(QTreeWidgetItem* node)
{
    const Selection s = selectionOf(node);
    if (!node || s.type == rtPlugin) return nullptr;
    auto* menu = new QMenu(this);
    if (s.index < 0) {
        if (!isElementKind(s.type)) {
            delete menu;
            return nullptr;
        }
        menu->addAction(QStringLiteral("新建"), this, &TResourcePage::miNewClick);
    } else {
        menu->addAction(appIcon(IconId::Delete), QStringLiteral("删除"), this, &TResourcePage::miDeleteClick);
    }
    return menu;
}

// Built for the selection at the time of the click, with the same ownership as viewerMenu(). Style
// rows can be deleted whenever one is current. For a flare set, the current row must be the
// flare's own top-level row, not one of its attributes, and resources_ must allow the deletion.
QMenu* TResourcePage::editorMenu()
{
    if (selected_.index < 0) return nullptr;
    const QModelIndex focused = editor_->currentIndex();
    if (selected_.type == rtStyle) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PopupMenu_ResourceStyle"));
        menu->addAction(QStringLiteral("新增"), this, &TResourcePage::miStyleAddClick);
        menu->addAction(QStringLiteral("删除"), this, &TResourcePage::miStyleDeleteClick)
            ->setEnabled(focused.isValid());
        return menu;
    }
    if (selected_.type == rtLensFlareSet) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PopupMenu_ResourceFlare"));
        menu->addAction(QStringLiteral("新增耀斑"), this, &TResourcePage::miFlareAddClick);
        const bool onFlare = focused.isValid() && editor_->propertyModel()->node(focused)->isTopLevel();
        menu->addAction(QStringLiteral("删除"), this, &TResourcePage::miFlareDeleteClick)
            ->setEnabled(onFlare && resources_.canDeleteFlare(selected_.index));
        return menu;
    }
    return nullptr;
}

// Lens flare sets take their own path because they need a picture before a name. For the others a
// cancelled prompt changes nothing, and a refused or failed name is reported and leaves the list
// as it is.
void TResourcePage::miNewClick()
{
    const Selection s = selectionOf(viewer_->currentItem());
    if (!resources_.isOpen() || !isElementKind(s.type)) return;
    if (s.type == rtLensFlareSet) {
        newLensFlareSet();
        return;
    }
    QString answer;
    if (!editor_->prompts().inputText(this, QStringLiteral("请输入名称"), QStringLiteral("名称"), &answer)) return;
    const EditResult r = resources_.newElement(s.type, answer);
    tell(r);
    if (!r.done()) return;
    rebuildTop(s.type);
    // The last child is taken to be the new element: if the kind had three entries, the rebuilt
    // node has four and position 3 is selected. Selecting it also brings up its panel.
    viewer_->setCurrentItem(entryNode(s.type, topNode(s.type)->childCount() - 1));
}

// Asks for the picture first and turns it into a URL before asking for the name, so a picture that
// is refused ends the command before the user has typed anything. Cancelling either dialog creates
// nothing.
void TResourcePage::newLensFlareSet()
{
    const std::optional<QString> path =
        TFormSelectPicture::choose(this, resources_.projectDir(), resources_.files(rtPicture));
    if (!path) return;
    QString url;
    EditResult r = resources_.lensFlareUrl(*path, &url);
    tell(r);
    if (!r.done()) return;
    QString answer;
    if (!editor_->prompts().inputText(this, QStringLiteral("请输入名称"), QStringLiteral("名称"), &answer)) return;
    r = resources_.newLensFlareSet(url, answer);
    tell(r);
    if (!r.done()) return;
    rebuildTop(rtLensFlareSet);
    viewer_->setCurrentItem(entryNode(rtLensFlareSet, topNode(rtLensFlareSet)->childCount() - 1));
}

// Elements and files go separate ways. An element is checked for a refusal, confirmed by the user
// and then deleted; a file is first released by the panels and then deleted. Either way the kind
// is rebuilt only after success.
void TResourcePage::miDeleteClick()
{
    QTreeWidgetItem* node = viewer_->currentItem();
    const Selection s = selectionOf(node);
    if (!node || s.index < 0) return;
    if (isElementKind(s.type)) {
        // Asked before the confirmation, so the user is not made to confirm a deletion that would
        // then be refused.
        if (const QString refusal = resources_.deleteRefusal(s.type, s.index); !refusal.isEmpty()) {
            editor_->prompts().inform(this, refusal);
            return;
        }
        const QString name = xmlAttr(resources_.element(s.type, s.index), "name");
        const QString question = QStringLiteral("确定要删除 ") + name + QStringLiteral(" 吗?");
        if (!editor_->prompts().ask(this, QStringLiteral("提示"), question)) return;
        const EditResult r = resources_.deleteElement(s.type, s.index);
        tell(r);
        if (r.done()) rebuildTop(s.type);
        return;
    }
    if (!isFileKind(s.type)) return;
    media_->release();  // the player lets go of the file first
    picture_->clear();
    QString error;
    if (!resources_.deleteFile(s.type, s.index, &error)) return;  // it stays listed
    rebuildTop(s.type);
    // Sent only once the file is deleted and the list rebuilt, so a receiver does not act on a
    // deletion that did not happen.
    if (s.type == rtPicMap) emit planeMapsChanged();
    // deleteFile() can return true and still fill in an error. The entry is then gone from the
    // list, and the message is shown as well.
    if (!error.isEmpty()) editor_->prompts().errorReport(this, error);
}

// The running edit is committed before the prompt appears, since showRows() later discards the
// records it belongs to.
void TResourcePage::miStyleAddClick()
{
    if (selected_.type != rtStyle || selected_.index < 0) return;
    editor_->endEdit();
    QString answer;
    if (!editor_->prompts().inputText(this, QStringLiteral("请输入名称"), QStringLiteral("名称"), &answer)) return;
    const EditResult r = resources_.addStyleAttribute(selected_.index, answer);
    tell(r);
    if (r.done()) showRows();
}

void TResourcePage::miStyleDeleteClick()
{
    const QModelIndex focused = editor_->currentIndex();
    if (selected_.type != rtStyle || selected_.index < 0 || !focused.isValid()) return;
    editor_->endEdit();
    // The row number serves as the attribute's position, so the style's rows have to stay a flat
    // list in the order of its attributes.
    const EditResult r = resources_.deleteStyleAttribute(selected_.index, focused.row());
    tell(r);
    if (r.done()) showRows();
}

void TResourcePage::miFlareAddClick()
{
    if (selected_.type != rtLensFlareSet || selected_.index < 0) return;
    editor_->endEdit();
    const EditResult r = resources_.addFlare(selected_.index);
    tell(r);
    if (r.done()) showRows();
}

// Applies the menu's conditions again before deleting. The top-level test matters because row()
// counts within the parent: the third attribute of the first flare has row 2, which would
// otherwise be taken for the third flare.
void TResourcePage::miFlareDeleteClick()
{
    const QModelIndex focused = editor_->currentIndex();
    if (selected_.type != rtLensFlareSet || selected_.index < 0 || !focused.isValid()) return;
    if (!editor_->propertyModel()->node(focused)->isTopLevel() || !resources_.canDeleteFlare(selected_.index)) return;
    editor_->endEdit();
    const EditResult r = resources_.deleteFlare(selected_.index, focused.row());
    tell(r);
    if (r.done()) showRows();
}
