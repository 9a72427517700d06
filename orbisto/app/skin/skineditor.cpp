/*
 * Keeps a structure tree and a property tree in step with one skin document. The tree items hold
 * only a kind and a name, and the matching node is looked up in doc_ when it is needed, so the
 * tree can be thrown away and built again at will. A command asks for its input, changes doc_,
 * passes the result to tell and then rebuilds the tree, reloading the preview where the change
 * calls for it. Row edits come in through writeRow, which finds its target in selected_, so an
 * edit must be ended before selected_ moves on. A rebuild clears the rows, which is why one caused
 * by a row edit is queued.
 */
#include "orbisto/app/skin/skineditor.h"

#include "orbisto/app/dialogs/cropdialog.h"
#include "orbisto/app/icons.h"
#include "orbisto/app/properties/editlinks.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/skin/skinstructuretree.h"
#include "orbisto/core/preview/scriptbridge.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/resources/styleattributes.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Letter case does not matter, so a row called "Name" also matches "name".
bool isAttribute(const TPropertyNode& row, const char* name)
{
    return row.data().Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// What the viewer answers for a hidden layer.
bool shownValue(const QString& visible)
{
    // " False " is trimmed and lowered to "false" and counts as hidden, as does "0". All other
    // text counts as shown.
    const QString v = visible.trimmed().toLower();
    return !(v == QLatin1String("false") || v == QLatin1String("0"));
}

IconId nodeIcon(TSkinType type, bool top)
{
    if (top) return IconId::Folder;
    switch (type) {
        case stLayer: return IconId::Plugin;
        case stAction: return IconId::CodeChip;
        case stStyle: return IconId::Settings;
        case stData: return IconId::Info;
        case stResFile: return IconId::ImageFile;
    }
    return IconId::Folder;
}

// A wait that keeps the window answering (the blink of a layer).
void pause(int ms)
{
    // The nested loop delivers events, so other slots of this editor can run before exec returns.
    // Callers must expect the selection to have changed after a pause.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TSkinEditor::TSkinEditor(QWidget* parent)
    : QWidget(parent), viewer_(new TSkinStructureTree), editor_(new TPropertyTree)
{
    setObjectName(QStringLiteral("TSkinEditor"));
    editor_->setObjectName(QStringLiteral("vst_SkinLayerEditor"));
    editor_->setEditLink(new TSkinLayerEditLink(editor_));
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Must come before the tool rows and the rebuild below, since both look the actions up by name
    // and use the result unchecked.
    createCommands();

    // Two rows of buttons, so that they fit beside the skin browser: the layer and file commands,
    // then the new elements.
    const auto toolRow = [this](const char* name, std::initializer_list<const char*> actions) {
        auto* bar = new QToolBar;
        bar->setObjectName(QLatin1String(name));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setIconSize(QSize(16, 16));
        for (const char* a : actions) {
            // An empty name in the list stands for a separator.
            if (!*a) {
                bar->addSeparator();
                continue;
            }
            bar->addAction(command(a));
            // Export and refresh as icons (their names in the tooltips): the rows stay narrow.
            if (!qstrcmp(a, "miExport") || !qstrcmp(a, "miRefresh"))
                if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(command(a))))
                    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        return bar;
    };
    QToolBar* layerRow = toolRow("tbSkinLayers", {"miNewLayer", "miChangeCaption", "miDelete", "", "miExport", "miRefresh"});
    QToolBar* elementRow = toolRow("tbSkinElements", {"miNewAction", "miNewStyle", "miNewData"});

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(viewer_);
    split->addWidget(editor_);
    // The sizes act as weights: two equal numbers share the height evenly, whatever the real
    // height is.
    split->setSizes({1000, 1000});
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(layerRow);
    layout->addWidget(elementRow);
    layout->addWidget(split, 1);

    // Layer rows: parent and zorder change only by dragging. Style rows: values, and the
    // attribute's name except the one that names the style.
    editor_->propertyModel()->setEditable([this](const TPropertyNode& n, int column) {
        // Rows with children, and rows whose data is not of the layer editor's kind, stay
        // read-only for layers and styles alike.
        if (!n.as<TSkinLayerEditorData>() || n.childCount() > 0) return false;
        if (selected_.type == stStyle) return column == 1 || (column == 0 && !isAttribute(n, "name"));
        if (column != 1 || isAttribute(n, "parent") || isAttribute(n, "zorder")) return false;
        return n.data().ValueType != vtNone;
    });
    editor_->setValidator([this](const TPropertyNode& row, const QString& value) { return rowRefusal(row, value); });
    editor_->setWriter([this](const TPropertyNode& row, const QString& value, QString* error) {
        return writeRow(row, value, error);
    });
    editor_->setRenamer([this](TPropertyNode* row, const QString& newName, QString* message) {
        const EditResult r = doc_.renameStyleAttribute(selected_.name, row->data().Name, newName);
        return applyStyleRename(row, newName, r, message);
    });
    editor_->setPicker(Picker::LayerCrop, [this](const TPickRequest& r) { return cropLayer(r); });

    // The same test that dropLayer repeats, so a drag is refused while it hovers and not only when
    // it lands.
    viewer_->setDropRule([this](QTreeWidgetItem* source, QTreeWidgetItem* target) {
        return TSkinDocument::canDrop(skinNode(source), skinNode(target));
    });
    connect(viewer_, &TSkinStructureTree::layerDropped, this, &TSkinEditor::dropLayer);
    connect(viewer_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { nodeChanged(current); });
    // A click on the layer already selected shows it once more.
    connect(viewer_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A click that changes the selection gets here too, with equal names, because the press
        // has already moved selected_ and begun a blink. The blinking_ test keeps such a click
        // from starting another while the first still runs.
        const Selection s = selectionOf(item);
        if (s.valid && s.type == stLayer && !s.name.isEmpty() && s.name == selected_.name && !blinking_) blink(s.name);
    });
    connect(viewer_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) { openNode(node); });
    connect(viewer_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* node = viewer_->itemAt(pos);
        if (!node) return;
        viewer_->setCurrentItem(node);
        if (QMenu* menu = viewerMenu(node)) {
            menu->exec(viewer_->viewport()->mapToGlobal(pos));
            // exec returns once the menu has closed, so it can go at once. Its actions belong to
            // the editor and outlive it.
            delete menu;
        }
    });
    connect(editor_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QMenu* menu = editorMenu()) {
            menu->exec(editor_->viewport()->mapToGlobal(pos));
            delete menu;
        }
    });
    // With no document open this leaves the tree empty and sets the commands to their disabled or
    // enabled state for the first time.
    rebuild(Selection());
}

