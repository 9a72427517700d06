#include "orbisto/app/properties/propertytree.h"

#include "orbisto/app/properties/editlinks.h"

#include <QHeaderView>
#include <QScopedValueRollback>

#include <algorithm>

namespace {
constexpr int kNameColumnWidth = 170;
}  // namespace

TPropertyTree::TPropertyTree(QWidget* parent)
    : QTreeView(parent), model_(new TPropertyTreeModel(this)), prompts_(standardPrompts())
{
    setModel(model_);
    setEditLink(new TTourPropertyEditLink(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(true);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    header()->resizeSection(0, kNameColumnWidth);
    connect(header(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == 0 && !fittingNameColumn_) nameColumnDragged_ = true;
    });

    // While the tree is rebuilt the current row moves on its own: that starts no edit.
    const auto busy = [this] { updating_ = true; };
    const auto idle = [this] { updating_ = false; };
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, busy);
    connect(model_, &QAbstractItemModel::modelReset, this, idle);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, busy);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, idle);
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, busy);
    connect(model_, &QAbstractItemModel::rowsInserted, this, idle);

    post_ = [this](const QModelIndex& node) {
        const QPersistentModelIndex target(node);
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                if (target.isValid()) startEdit(target);
            },
            Qt::QueuedConnection);
    };
}

TPropertyTree::~TPropertyTree() = default;

void TPropertyTree::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    fitNameColumn();
}

void TPropertyTree::fitNameColumn()
{
    if (nameColumnDragged_) return;
    fittingNameColumn_ = true;
    header()->resizeSection(0, std::min(kNameColumnWidth, viewport()->width() / 2));
    fittingNameColumn_ = false;
}

void TPropertyTree::setEditLink(TTourPropertyEditLink* link)
{
    if (link == link_) return;
    TTourPropertyEditLink* old = link_;
    link_ = link;
    setItemDelegate(link);
    delete old;
}

void TPropertyTree::setPicker(Picker picker, TPickerEntry entry)
{
    if (entry)
        pickers_.insert(int(picker), std::move(entry));
    else
        pickers_.remove(int(picker));
}

bool TPropertyTree::startEdit(const QModelIndex& node)
{
    const QModelIndex cell = node.siblingAtColumn(1);
    if (!cell.isValid() || cell.model() != model_) return false;
    {
        // Moving the current row here must not post another start: two starts queued for
        // different rows would otherwise hand the edit back and forth for ever.
        const QScopedValueRollback starting(starting_, true);
        setCurrentIndex(cell);
    }
    // Rows without an editor stay read-only without a word (edit() would warn).
    if (!(model_->flags(cell) & Qt::ItemIsEditable)) return false;
    if (link_ && link_->editorFor(*model_->node(cell)).widget == EditorWidget::None) return false;
    edit(cell);
    return activeEditor() != nullptr;
}

void TPropertyTree::endEdit()
{
    if (QWidget* editor = activeEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QWidget* TPropertyTree::activeEditor() const
{
    return state() == QAbstractItemView::EditingState && link_ ? link_->activeEditor() : nullptr;
}

void TPropertyTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);  // commits and closes the previous row's editor
    if (updating_ || starting_ || !current.isValid()) return;
    const TPropertyNode* node = model_->node(current);
    // Only rows whose value may be edited start an edit (group nodes never do).
    if (!(model_->flags(current.siblingAtColumn(1)) & Qt::ItemIsEditable)) return;
    // Moving between the columns of one row is no new selection.
    if (previous.isValid() && previous.model() == model_ && model_->node(previous) == node) return;
    post_(current.siblingAtColumn(0));
}
