/*
 * Keeps the items of one kind as rows in memory and answers a Qt view's queries from them.
 * Pictures are read when makeRow builds a row, so data() itself does not touch the disk. setItems
 * stores the project folder and kind that later appendItem calls build their rows with. Each
 * change to the rows is wrapped in Qt's matching begin and end calls, which keeps attached views
 * in step.
 */
#include "orbisto/core/scenes/contentlistmodel.h"

#include "orbisto/core/project/projectpaths.h"

#include <algorithm>

ContentListModel::ContentListModel(QObject* parent) : QAbstractTableModel(parent) {}

TContentData ContentListModel::makeRow(const ContentItem& item) const
{
    TContentData d;
    d.SceneType = kind_;
    d.Name = item.name;
    d.Title = item.title;
    // The group is passed empty because these items are found by kind and name alone.
    loadContentPicture(resolveProjectPath(projectDir_, itemFolder(kind_, QString(), item.name)), &d);
    return d;
}

void ContentListModel::setItems(const QString& projectDir, TContentFlag kind, const QList<ContentItem>& items)
{
    beginResetModel();
    // The folder and kind must be stored before the loop, since makeRow reads both.
    projectDir_ = projectDir;
    kind_ = kind;
    rows_.clear();
    for (const ContentItem& item : items) rows_.append(makeRow(item));
    endResetModel();
}

// Drops the rows only; the project folder, the kind and the start scene name stay set.
void ContentListModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void ContentListModel::appendItem(const ContentItem& item)
{
    // The new row's index is the old size: with three rows, row 3 is announced before it is added.
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    rows_.append(makeRow(item));
    endInsertRows();
}

void ContentListModel::removeItem(int row)
{
    if (row < 0 || row >= rows_.size()) return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

void ContentListModel::setGroupStartScene(const QString& scene)
{
    groupStart_ = scene;
    // The whole name column is refreshed because the mark can leave one row and appear on another.
    // An empty model has no last row to name.
    if (!rows_.isEmpty()) emit dataChanged(index(0, ColName), index(int(rows_.size()) - 1, ColName));
}

// Gives the first match without regard to case, or -1.
int ContentListModel::rowOf(const QString& name) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int ContentListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ContentListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContentListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const TContentData& d = rows_[index.row()];
    const bool isDefault = !groupStart_.isEmpty() && d.Name.compare(groupStart_, Qt::CaseInsensitive) == 0;
    switch (role) {
        case Qt::DisplayRole:
            // The first line is left empty when the item is not the default, so the name is always
            // on the second line and the title on the third.
            if (index.column() == ColName)
                return (isDefault ? QStringLiteral("[默认场景]") : QString()) + QLatin1Char('\n') + d.Name +
                       QLatin1Char('\n') + d.Title;
            return index.column() == ColTitle ? QVariant(d.Title) : QVariant();
        case NameRole: return d.Name;
        case TitleRole: return d.Title;
        case PictureRole: return index.column() == ColSmall ? QVariant(d.SmallImage) : QVariant();
        case DefaultSceneRole: return isDefault;
        // A picture 60 high gives 64; one 20 high gives 24, which is raised to 32, as is a missing
        // picture.
        case RowHeightRole: return std::max(32, d.SmallImage.isNull() ? 0 : d.SmallImage.height() + 4);
        default: return {};
    }
}

Qt::ItemFlags ContentListModel::flags(const QModelIndex& index) const
{
    // An invalid index stands for the area outside the rows, the only place that takes drops.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant ContentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The order must follow the Column enum, because section is used as the index.
    static const char* const captions[] = {"名称", "缩络图", "描述"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QVariant();
}