// Members such as doc_ are destroyed before the child widgets, which the QWidget base deletes.
// Without the clearing here the property tree would outlast the document that its callbacks use.
TSkinEditor::~TSkinEditor()
{
    // The rows' writer reaches doc_: no edit may outlive it.
    editor_->propertyModel()->clear();
}

// The order in which actions are appended to commands_ is their order in the context menu. The
// object names are the keys for command, so a name changed here must change in the tool rows,
// updateCommands and viewerMenu as well.
void TSkinEditor::createCommands()
{
    const struct {
        const char* name;
        const char* caption;
        IconId icon;
        void (TSkinEditor::*run)();
    } defs[] = {
        {"miNewLayer", "新建图层", IconId::Plugin, &TSkinEditor::miNewLayerClick},
        {"miChangeCaption", "更改标识", IconId::Rename, &TSkinEditor::miChangeCaptionClick},
        {"miNewAction", "新增动作", IconId::CodeChip, &TSkinEditor::miNewActionClick},
        {"miNewStyle", "新建风格", IconId::Settings, &TSkinEditor::miNewStyleClick},
        {"miNewData", "新增数据", IconId::Info, &TSkinEditor::miNewDataClick},
        {"miDelete", "删除", IconId::Delete, &TSkinEditor::miDeleteClick},
    };
    for (const auto& d : defs) {
        auto* a = new QAction(appIcon(d.icon), QString::fromUtf8(d.caption), this);
        a->setObjectName(QLatin1String(d.name));
        connect(a, &QAction::triggered, this, d.run);
        commands_.append(a);
    }
    auto* exportSkin = new QAction(appIcon(IconId::Export), QStringLiteral("导出"), this);
    exportSkin->setObjectName(QStringLiteral("miExport"));
    exportSkin->setToolTip(QStringLiteral("导出：把当前皮肤保存到皮肤库"));
    connect(exportSkin, &QAction::triggered, this, [this] {
        if (doc_.isOpen() && exporter_) exporter_();
    });
    auto* refreshSkin = new QAction(appIcon(IconId::Refresh), QStringLiteral("刷新"), this);
    refreshSkin->setObjectName(QStringLiteral("miRefresh"));
    connect(refreshSkin, &QAction::triggered, this, &TSkinEditor::refresh);
    commands_.append(exportSkin);
    commands_.append(refreshSkin);
}

