// The scene list of the open group as a table model over TSceneData rows: the name and title,
// the four pictures, a check box per row, and the marks of the tour's and the group's start scene
// and of multi-resolution tiles. Holds no index-file rules: callers save, then update the rows.
// UI thread only.
#pragma once

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/scenes/itemrows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class SceneListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColSmall, ColUp, ColDown, ColThumb, ColumnCount };
    enum Roles {
        NameRole = Qt::UserRole + 1,  // QString
        TitleRole,                    // QString
        PictureRole,                  // QImage of the picture columns
        TourStartRole,                // bool: the tour's start scene
        GroupStartRole,               // bool: the group's start scene
        MultiresRole,                 // bool: multires.xml is there
        RowHeightRole,                // int: the thumbnail's height + 4, at least 32
    };
    static constexpr int kDefaultRowHeight = 32;

    explicit SceneListModel(QObject* parent = nullptr);

    // The rows of group's scenes (in the order given), pictures loaded from their folders; every
    // check box unticked.
    void setScenes(const QString& projectDir, const QString& group, const QList<SceneItem>& scenes);
    void clear();
    void appendScene(const SceneItem& scene);
    void removeScene(int row);
    // Moves row from before the row to (to = rowCount() moves it to the end).
    void moveScene(int from, int to);
    // Reads the row's pictures again (after a new thumbnail face, a patched face or tiling).
    void reloadPictures(int row);
    // The title shown for row (after the scene editor wrote it).
    void setTitle(int row, const QString& title);

    // The start scenes, compared by name without regard to case.
    void setStartScenes(const QString& tourStartScene, const QString& groupStartScene);
    const QString& groupStartScene() const { return groupStart_; }

    const TSceneData& scene(int row) const { return rows_.at(row).data; }
    int rowOf(const QString& name) const;  // -1 when not listed
    QStringList names() const;
    QStringList checkedNames() const;
    // "全选/反选": every unticked row becomes ticked, every other row unticked.
    void invertChecks();
    bool isChecked(int row) const { return rows_.at(row).checked == Qt::Checked; }
    // The folder of a row's scene.
    QString sceneFolder(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        TSceneData data;
        Qt::CheckState checked = Qt::Unchecked;
    };
    Row makeRow(const SceneItem& scene) const;
    static bool same(const QString& a, const QString& b);

    QString projectDir_, group_;
    QString tourStart_, groupStart_;
    QList<Row> rows_;
};
