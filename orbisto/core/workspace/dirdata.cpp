/*
 * Turns folders, projects, scene groups and mounted volumes into the records that the workspace
 * tree shows. Folder listing filters the disk entries, builds a record for each one kept and sorts
 * them by name; project listing first prunes the group list, then builds group records and the
 * three fixed headings above them. Nothing is cached between calls, so a listing reflects the disk
 * at that moment. Group paths sit exactly two levels below the project, and the way back from a
 * node to its project relies on that depth.
 */
#include "orbisto/core/workspace/dirdata.h"

#include "orbisto/core/project/groupops.h"
#include "orbisto/core/project/mediafiles.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/shell/texts.h"

#include <QCollator>
#include <QDir>
#include <QStorageInfo>
#include <algorithm>

// Starts from the directory or archive bit and adds flags: a read-only file named ".a.jpg" gives
// 0x20 + 0x01 + 0x02 = 0x23.
quint32 shellAttributes(const QFileInfo& info)
{
    quint32 a = info.isDir() ? faDirectory : faArchive;
    if (!info.isWritable()) a |= faReadOnly;
    if (info.fileName().startsWith(QLatin1Char('.'))) a |= faHidden;
    return a;
}

bool isMediaFile(const QString& fileName)
{
    return mediaKindOf(fileName) != MediaKind::None;
}

Tdirdata fixedNode(TNodeType kind, const QString& fullPath)
{
    Tdirdata d;
    d.NodeType = kind;
    d.FullPath = fullPath;
    d.IconIndex = kind;
    switch (kind) {
        case ntScenes: d.Display = QStringLiteral("场景"); break;
        case ntObjects: d.Display = QStringLiteral("3D物件"); break;
        case ntGigaImages: d.Display = QStringLiteral("层分图像"); break;
        case ntRoot: d.Display = QStringLiteral("项目管理"); break;
        case ntMyPanoramas: d.Display = QStringLiteral("我的全景"); break;
        case ntComputer: d.Display = QStringLiteral("我的电脑"); break;
        case ntDesktop:
            d.Display = QStringLiteral("桌面");
            d.HasChildren = true;
            break;
        // Kinds without a fixed caption keep an empty Display, which the caller has to fill in.
        default: break;
    }
    return d;
}

Tdirdata entryNode(const QFileInfo& entry, bool withSize)
{
    Tdirdata d;
    d.Display = entry.fileName();
    d.Attributes = shellAttributes(entry);
    if (entry.isDir()) {
        d.FullPath = withTrailingSlash(entry.filePath());
        if (isProjectFolder(d.FullPath)) {
            d.NodeType = ntProject;
            d.IconIndex = ntProject;
            // Set without looking inside, because listing a project yields its three headings even
            // when it has no groups.
            d.HasChildren = true;
        } else {
            // Hidden entries and files of any type count here, so the test is wider than the
            // filter in listFolderNodes.
            d.HasChildren = !QDir(d.FullPath).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        }
    } else {
        d.FullPath = entry.filePath();
        if (withSize) d.Properties = kilobyteText(entry.size());
    }
    return d;
}

QList<Tdirdata> listFolderNodes(const QString& folder, bool withSizes, Qt::SortOrder order)
{
    // Dot entries are what Linux hides; folders are listed whether or not they are readable.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    QList<Tdirdata> nodes;
    for (const QFileInfo& e : entries)
        if (e.isDir() || isMediaFile(e.fileName())) nodes.append(entryNode(e, withSizes));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digit runs compare as numbers, so "pano2" sorts before "pano10".
    collator.setNumericMode(true);
    std::stable_sort(nodes.begin(), nodes.end(), [&](const Tdirdata& a, const Tdirdata& b) {
        const int c = collator.compare(a.Display, b.Display);
        // Both directions use a strict comparison, as the sort requires; names that compare equal
        // keep the order in which the folder returned them.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    return nodes;
}

Tdirdata groupNode(const QString& projectDir, const QString& group, const QString& caption)
{
    Tdirdata d;
    d.NodeType = ntGroup;
    d.IconIndex = ntGroup;
    d.FullPath = withTrailingSlash(
        resolveProjectPath(projectDir, QString::fromLatin1(layout::kSceneFolder) + QLatin1Char('/') + group));
    d.Display = caption;
    // Keeps the bare folder name beside the resolved path, the same layout listProjectNodes gives
    // its group records.
    d.d1 = group;
    return d;
}

bool listProjectNodes(const QString& projectDir, QList<Tdirdata>* kinds, QList<Tdirdata>* groups, QString* error)
{
    const QString prj = withTrailingSlash(projectDir);
    QList<GroupItem> items;
    // Runs before the output lists are cleared, so on failure the caller's lists keep their old
    // content.
    if (!pruneMissingGroups(prj, &items, error)) return false;
    kinds->clear();
    groups->clear();
    for (const GroupItem& g : items) {
        Tdirdata d;
        d.NodeType = ntGroup;
        d.IconIndex = ntGroup;
        d.FullPath =
            withTrailingSlash(resolveProjectPath(prj, QString::fromLatin1(layout::kSceneFolder) + '/' + g.name));
        d.Display = g.caption;
        d.d1 = g.name;
        groups->append(d);
    }
    // The headings carry the project folder itself as their path, which lets projectPathOfNode
    // return it unchanged.
    Tdirdata scenes = fixedNode(ntScenes, prj);
    scenes.HasChildren = !groups->isEmpty();
    kinds->append(scenes);
    kinds->append(fixedNode(ntObjects, prj));
    kinds->append(fixedNode(ntGigaImages, prj));
    return true;
}

QString projectPathOfNode(const Tdirdata& node)
{
    if (node.NodeType != ntGroup) return node.FullPath;
    // Works on the text of the path alone: "/w/prj/scene/G/" becomes "/w/prj/scene/G//../..", is
    // cleaned to "/w/prj" and ends as "/w/prj/".
    return withTrailingSlash(QDir::cleanPath(node.FullPath + QStringLiteral("/../..")));
}

bool isUserVolume(const QString& fileSystemType, const QString& rootPath)
{
    static const QStringList kPseudo = {
        QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"), QStringLiteral("bpf"),
        QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),     QStringLiteral("configfs"),
        QStringLiteral("debugfs"),    QStringLiteral("devpts"),      QStringLiteral("devtmpfs"),
        QStringLiteral("efivarfs"),   QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),     QStringLiteral("nsfs"),        QStringLiteral("proc"),
        QStringLiteral("pstore"),     QStringLiteral("ramfs"),       QStringLiteral("rpc_pipefs"),
        QStringLiteral("securityfs"), QStringLiteral("squashfs"),    QStringLiteral("sysfs"),
        QStringLiteral("tmpfs"),      QStringLiteral("tracefs"),     QStringLiteral("overlay_internal")};
    if (kPseudo.contains(fileSystemType)) return false;
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"}) {
        const QString s = QLatin1String(system);
        // The added slash limits the match to whole path components: "/dev/shm" is refused, while
        // "/devel" passes.
        if (rootPath == s || rootPath.startsWith(s + QLatin1Char('/'))) return false;
    }
    // A mount point can also be a single file, which could not be listed as a folder.
    return QFileInfo(rootPath).isDir();
}

QStringList logicalDrives()
{
    QStringList roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const QString root = v.rootPath();
        if (!isUserVolume(QString::fromLatin1(v.fileSystemType()), root)) continue;
        const QString path = withTrailingSlash(root);
        // Several mounts can share one mount point; the path is kept once, at its first position.
        if (!roots.contains(path)) roots.append(path);
    }
    return roots;
}