// Gives null for an unknown name. updateCommands calls straight through the result, so the names
// it passes must exist in commands_.
QAction* TSkinEditor::command(const char* objectName) const
{
    for (QAction* a : commands_)
        if (a->objectName() == QLatin1String(objectName)) return a;
    return nullptr;
}

bool TSkinEditor::openProject(const QString& projectDir, QString* error)
{
    // Closes a running edit while doc_ still holds the skin that the edited row came from.
    editor_->endEdit();
    bool ok = true;
    if (projectDir.isEmpty())
        doc_.close();
    else
        ok = doc_.open(projectDir, error);
    // Selects the top node of the layers, also after a failed read. With the document closed the
    // tree is empty, so nothing is selected.
    rebuild(Selection{stLayer, QString(), true});
    return ok;
}

void TSkinEditor::refresh()
{
    if (!doc_.isOpen()) return;
    editor_->endEdit();
    // A copy is needed: rebuild takes its argument by reference and empties selected_ before it
    // looks up the node to focus.
    const Selection keep = selected_;
    QString error;
    const bool ok = doc_.reload(&error);
    rebuild(keep);
    emit skinChanged();
    // Reported last, when the tree already shows what doc_ holds after the failed reading.
    if (!ok) editor_->prompts().errorReport(this, error);
}

// ------------------------------------------------------------------------------ the structure tree

void TSkinEditor::rebuild(const Selection& select, bool expandSelected)
{
    editor_->endEdit();
    // What was open stays open: by kind and name, as the items go with the rebuild.
    QSet<QString> expanded;
    // The key joins kind and name: kind 2 with the name "x" gives "2|x", and the nameless top node
    // of that kind gives "2|". Nodes of one kind that share a name also share a key and so open
    // together.
    for (QTreeWidgetItemIterator it(viewer_); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(QString::number((*it)->data(0, TSkinStructureTree::kTypeRole).toInt()) + QLatin1Char('|') +
                            (*it)->data(0, TSkinStructureTree::kNameRole).toString());
    const bool first = viewer_->topLevelItemCount() == 0;
    {
        // Clearing and filling would otherwise signal a change of the current item and run
        // nodeChanged on a half-built tree.
        const QSignalBlocker quiet(viewer_);
        viewer_->clear();
        if (doc_.isOpen()) {
            // The loop counter is both the kind and the position among the top-level items. nodeOf
            // relies on this when it takes a top node by its kind.
            for (int t = 0; t < kSkinTypeCount; ++t) {
                const TSkinNode* top = doc_.top(TSkinType(t));
                auto* item = new QTreeWidgetItem(viewer_, {top->text()});
                item->setData(0, TSkinStructureTree::kTypeRole, t);
                item->setIcon(0, appIcon(nodeIcon(TSkinType(t), true)));
                QFont bold = item->font(0);
                bold.setBold(true);
                item->setFont(0, bold);
                addChildren(item, top);
            }
            for (QTreeWidgetItemIterator it(viewer_); *it; ++it) {
                const QString key = QString::number((*it)->data(0, TSkinStructureTree::kTypeRole).toInt()) +
                                    QLatin1Char('|') + (*it)->data(0, TSkinStructureTree::kNameRole).toString();
                if (expanded.contains(key)) (*it)->setExpanded(true);
            }
            // "显示图层" starts open.
            if (first || expanded.isEmpty()) viewer_->topLevelItem(stLayer)->setExpanded(true);
        }
    }
    // Emptied before the lookup, so that no old selection or rows remain when the wanted node no
    // longer exists.
    selected_ = Selection();
    editor_->propertyModel()->clear();
    // Null when nothing was asked for, the tree is empty or the name is gone. A valid selection
    // without a name gives the top node.
    QTreeWidgetItem* focus = select.valid ? nodeOf(select.type, select.name) : nullptr;
    if (focus) {
        for (QTreeWidgetItem* p = focus->parent(); p; p = p->parent()) p->setExpanded(true);
        if (expandSelected) focus->setExpanded(true);
        // Quietly: a rebuild is no new choice of the user, so nothing blinks.
        const QSignalBlocker quiet(viewer_);
        // With the signals blocked nodeChanged does not run, so the next two lines set selected_
        // and the rows in its place.
        viewer_->setCurrentItem(focus);
        selected_ = selectionOf(focus);
        showRows();
    }
    // Runs without a focused node too, since the commands must then follow the empty selection.
    updateCommands();
}

void TSkinEditor::addChildren(QTreeWidgetItem* item, const TSkinNode* node)
{
    for (const auto& child : node->children) {
        auto* c = new QTreeWidgetItem(item, {child->text()});
        // Kind and name are all that leads from an item back to its node; skinNode and selectionOf
        // read them again.
        c->setData(0, TSkinStructureTree::kTypeRole, int(child->data.SkinType));
        c->setData(0, TSkinStructureTree::kNameRole, child->data.Name);
        c->setIcon(0, appIcon(nodeIcon(child->data.SkinType, false)));
        // Only layers get their name as a tooltip, beside the label that comes from text().
        if (child->data.SkinType == stLayer) c->setToolTip(0, child->data.Name);
        addChildren(c, child.get());
    }
}

QTreeWidgetItem* TSkinEditor::nodeOf(TSkinType type, const QString& name) const
{
    QTreeWidgetItem* top = viewer_->topLevelItem(int(type));
    // A missing top item, as with a closed document, comes back as null. An empty name means the
    // top node itself.
    if (!top || name.isEmpty()) return top;
    // The first in tree order, as the skin's lookups by name take the first.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        // A child is tested before its own subtree, and that subtree before the next sibling. With
        // A holding C, and B after A, the order is A, C, B. Names must match in letter case.
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* c = item->child(i);
            if (c->data(0, TSkinStructureTree::kNameRole).toString() == name) return c;
            if (QTreeWidgetItem* below = find(c)) return below;
        }
        return nullptr;
    };
    return find(top);
}

