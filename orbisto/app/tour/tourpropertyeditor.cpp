/*
 * Keeps the rows of the tree and the tour document in step. Cell edits reach the document through
 * the writer set in the constructor. The add, delete and drag commands first end a running edit,
 * then work out which place in the document a row stands for and change the document; add and
 * delete then rebuild the rows of that one group. Opening and refreshing replace the whole tree.
 * Add and delete act on the tree's current row, so the popup makes the clicked row current before
 * it appears.
 */
#include "orbisto/app/tour/tourpropertyeditor.h"

#include "orbisto/app/dialogs/cropdialog.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/tour/tourdialogs.h"
#include "orbisto/core/project/projectpaths.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>

// The callbacks given to the tree capture this or the bare tree pointer, which relies on the
// editor being a child of the tree.
TTourPropertyEditor::TTourPropertyEditor(TPropertyTree* tree)
    : QObject(tree), tree_(tree), menu_(new QMenu(tree))
{
    menu_->setObjectName(QStringLiteral("PopupMenu_TourProperty"));
    add_ = menu_->addAction(QStringLiteral("添加"), this, &TTourPropertyEditor::miAddClick);
    add_->setObjectName(QStringLiteral("miAdd"));
    delete_ = menu_->addAction(QStringLiteral("删除"), this, &TTourPropertyEditor::miDeleteClick);
    delete_->setObjectName(QStringLiteral("miDelete"));

    tree_->setWriter([this](const TPropertyNode& row, const QString& value, QString* error) {
        return writeTourRow(&doc_, row, value, error);
    });
    cropDialog_ = [tree](QWidget* parent, const QString& picture, const QString& crop) {
        return TFormCrop::Crop(parent, picture, crop, tree->prompts());
    };
    tree_->setPicker(Picker::CursorCrop, [this](const TPickRequest& request) { return cropCursor(request); });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, &TTourPropertyEditor::contextPopup);
    // A scroll area receives its mouse events on the viewport, not on itself, so the filter has to
    // sit there.
    tree_->viewport()->installEventFilter(this);

    // Custom items change places by being dragged onto each other; nothing is moved otherwise.
    tree_->propertyModel()->setRowDrops(
        [this](const TPropertyNode& dragged, const TPropertyNode& target) {
            return tourRowsExchangeable(tourRowPlace(dragged, doc_), tourRowPlace(target, doc_));
        },
        [this](TPropertyNode* dragged, TPropertyNode* target) { exchange(dragged, target); });
    tree_->setDragEnabled(true);
    tree_->setAcceptDrops(true);
    tree_->setDropIndicatorShown(true);
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_->setDragDropOverwriteMode(true);
    // After a move the view would clear or remove the dragged row itself, although the exchange
    // has already dealt with it; a copy leaves both rows alone.
    tree_->setDefaultDropAction(Qt::CopyAction);
}

bool TTourPropertyEditor::open(const QString& projectDir, QString* error)
{
    // An edit still running belongs to the document held so far, so it has to end before doc_
    // loads another.
    tree_->endEdit();
    if (!doc_.open(projectDir, error)) {
        tree_->propertyModel()->clear();
        return false;
    }
    tree_->propertyModel()->reset(buildTourTree(doc_));
    TPropertyTreeModel* model = tree_->propertyModel();
    // The group constants double as row numbers of the top-level rows. buildTourTree must keep to
    // that order, since rebuildGroup relies on it too.
    tree_->expand(model->index(tgRoot, 0));
    tree_->expand(model->index(tgContextMenu, 0));
    return true;
}

void TTourPropertyEditor::close()
{
    tree_->endEdit();
    doc_.close();
    tree_->propertyModel()->clear();
}

void TTourPropertyEditor::refresh()
{
    if (!doc_.isOpen()) return;
    tree_->endEdit();
    if (!doc_.syncWithDisk()) return;
    TPropertyTreeModel* model = tree_->propertyModel();
    // The reset makes the old model indexes invalid, so open groups are remembered by row number:
    // if groups 0 and 3 were open, 0 and 3 are expanded again. Open rows below the groups are not
    // remembered.
    QList<int> expanded;
    for (int g = 0; g < model->rowCount(); ++g)
        if (tree_->isExpanded(model->index(g, 0))) expanded.append(g);
    model->reset(buildTourTree(doc_));
    for (int g : expanded) tree_->expand(model->index(g, 0));
}

TTourRowPlace TTourPropertyEditor::placeOf(const QModelIndex& index) const
{
    if (!index.isValid() || !doc_.isOpen()) return {};
    return tourRowPlace(*tree_->propertyModel()->node(index), doc_);
}

// Replaces only the rows under one group and leaves the other groups as they are. Indexes and node
// pointers of the replaced rows must not be used afterwards.
void TTourPropertyEditor::rebuildGroup(int group)
{
    TPropertyTreeModel* model = tree_->propertyModel();
    const QModelIndex top = model->index(group, 0);
    model->rebuildChildren(top, [this, group](TPropertyNode* parent) { appendTourGroupRows(parent, group, doc_); });
    tree_->expand(top);
}

