// The records behind the nodes of the workspace tree: node kinds, the fixed captions, and how a
// folder entry becomes a node. Values only; listing functions read the disk and are reentrant.
#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

// Kinds of workspace nodes; for 25..34 the node's icon is the entry of the same number.
enum TNodeType {
    ntFile = -1,         // folder or media file
    ntProject = 25,      // folder that holds tour.xml
    ntGroup = 26,        // scene group: FullPath <prj>scene/<G>/, d1 = <G>
    ntScenes = 27,       // "场景" of a project
    ntObjects = 28,      // "3D物件"
    ntGigaImages = 29,   // "层分图像"
    ntPanoVideos = 30,   // panoramic videos (no node of this kind is made)
    ntRoot = 31,         // "项目管理"
    ntMyPanoramas = 32,  // "我的全景": the workspace root
    ntComputer = 33,     // "我的电脑"
    ntDesktop = 34,      // "桌面"
};

struct Tdirdata {
    int NodeType = ntFile;
    QString FullPath;        // folders with a trailing "/"
    QString Display;         // shown in the tree
    quint32 Attributes = 0;  // shell attributes of the path (shellAttributes)
    int IconIndex = -1;      // NodeType for kinds 25..34; -1 for file-system nodes (system icons)
    int OpenIndex = -1;      // system icons of an expanded / collapsed folder (unused here: -1)
    int CloseIndex = -1;
    QString Properties;  // for file-system entries listed in a folder: the size, "%n KB"
    bool HasChildren = false;
    QString d1;  // for a group: the group folder name
    QString d2;
};

// Shell attribute bits kept in Tdirdata::Attributes.
enum : quint32 { faReadOnly = 0x01, faHidden = 0x02, faDirectory = 0x10, faArchive = 0x20 };
quint32 shellAttributes(const QFileInfo& info);

// A file shown in the tree: a picture, sound or video (orbisto/core/project/mediafiles.h).
bool isMediaFile(const QString& fileName);

// A fixed node: kinds 25..34 with their caption ("场景", "3D物件", "层分图像", "项目管理", "我的全景",
// "我的电脑", "桌面") and icon.
Tdirdata fixedNode(TNodeType kind, const QString& fullPath);

// The node of a folder or media file: a project (kind 25) when it holds tour.xml, else kind -1,
// marked as having children when it is a folder that is not empty. withSize adds "%n KB" to files.
Tdirdata entryNode(const QFileInfo& entry, bool withSize);

// The node of a scene group of the project: FullPath <prj>scene/<G>/, Display caption, d1 <G>.
Tdirdata groupNode(const QString& projectDir, const QString& group, const QString& caption);

// The folders and media files directly in folder, as nodes (hidden entries and "." / ".." left
// out), sorted by name (locale-aware, letter case ignored) in the order given.
QList<Tdirdata> listFolderNodes(const QString& folder, bool withSizes, Qt::SortOrder order = Qt::AscendingOrder);

// The children of a project node: "场景" with one group node per groupitem whose GroupScenes.xml
// exists (the others are removed from scene/TourGroups.xml, which is then saved), "3D物件",
// "层分图像". groups receives the group nodes. False with error when TourGroups.xml is missing
// or broken; nothing is returned then.
bool listProjectNodes(const QString& projectDir, QList<Tdirdata>* kinds, QList<Tdirdata>* groups, QString* error);

// The project folder a node belongs to: its FullPath, for a group node two levels up.
QString projectPathOfNode(const Tdirdata& node);

// Mounted volumes a user works on, as root paths ("/", "/media/usb/"): pseudo and system file
// systems, and mounts below /proc, /sys, /dev and /run, are left out. In the order reported.
QStringList logicalDrives();
// The test behind logicalDrives.
bool isUserVolume(const QString& fileSystemType, const QString& rootPath);