// The result points into doc_. After anything that may reload or change the document, look the
// node up again instead of keeping the pointer.
const TSkinNode* TSkinEditor::skinNode(QTreeWidgetItem* item) const
{
    if (!item || !doc_.isOpen()) return nullptr;
    const auto type = TSkinType(item->data(0, TSkinStructureTree::kTypeRole).toInt());
    const QString name = item->data(0, TSkinStructureTree::kNameRole).toString();
    return name.isEmpty() ? doc_.top(type) : doc_.find(type, name);
}

TSkinEditor::Selection TSkinEditor::selectionOf(QTreeWidgetItem* item) const
{
    // A null item gives valid == false, while a top node gives valid == true with an empty name.
    // Code that needs a real element must therefore test the name as well.
    if (!item) return Selection();
    return {TSkinType(item->data(0, TSkinStructureTree::kTypeRole).toInt()),
            item->data(0, TSkinStructureTree::kNameRole).toString(), true};
}

// Goes by the current item of the tree, not by selected_.
SkinCommands TSkinEditor::commandStates() const
{
    return skinCommandsFor(skinNode(viewer_->currentItem()));
}

void TSkinEditor::updateCommands()
{
    const SkinCommands c = commandStates();
    command("miNewLayer")->setEnabled(c.newLayer);
    command("miChangeCaption")->setEnabled(c.changeCaption);
    command("miNewAction")->setEnabled(c.newAction);
    command("miNewStyle")->setEnabled(c.newStyle);
    command("miNewData")->setEnabled(c.newData);
    command("miDelete")->setEnabled(c.remove);
    // Export and refresh depend on an open document alone, not on the focused node.
    command("miExport")->setEnabled(doc_.isOpen());
    command("miRefresh")->setEnabled(doc_.isOpen());
}

void TSkinEditor::nodeChanged(QTreeWidgetItem* current)
{
    editor_->endEdit();  // a running edit belongs to the rows of the old selection
    // Only after the edit has ended: writeRow takes its target from selected_, so moving it
    // earlier could write the old row's value into the newly chosen node.
    selected_ = selectionOf(current);
    showRows();
    updateCommands();
    // Comes last because blink runs an event loop, in which the user can already choose another
    // node. Rows and commands must be right by then.
    if (selected_.valid && selected_.type == stLayer && !selected_.name.isEmpty()) blink(selected_.name);
}

