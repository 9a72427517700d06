#include "orbisto/app/workspaceview.h"

#include "orbisto/app/icons.h"

#include <QFont>

namespace {

QIcon fileSystemIcon(const Tdirdata& d, bool expanded, bool driveRoot)
{
    if (driveRoot) return appIcon(IconId::Drive);
    if (d.Attributes & faDirectory) return appIcon(expanded ? IconId::FolderOpen : IconId::Folder);
    const QString name = d.Display;
    for (const char* ext : {".webm", ".mp4", ".mov", ".flv"})
        if (name.endsWith(QLatin1String(ext))) return appIcon(IconId::VideoFile);
    for (const char* ext : {".mp3", ".wav"})
        if (name.endsWith(QLatin1String(ext))) return appIcon(IconId::AudioFile);
    return appIcon(IconId::ImageFile);
}

}  // namespace

WorkspaceViewModel::WorkspaceViewModel(QObject* parent) : WorkspaceModel(parent)
{
    connect(this, &QAbstractItemModel::modelReset, this, [this] { expanded_.clear(); });
    connect(this, &QAbstractItemModel::rowsRemoved, this, [this] { expanded_.clear(); });
}

QVariant WorkspaceViewModel::data(const QModelIndex& index, int role) const
{
    const Tdirdata* d = node(index);
    if (!d) return {};
    switch (role) {
        case Qt::DecorationRole: {
            if (d->NodeType != ntFile) return nodeKindIcon(d->NodeType);
            const Tdirdata* parent = node(index.parent());
            const bool driveRoot = parent && parent->NodeType == ntComputer;
            return fileSystemIcon(*d, expanded_.contains(index.internalPointer()), driveRoot);
        }
        case Qt::FontRole:
            if (d->NodeType == ntMyPanoramas || d->NodeType == ntComputer) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ToolTipRole:
            if (d->FullPath.isEmpty()) return {};
            return d->Properties.isEmpty() ? d->FullPath : d->FullPath + QLatin1Char('\n') + d->Properties;
        default: return WorkspaceModel::data(index, role);
    }
}

void WorkspaceViewModel::setExpanded(const QModelIndex& index, bool expanded)
{
    if (!index.isValid()) return;
    if (expanded)
        expanded_.insert(index.internalPointer());
    else
        expanded_.remove(index.internalPointer());
    emit dataChanged(index, index, {Qt::DecorationRole});
}