bool TTourPropertyEditor::preparePopup(const QModelIndex& node)
{
    const TTourRowPlace place = placeOf(node);
    if (!tourOffersMenu(place)) return false;
    tree_->setCurrentIndex(node.siblingAtColumn(0));
    add_->setEnabled(tourCanAdd(place));
    delete_->setEnabled(tourCanDelete(place));
    return true;
}

void TTourPropertyEditor::contextPopup(const QPoint& pos)
{
    if (preparePopup(tree_->indexAt(pos))) menu_->popup(tree_->viewport()->mapToGlobal(pos));
}

void TTourPropertyEditor::miAddClick()
{
    tree_->endEdit();
    // The place is worked out and checked again, since the command can also be called without the
    // popup. It is taken before the dialog runs; afterwards only its group number is used.
    const TTourRowPlace place = placeOf(tree_->currentIndex());
    if (!tourCanAdd(place)) return;
    QWidget* parent = tree_->window();
    switch (place.group) {
        case tgContextMenu: {
            TFormNewContextMenu dialog(parent);
            if (dialog.exec() == QDialog::Accepted)
                showAddition(doc_.addContextItem(dialog.caption(), dialog.onclick()), place.group);
            return;
        }
        case tgSecurity: {
            TFormSecuritySetup dialog(parent);
            if (dialog.exec() == QDialog::Accepted)
                showAddition(doc_.addSecurityEntry(dialog.kind(), dialog.text()), place.group);
            return;
        }
        case tgInclude: {
            const QString file = chooseIncludeFile(parent, doc_.projectDir());
            if (!file.isEmpty()) showAddition(doc_.addInclude(file), place.group);
            return;
        }
        default: return;
    }
}

void TTourPropertyEditor::showAddition(const TTourAddResult& result, int group)
{
    const Prompts& prompts = tree_->prompts();
    switch (result.kind) {
        case TTourAddResult::Added: rebuildGroup(group); break;
        case TTourAddResult::Refused: prompts.inform(tree_, result.message); break;
        case TTourAddResult::Failed: prompts.errorReport(tree_, result.message); break;
        case TTourAddResult::Nothing: break;
    }
}

void TTourPropertyEditor::miDeleteClick()
{
    tree_->endEdit();
    const QModelIndex current = tree_->currentIndex();
    const TTourRowPlace place = placeOf(current);
    if (!tourCanDelete(place)) return;
    const Prompts& prompts = tree_->prompts();
    const QString question = tourDeleteQuestion(*tree_->propertyModel()->node(current), place);
    if (!prompts.confirm(tree_, QStringLiteral("提示"), question)) return;
    QString error;
    if (!deleteTourRow(&doc_, place, &error)) prompts.errorReport(tree_, error);
    // Runs after a failed deletion too, so that the group shows what the document holds in either
    // case.
    rebuildGroup(place.group);
}

void TTourPropertyEditor::doubleClicked(const QModelIndex& index)
{
    if (placeOf(index).kind != TTourRowPlace::ContextItem) return;
    tree_->prompts().inform(tree_, tree_->propertyModel()->node(index)->data().Value);
}

void TTourPropertyEditor::exchange(TPropertyNode* dragged, TPropertyNode* target)
{
    // A running edit of either row would write its old text over the exchanged row.
    tree_->endEdit();
    QString error;
    if (!exchangeTourRows(&doc_, dragged, target, &error)) reportLater(error);
}

// Without a readable picture the result is nullopt and the crop dialog does not open. If there is
// no URL, the message is the document's own; a URL that leads to no file gets the one made here.
std::optional<QString> TTourPropertyEditor::cropCursor(const TPickRequest& request)
{
    QString error;
    const QString url = doc_.cursorPictureUrl(&error);
    const QString picture = url.isEmpty() ? QString() : urlToPath(doc_.projectDir(), url);
    if (url.isEmpty() || !QFileInfo(picture).isFile()) {
        if (!url.isEmpty()) error = QStringLiteral("Cannot read the cursor picture \"%1\"").arg(url);
        reportLater(error);
        return std::nullopt;
    }
    return cropDialog_(request.dialogParent, picture, request.node->data().Value);
}

void TTourPropertyEditor::reportLater(const QString& text)
{
    // Not from inside the view's own event handling (a drop, a closing editor).
    TPropertyTree* tree = tree_;
    // The tree is the context object, so the queued call is dropped if the tree is destroyed
    // first. The lambda holds copies and does not use this.
    QMetaObject::invokeMethod(
        tree, [tree, text] { tree->prompts().errorReport(tree, text); }, Qt::QueuedConnection);
}

bool TTourPropertyEditor::eventFilter(QObject* object, QEvent* event)
{
    if (object == tree_->viewport() && doc_.isOpen()) {
        if (event->type() == QEvent::MouseButtonPress) emit treeClicked();
        // Seen here rather than through the view's signal, which a drag-enabled row may swallow.
        if (event->type() == QEvent::MouseButtonDblClick)
            doubleClicked(tree_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
    }
    // Events are only watched, not consumed, so the view still handles them. A double-click begins
    // with an ordinary press, so treeClicked() is emitted before doubleClicked() runs.
    return QObject::eventFilter(object, event);
}
