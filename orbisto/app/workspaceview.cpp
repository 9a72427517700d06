/*
 * Adds icons, bold headings, tool tips and file dragging to the workspace tree on top of the base
 * model, which still answers the other roles. The icon of a folder depends on state the view feeds
 * in through setExpanded(), and data() looks that state up by the index's internal pointer. A drag
 * passes through flags(), which lets a row be picked up, and then mimeData(), which turns the
 * picked rows into file URLs.
 */
#include "orbisto/app/workspaceview.h"

#include "orbisto/app/icons.h"
#include "orbisto/core/project/mediafiles.h"

#include <QFont>
#include <QMimeData>
#include <QUrl>

namespace {

// The drive test comes first, so a drive never gets a folder icon even though it may carry the
// directory attribute. A file that is neither video nor sound gets the picture icon.
QIcon fileSystemIcon(const Tdirdata& d, bool expanded, bool driveRoot)
{
    if (driveRoot) return appIcon(IconId::Drive);
    if (d.Attributes & faDirectory) return appIcon(expanded ? IconId::FolderOpen : IconId::Folder);
    switch (mediaKindOf(d.Display)) {
        case MediaKind::Video: return appIcon(IconId::VideoFile);
        case MediaKind::Sound: return appIcon(IconId::AudioFile);
        default: return appIcon(IconId::ImageFile);
    }
}

}  // namespace

WorkspaceViewModel::WorkspaceViewModel(QObject* parent) : WorkspaceModel(parent)
{
    // The set holds bare pointers, so it is emptied before a pointer from a removed node could
    // match a new one.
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
            // A drive is recognised by its place: a file node directly below the computer node.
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
    // Announces the icon alone, so the view redraws it without querying other roles.
    emit dataChanged(index, index, {Qt::DecorationRole});
}

Qt::ItemFlags WorkspaceViewModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = WorkspaceModel::flags(index);
    const Tdirdata* d = node(index);
    if (d && d->NodeType == ntFile && !d->FullPath.isEmpty()) f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList WorkspaceViewModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* WorkspaceViewModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex& i : indexes) {
        const Tdirdata* d = node(i);
        if (!d || d->NodeType != ntFile) continue;
        // Trailing slashes go before the duplicate test, so "/a/b/" and "/a/b" give one URL; the
        // length test keeps the root "/" intact.
        QString path = d->FullPath;
        while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
        const QUrl url = QUrl::fromLocalFile(path);
        if (!urls.contains(url)) urls.append(url);
    }
    // With null, Qt's item views start no drag; otherwise the caller owns the returned object.
    if (urls.isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}