void TSkinEditor::showRows()
{
    const TSkinNode* node = selected_.valid ? skinNode(nodeOf(selected_.type, selected_.name)) : nullptr;
    // A reset drops all old rows and with them their expanded state, hence the expandAll that
    // follows.
    editor_->propertyModel()->reset(doc_.rows(node));
    editor_->expandAll();
}

void TSkinEditor::blink(const QString& layer)
{
    // The pauses below let a new selection call this method again. A second run would take a
    // half-blinked value for the layer's real state, so it is turned away.
    if (!bridge_ || blinking_) return;
    const QString path = QStringLiteral("layer[%1].visible").arg(layer);
    QString visible = bridge_->JS_GetValue(Browser::Skin, path);
    if (visible.isEmpty()) return;  // no skin page shown, or no such layer in it
    blinking_ = true;
    // Two switches bring the layer back to where it began. A start value of "1" counts as shown,
    // so "false" is written and then "true". Each pass waits about 200 ms, so a blink takes about
    // 400 ms.
    for (int i = 0; i < 2; ++i) {
        pause(100);
        pause(100);
        visible = shownValue(visible) ? QStringLiteral("false") : QStringLiteral("true");
        bridge_->JS_SetValue(Browser::Skin, path, visible);
    }
    blinking_ = false;
}

// -------------------------------------------------------------------------------------- commands

bool TSkinEditor::tell(const EditResult& r)
{
    const Prompts& prompts = editor_->prompts();
    // A refusal without a message is passed over in silence, whereas a failure is reported even if
    // its text is empty. Both give false unless the result counts as done, and callers then stop
    // before rebuilding.
    if (r.status == EditStatus::Refused && !r.message.isEmpty() && prompts.inform) prompts.inform(this, r.message);
    if (r.status == EditStatus::Failed && prompts.errorReport) prompts.errorReport(this, r.message);
    return r.done();
}

void TSkinEditor::reloadPreview()
{
    // The callback is optional; without one the commands still change the document.
    if (reloadPreview_) reloadPreview_();
}

void TSkinEditor::miNewLayerClick()
{
    QTreeWidgetItem* focused = viewer_->currentItem();
    const TSkinNode* node = skinNode(focused);
    // Tested again here because the method is public and can be called without its action, whose
    // enabled state would otherwise be the only guard.
    if (!skinCommandsFor(node).newLayer) return;
    // Taken as kind and name, since the rebuild deletes the item that focused points to.
    const Selection parent = selectionOf(focused);
    QString answer;
    if (!editor_->prompts().inputText(this, QStringLiteral("图层名称"), QStringLiteral("名称"), &answer)) return;
    QString name;
    if (!tell(doc_.newLayer(node, answer, &name))) return;
    // The parent stays selected and is opened, and the new layer is only scrolled into view. As
    // the rebuild is quiet, no layer blinks.
    rebuild(parent, true);
    if (QTreeWidgetItem* added = nodeOf(stLayer, name)) viewer_->scrollToItem(added);
    reloadPreview();
}

void TSkinEditor::miChangeCaptionClick()
{
    const TSkinNode* node = skinNode(viewer_->currentItem());
    if (!skinCommandsFor(node).changeCaption) return;
    const Selection keep = selected_;
    // The dialog starts from the present caption.
    QString answer = node->data.Caption;
    if (!editor_->prompts().inputText(this, QStringLiteral("图层标识"), QStringLiteral("标识"), &answer)) return;
    if (!tell(doc_.changeCaption(node, answer))) return;
    rebuild(keep);
}

void TSkinEditor::newElement(TSkinType type)
{
    const SkinCommands c = commandStates();
    // Every kind other than action and style is handled as data, here and in the title below.
    const bool allowed = type == stAction ? c.newAction : type == stStyle ? c.newStyle : c.newData;
    if (!allowed) return;
    const QString title = type == stAction  ? QStringLiteral("动作名称")
                          : type == stStyle ? QStringLiteral("风格名称")
                                            : QStringLiteral("数据名称");
    QString answer;
    if (!editor_->prompts().inputText(this, title, QStringLiteral("名称"), &answer)) return;
    if (!tell(doc_.newElement(type, answer))) return;
    // The new element is the last of its kind.
    const TSkinNode* top = doc_.top(type);
    // With no children the name stays empty, and nodeOf then gives the top node.
    const QString name = top->children.empty() ? QString() : top->children.back()->data.Name;
    rebuild(Selection{type, QString(), true}, true);
    // This choice is not blocked, so nodeChanged runs and fills selected_, the rows and the
    // commands for the new element.
    if (QTreeWidgetItem* added = nodeOf(type, name)) viewer_->setCurrentItem(added);
    emit skinChanged();
    reloadPreview();
}

