// The workspace model as the tree shows it: icons by node kind and file type, "我的全景" and
// "我的电脑" in bold, open folders with an open-folder icon, the size as a tool tip. UI thread only.
#pragma once

#include "orbisto/core/workspace/workspacemodel.h"

#include <QSet>

class WorkspaceViewModel : public WorkspaceModel {
    Q_OBJECT
public:
    explicit WorkspaceViewModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Plain files and folders (kind -1) are dragged as file URLs.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The view reports which nodes are expanded (open-folder icon).
    void setExpanded(const QModelIndex& index, bool expanded);

private:
    QSet<const void*> expanded_;
};
