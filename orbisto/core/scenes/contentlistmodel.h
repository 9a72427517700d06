// The content list: the 3D objects or giga images of the open project as a table model over
// TContentData rows (name, title, small picture). Callers save, then update the rows. UI thread.
#pragma once

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/scenes/itemrows.h"

#include <QAbstractTableModel>
#include <QList>

class ContentListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColSmall, ColTitle, ColumnCount };
    enum Roles {
        NameRole = Qt::UserRole + 1,  // QString
        TitleRole,                    // QString
        PictureRole,                  // QImage of the picture column
        DefaultSceneRole,             // bool: the name equals the group start scene
        RowHeightRole,                // int: the small picture's height + 4, at least 32
    };

    explicit ContentListModel(QObject* parent = nullptr);

    // The rows of kind's items (in the order given), pictures loaded.
    void setItems(const QString& projectDir, TContentFlag kind, const QList<ContentItem>& items);
    void clear();
    void appendItem(const ContentItem& item);
    void removeItem(int row);
    void setGroupStartScene(const QString& scene);

    TContentFlag kind() const { return kind_; }
    const TContentData& item(int row) const { return rows_.at(row); }
    int rowOf(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TContentData makeRow(const ContentItem& item) const;

    QString projectDir_;
    TContentFlag kind_ = cf3DObject;
    QString groupStart_;
    QList<TContentData> rows_;
};