void TSkinEditor::miDeleteClick()
{
    QTreeWidgetItem* focused = viewer_->currentItem();
    const TSkinNode* node = skinNode(focused);
    if (!skinCommandsFor(node).remove) return;
    // Kept by kind and name, because the rebuild after the removal selects the parent and the old
    // items are gone by then.
    const Selection parent = selectionOf(focused->parent());
    // Read before the removal, as node must not be used after it.
    const TSkinType type = node->data.SkinType;
    if (!editor_->prompts().ask(this, QStringLiteral("提示"), TSkinDocument::removeQuestion(node))) return;
    // The node may be gone by now (a refresh while the question was open).
    node = skinNode(nodeOf(selectionOf(focused).type, selectionOf(focused).name));
    if (!node) return;
    const EditResult r = doc_.remove(node);
    if (!tell(r)) return;
    rebuild(parent, true);
    // For a picture file only the tree is rebuilt; the other kinds also announce the change and
    // reload the preview.
    if (type != stResFile) {
        emit skinChanged();
        reloadPreview();
    }
}

void TSkinEditor::dropLayer(const QString& source, const QString& target, DropPosition position, bool copy)
{
    const TSkinNode* from = doc_.find(stLayer, source);
    const TSkinNode* onto = doc_.find(stLayer, target);
    // The names were resolved anew in doc_, so the drop rule is applied to the nodes as they are
    // now.
    if (!TSkinDocument::canDrop(from, onto)) return;
    QString copyName;
    if (!tell(doc_.drop(from, onto, position, copy, &copyName))) return;
    // A moved layer is found again under its old name, a copy under the name that drop reported.
    rebuild(Selection{stLayer, copy ? copyName : source, true});
    reloadPreview();
}

void TSkinEditor::openNode(QTreeWidgetItem* node)
{
    const Selection s = selectionOf(node);
    if (!s.valid || s.name.isEmpty() || !doc_.isOpen()) return;
    if (s.type == stAction) {
        // The action editor gets the address of doc_ and so works on this very document, not on a
        // copy.
        if (actionEditor_) actionEditor_(window(), ActionOwner::Skin, s.name, &doc_);
        reloadPreview();
        return;
    }
    if (s.type != stData || !dataEditor_) return;
    const std::optional<QString> text = dataEditor_(window(), doc_.elementCode(stData, s.name), s.name);
    // No value means that the dialog gave no text to store: the document stays as it was and
    // skinChanged is not sent.
    if (text) {
        tell(doc_.setDataText(s.name, *text));
        emit skinChanged();
    }
    reloadPreview();
}

QMenu* TSkinEditor::viewerMenu(QTreeWidgetItem* node)
{
    if (!node || !doc_.isOpen()) return nullptr;
    // Must come first: the actions are the same objects as those on the buttons, and changing the
    // current item lets nodeChanged set their enabled states for this node.
    viewer_->setCurrentItem(node);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu_SkinLayerViewer"));
    for (QAction* a : std::as_const(commands_)) {
        if (a->objectName() == QLatin1String("miExport")) menu->addSeparator();
        menu->addAction(a);
    }
    return menu;
}

QMenu* TSkinEditor::editorMenu()
{
    // Only a named style has this menu. For the top node of the styles, and for other kinds, the
    // caller gets null.
    if (!selected_.valid || selected_.type != stStyle || selected_.name.isEmpty()) return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu_ResourceStyle"));
    menu->addAction(QStringLiteral("新增"), this, &TSkinEditor::miStyleAddClick);
    menu->addAction(QStringLiteral("删除"), this, &TSkinEditor::miStyleDeleteClick)
        ->setEnabled(editor_->currentIndex().isValid());
    return menu;
}

void TSkinEditor::miStyleAddClick()
{
    if (selected_.type != stStyle || selected_.name.isEmpty()) return;
    // Ended before the dialog opens, since showRows will replace the rows that the edit belongs
    // to.
    editor_->endEdit();
    QString answer;
    if (!editor_->prompts().inputText(this, QStringLiteral("请输入名称"), QStringLiteral("名称"), &answer)) return;
    if (tell(doc_.addStyleAttribute(selected_.name, answer))) showRows();
}

