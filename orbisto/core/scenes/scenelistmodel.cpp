/*
 * Holds the scenes of one group as rows and answers a Qt view's queries from them. Pictures are
 * loaded when a row is built or through reloadPictures, so data() works from memory alone. The
 * start scenes are kept as names beside the rows and compared on each query, so they can be set
 * before or after the rows. Ticks live in the rows and are lost when setScenes rebuilds them.
 */
#include "orbisto/core/scenes/scenelistmodel.h"

#include "orbisto/core/project/projectpaths.h"

#include <algorithm>

SceneListModel::SceneListModel(QObject* parent) : QAbstractTableModel(parent) {}

// An empty first name equals nothing, not even another empty one, so an unset start scene marks no
// row.
bool SceneListModel::same(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Builds the path from the stored project and group, whether or not the name is listed.
QString SceneListModel::sceneFolder(const QString& name) const
{
    return resolveProjectPath(projectDir_, itemFolder(cfScene, group_, name));
}

SceneListModel::Row SceneListModel::makeRow(const SceneItem& scene) const
{
    Row row;
    row.data.Name = scene.name;
    row.data.Title = scene.title;
    // A failure while loading leaves the row without pictures.
    loadScenePictures(sceneFolder(scene.name), &row.data);
    return row;
}

void SceneListModel::setScenes(const QString& projectDir, const QString& group, const QList<SceneItem>& scenes)
{
    beginResetModel();
    // Project and group have to be stored first, because makeRow finds the picture folders through
    // them.
    projectDir_ = projectDir;
    group_ = group;
    rows_.clear();
    for (const SceneItem& s : scenes) rows_.append(makeRow(s));
    endResetModel();
}

// Forgets the group and both start scenes along with the rows, but keeps the project folder.
void SceneListModel::clear()
{
    beginResetModel();
    rows_.clear();
    group_.clear();
    tourStart_.clear();
    groupStart_.clear();
    endResetModel();
}

void SceneListModel::appendScene(const SceneItem& scene)
{
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    rows_.append(makeRow(scene));
    endInsertRows();
}

void SceneListModel::removeScene(int row)
{
    if (row < 0 || row >= rows_.size()) return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

// Here to counts positions before the move, as beginMoveRows expects. With rows A B C D, moving 0
// to 2 gives B A C D, and moving 3 to 1 gives A D B C.
void SceneListModel::moveScene(int from, int to)
{
    // A target of from or from + 1 would leave the row where it is, and beginMoveRows refuses such
    // a move.
    if (from < 0 || from >= rows_.size() || to < 0 || to > rows_.size() || to == from || to == from + 1) return;
    beginMoveRows({}, from, from, {}, to);
    // QList::move wants the final index, which is one less when moving down, since taking the row
    // out shifts the later ones up.
    rows_.move(from, to > from ? to - 1 : to);
    endMoveRows();
}

void SceneListModel::reloadPictures(int row)
{
    if (row < 0 || row >= rows_.size()) return;
    loadScenePictures(sceneFolder(rows_[row].data.Name), &rows_[row].data);
    // Every column is announced because the pictures span several of them and the row height
    // depends on the thumbnail.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void SceneListModel::setTitle(int row, const QString& title)
{
    if (row < 0 || row >= rows_.size()) return;
    rows_[row].data.Title = title;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void SceneListModel::setStartScenes(const QString& tourStartScene, const QString& groupStartScene)
{
    tourStart_ = tourStartScene;
    groupStart_ = groupStartScene;
    // Only the name column is announced, over all rows, as a mark may move from any row to any
    // other.
    if (!rows_.isEmpty()) emit dataChanged(index(0, ColName), index(int(rows_.size()) - 1, ColName));
}

// Returns the first match; an empty stored name is never found.
int SceneListModel::rowOf(const QString& name) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (same(rows_[i].data.Name, name)) return i;
    return -1;
}

QStringList SceneListModel::names() const
{
    QStringList out;
    for (const Row& r : rows_) out.append(r.data.Name);
    return out;
}

// The names come in row order, not in the order they were ticked.
QStringList SceneListModel::checkedNames() const
{
    QStringList out;
    for (const Row& r : rows_)
        if (r.checked == Qt::Checked) out.append(r.data.Name);
    return out;
}

void SceneListModel::invertChecks()
{
    for (Row& r : rows_) r.checked = r.checked == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
    if (!rows_.isEmpty()) emit dataChanged(index(0, ColName), index(int(rows_.size()) - 1, ColName));
}

int SceneListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int SceneListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SceneListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& row = rows_[index.row()];
    const TSceneData& d = row.data;
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() != ColName) return {};
            // A scene without a title shows a single line instead of a trailing empty one.
            return d.Title.isEmpty() ? d.Name : d.Name + QLatin1Char('\n') + d.Title;
        case Qt::CheckStateRole: return index.column() == ColName ? QVariant(row.checked) : QVariant();
        case NameRole: return d.Name;
        case TitleRole: return d.Title;
        case PictureRole:
            switch (index.column()) {
                case ColSmall: return d.SmallImage;
                case ColUp: return d.UpImage;
                case ColDown: return d.DownImage;
                case ColThumb: return d.ThumbImage;
                default: return {};
            }
        case TourStartRole: return same(d.Name, tourStart_);
        case GroupStartRole: return same(d.Name, groupStart_);
        case MultiresRole: return d.Multires;
        // The height follows the thumbnail alone: 96 high gives 100, while a missing one gives 32.
        case RowHeightRole: return std::max(kDefaultRowHeight, d.ThumbImage.isNull() ? 0 : d.ThumbImage.height() + 4);
        default: return {};
    }
}

// Only the check box can be edited through the model; titles change through setTitle.
bool SceneListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != ColName || role != Qt::CheckStateRole) return false;
    // Anything other than Checked, a partial state included, is stored as unticked, so a row has
    // just two states.
    rows_[index.row()].checked = value.value<Qt::CheckState>() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

// Rows can be dragged but not dropped onto; drops are taken only outside them, where the index is
// invalid.
Qt::ItemFlags SceneListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == ColName) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant SceneListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The captions are in Column order and are decoded as UTF-8.
    static const char* const captions[] = {"场景名称", "原图", "顶", "底", "缩略图"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QVariant();
}
