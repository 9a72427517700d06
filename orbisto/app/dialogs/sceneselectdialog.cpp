/*
 * Lets the user pick an item from a two-level tree of groups and builds the path of the choice.
 * load fills roots_ and the tree; selecting a tree row runs groupChanged, which sets the path
 * prefix and lists that row's items, and selecting an item runs itemChanged, which appends its
 * name and enables "确定". Tree rows hold indexes into roots_, so roots_ must not change while its
 * rows are shown. Execute runs the whole sequence: construct, load, exec, then read the two paths.
 */
#include "orbisto/app/dialogs/sceneselectdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A role of its own keeps the picture out of the standard decoration drawing, which would not
// centre it in the cell.
constexpr int kPictureRole = Qt::UserRole + 1;

// The small picture centred in its column.
class PictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class draws background and selection first and the pixmap goes on top: a picture
    // 100 wide in a column of 160 starts 30 from the left edge.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QPixmap pm = index.data(kPictureRole).value<QPixmap>();
        if (pm.isNull()) return;
        // The logical size, so that a high-density pixmap is not drawn larger than intended.
        const QSize s = pm.deviceIndependentSize().toSize();
        const QRect r = option.rect;
        painter->drawPixmap(
            QRect(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height()),
            pm);
    }
};

}  // namespace

TfrmSceneSelect::TfrmSceneSelect(const QString& projectDir, Prompts prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      projectDir_(projectDir),
      prompts_(std::move(prompts)),
      groups_(new QTreeWidget(this)),
      items_(new QTreeWidget(this)),
      path_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("确定"), this))
{
    setObjectName(QStringLiteral("frmSceneSelect"));
    setWindowTitle(QStringLiteral("请选择..."));
    resize(468, 603);

    groups_->setObjectName(QStringLiteral("vstGroup"));
    groups_->setHeaderHidden(true);
    groups_->setFixedWidth(150);
    items_->setObjectName(QStringLiteral("vstScene"));
    items_->setColumnCount(2);
    items_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("缩络图")});
    items_->setRootIsDecorated(false);
    items_->setColumnWidth(0, 110);
    items_->setColumnWidth(1, 160);
    items_->header()->setMinimumSectionSize(100);
    items_->header()->setMaximumSectionSize(200);
    items_->header()->setStretchLastSection(false);
    items_->setTextElideMode(Qt::ElideRight);
    // The view does not take ownership of a delegate, so items_ is made its parent and deletes it.
    items_->setItemDelegateForColumn(1, new PictureDelegate(items_));
    path_->setObjectName(QStringLiteral("lblPath"));
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    ok_->setObjectName(QStringLiteral("btnOK"));
    ok_->setDefault(true);
    ok_->setEnabled(false);  // nothing to return until an item is chosen
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to be connected before load runs, because load relies on setCurrentItem raising this
    // signal to fill the item list.
    connect(groups_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* c) { groupChanged(c); });
    connect(items_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* c) { itemChanged(c); });
    connect(items_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        itemChanged(item);
        if (!sceneName_.isEmpty()) accept();
    });

    auto* lists = new QHBoxLayout;
    lists->addWidget(groups_);
    lists->addWidget(items_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(path_, 1);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
}

bool TfrmSceneSelect::load(bool scenesOnly, QString* error)
{
    if (!sceneSelectTree(projectDir_, scenesOnly, &roots_, error)) return false;
    groups_->clear();
    QTreeWidgetItem* first = nullptr;
    for (int r = 0; r < roots_.size(); ++r) {
        auto* root = new QTreeWidgetItem(groups_, {roots_[r].Caption});
        // The pair is the index in roots_ and the index among its children, with -1 for the root
        // itself: {1, -1} is the second root, {1, 0} its first child.
        root->setData(0, Qt::UserRole, QVariantList{r, -1});
        for (int c = 0; c < roots_[r].children.size(); ++c) {
            auto* child = new QTreeWidgetItem(root, {roots_[r].children[c].Caption});
            child->setData(0, Qt::UserRole, QVariantList{r, c});
            if (!first) first = child;
        }
        if (r == 0) root->setExpanded(true);
    }
    // The first group's scenes; a tour without groups starts on the scenes root, which lists none.
    groups_->setCurrentItem(first ? first : groups_->topLevelItem(0));
    // Comes after setCurrentItem, since groupChanged has by then written the root's own path into
    // the label.
    if (!first) path_->setText(QStringLiteral("该项目还没有场景分组"));
    return true;
}

// Drops the old choice before it looks at current, so a null row or a list that cannot be read
// leaves no items, no chosen path and "确定" off. A null item reported while the list is cleared is
// ignored by itemChanged.
void TfrmSceneSelect::groupChanged(QTreeWidgetItem* current)
{
    items_->clear();
    sceneName_.clear();
    ok_->setEnabled(false);
    if (!current) return;
    const QVariantList at = current->data(0, Qt::UserRole).toList();
    const TSceneGroupData& root = roots_[at[0].toInt()];
    const TSceneGroupData& row = at[1].toInt() < 0 ? root : root.children[at[1].toInt()];
    groupName_ = row.Name;
    path_->setText(groupName_);
    QList<TSceneListData> list;
    QString error;
    if (!sceneSelectItems(projectDir_, row, &list, &error)) {
        prompts_.errorReport(this, error);
        return;
    }
    for (const TSceneListData& d : list) {
        // Both values go in through one arg call, so a name that itself contains "%2" is not
        // filled in a second time.
        auto* item = new QTreeWidgetItem(items_, {QStringLiteral("\n%1\n%2").arg(d.Name, d.Title)});
        // The bare name is kept apart from the shown text, which also holds line breaks and the
        // title; itemChanged builds the path from it.
        item->setData(0, Qt::UserRole, d.Name);
        item->setToolTip(0, d.Title.isEmpty() ? d.Name : d.Name + QLatin1Char('\n') + d.Title);
        const QPixmap picture(d.SmallImage);
        if (!picture.isNull()) {
            item->setData(1, kPictureRole, picture);
            // Makes the row tall enough for the centred picture with 2 pixels above and below.
            item->setSizeHint(1, QSize(160, picture.height() + 4));
        }
    }
}

// Joins prefix and name: "Scene/Hall/" and "room1" give "Scene/Hall/room1". No slash is added
// here, so the prefix has to end with one.
void TfrmSceneSelect::itemChanged(QTreeWidgetItem* current)
{
    if (!current) return;
    sceneName_ = groupName_ + current->data(0, Qt::UserRole).toString();
    path_->setText(sceneName_);
    ok_->setEnabled(true);
}

// A load error is reported on parent, as the dialog was not shown. Either output pointer may be
// null, and both are written just before returning true, so a cancelled choice leaves the caller's
// strings as they were.
bool TfrmSceneSelect::Execute(QWidget* parent, const QString& projectDir, bool scenesOnly, const Prompts& prompts,
                              QString* groupPath, QString* itemPath)
{
    TfrmSceneSelect dialog(projectDir, prompts, parent);
    QString error;
    if (!dialog.load(scenesOnly, &error)) {
        prompts.errorReport(parent, error);
        return false;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.sceneName().isEmpty()) return false;
    if (groupPath) *groupPath = dialog.groupName();
    if (itemPath) *itemPath = dialog.sceneName();
    return true;
}