void TSkinEditor::miStyleDeleteClick()
{
    const QModelIndex focused = editor_->currentIndex();
    if (selected_.type != stStyle || selected_.name.isEmpty() || !focused.isValid()) return;
    editor_->endEdit();
    // The row number serves as the attribute's position within the style, so the rows must stay in
    // the order in which doc_ keeps the attributes.
    if (tell(doc_.deleteStyleAttribute(selected_.name, focused.row()))) showRows();
}

// ------------------------------------------------------------------------------------------- rows

QString TSkinEditor::rowRefusal(const TPropertyNode& row, const QString& value) const
{
    // An empty answer means that the value is accepted. Only the name of a style is checked here.
    if (selected_.type != stStyle || !isAttribute(row, "name")) return QString();
    const QString name = value.trimmed();
    // The list of styles contains this one too, so its own name has to pass first. That also lets
    // "Title" become "title", which the next test could report as taken.
    if (name.compare(selected_.name, Qt::CaseInsensitive) == 0) return QString();
    return nameTaken(doc_.elements(stStyle), name) ? QStringLiteral("该名称已被占用！") : QString();
}

bool TSkinEditor::writeRow(const TPropertyNode& row, const QString& value, QString* error)
{
    const QString attribute = row.data().Name;
    if (selected_.type == stStyle) {
        // selected_.name still holds the old name, even when the name itself is the attribute
        // being written.
        const EditResult r = doc_.writeStyleValue(selected_.name, attribute, value);
        if (!r.done()) {
            if (error) *error = r.message;
            return false;
        }
        if (isAttribute(row, "name")) {
            // The structure node shows the style's new name once the edit has closed.
            const QString renamed = value.trimmed();
            // Queued because rebuild clears the rows, while the caller is still working with this
            // one. Having this as context also drops the call if the editor is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, renamed] { rebuild(Selection{stStyle, renamed, true}); }, Qt::QueuedConnection);
        }
        reloadPreview();
        return true;
    }
    // Other kinds, and the nameless top node, cannot be written and give false without an error
    // text.
    if (selected_.type != stLayer || selected_.name.isEmpty()) return false;
    const QString layer = selected_.name;
    bool structureChanged = false;
    const EditResult r = doc_.writeLayerValue(layer, attribute, value, &structureChanged);
    if (!r.done()) {
        // The document may fail without a message, so a text of our own keeps the error from being
        // blank.
        if (error) *error = r.message.isEmpty() ? QStringLiteral("The layer \"%1\" is gone").arg(layer) : r.message;
        return false;
    }
    const bool url = isAttribute(row, "url");
    if (isAttribute(row, "name")) {
        // Follows at once, so that the next row written finds the layer under its new name. The
        // text is the one layerValueText makes of the value, not the raw input.
        selected_.name = TSkinDocument::layerValueText(attribute, value);
    } else if (bridge_ && !url) {
        // Other attributes are set live: layer "bg" and attribute "visible" give the path
        // "layer[bg].visible", the same form that blink uses.
        bridge_->JS_SetValue(Browser::Skin, QStringLiteral("layer[%1].%2").arg(layer, attribute),
                             TSkinDocument::layerValueText(attribute, value));
    }
    // A new picture or a new name: the page reads the skin again.
    if (url || isAttribute(row, "name")) reloadPreview();
    if (structureChanged || isAttribute(row, "caption")) {
        // Copied after the name update above, so the queued rebuild looks for the new name. Queued
        // for the same reason as with styles: row is still in use.
        const Selection keep = selected_;
        QMetaObject::invokeMethod(this, [this, keep] { rebuild(keep); }, Qt::QueuedConnection);
    }
    return true;
}

std::optional<QString> TSkinEditor::cropLayer(const TPickRequest& request)
{
    // No value means that nothing was picked. Only a layer of an open skin has a picture to crop.
    if (selected_.type != stLayer || !doc_.isOpen()) return std::nullopt;
    const QString url = xmlAttr(doc_.layerElement(selected_.name), "url");
    // The crop starts from the row's present value and from the picture in the layer's url
    // attribute.
    return cropElementPicture(request.dialogParent, doc_.projectDir(), url, request.node->data().Value,
                              editor_->prompts());
}
