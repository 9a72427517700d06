// The application's icons: flat pictures drawn with QPainter at every size asked for, so they stay
// sharp at any scale and need no icon theme. Cached; UI thread only.
#pragma once

#include <QIcon>

enum class IconId {
    // workspace nodes
    Project,
    Group,
    Scenes,
    Objects,
    GigaImages,
    PanoVideos,
    Root,
    MyPanoramas,
    Computer,
    Desktop,
    Folder,
    FolderOpen,
    Drive,
    ImageFile,
    VideoFile,
    AudioFile,
    // commands
    NewFolder,
    NewProject,
    NewGroup,
    Rename,
    Delete,
    Copy,
    Paste,
    Refresh,
    Settings,
    Update,
    About,
    TourDefault,
    GroupDefault,
    Preview,
    CubeUp,
    CubeDown,
    HotspotImage,
    HotspotVideo,
    HotspotPolygon,
    Plugin,
    PluginContainer,
    LensFlare,
    SceneDelete,
    SelectAll,
    Tiles,
    Export,
    CodeChip,
    TourCheck,
    // status bar and windows
    Info,
    Help,
    AppLogo,
};

QIcon appIcon(IconId id);
// The icon of a workspace node kind 25..34; a null icon for other kinds.
QIcon nodeKindIcon(int nodeType);
