// The scene document (scene.xml) of the item selected in the scene or content list, as the scene
// properties editor holds it: the document, its lists of hotspots, plugins and lens flares, and
// every change the editor makes. Changes are made in memory and saved by save() right after each
// command; for a scene, values mirrored into its entry of the group's GroupScenes.xml are saved with
// it and the flat scene lists made again. Before each change the file is compared with what was
// last loaded or saved and read again when another command changed it; a change that cannot be
// saved leaves document and lists as the file is. Not thread-safe.
#pragma once

#include "orbisto/core/project/layout.h"
#include "orbisto/core/xml/xmldocument.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// The item whose document is edited: its kind, group folder (scenes only) and folder name.
struct TSceneItemRef {
    TContentFlag kind = cfScene;
    QString group;
    QString name;
};

// The element lists of a scene document, in the order of their groups in the tree.
enum class TSceneList { Lensflares, Plugins, Hotspots };

// What an addition did; message is the text to show (empty when nothing is to be said).
struct TSceneAddResult {
    enum Kind {
        Added,
        Nothing,  // an empty name, or an element this kind of item does not have
        Refused,  // the name is taken: message is "该名称已被占用！"
        Failed,   // the file could not be saved: message is the error
    } kind = Nothing;
    QString message;
};

inline constexpr char kNameTaken[] = "该名称已被占用！";
// The url a new video hotspot gets: the viewer's video player.
inline constexpr char kVideoPlayerUrl[] = "/%SWFPATH%/plugins/videoplayer.swf";

using TPointList = std::vector<std::pair<QString, QString>>;  // ath, atv of each point

class TSceneDocument {
public:
    // Loads the item's scene.xml (any letter case). False with error when it is missing or broken.
    bool open(const QString& projectDir, const TSceneItemRef& item, QString* error);
    void close();
    bool isOpen() const { return open_; }
    const TSceneItemRef& item() const { return item_; }
    bool isScene() const { return item_.kind == cfScene; }
    const QString& projectDir() const { return projectDir_; }
    const QString& path() const { return path_; }
    pugi::xml_node root() const { return doc_.root(); }

    // Reads the file again when it no longer holds what was last loaded or saved. True when it was
    // read again (the lists may have changed).
    bool syncWithDisk();

    // The group's element, the first child of that name of the document element; null when
    // missing (its rows show their defaults).
    pugi::xml_node groupElement(const QString& element) const;
    // Every hotspot, Plugin or lensflare element below the document element, in document order.
    const std::vector<pugi::xml_node>& list(TSceneList which) const;

    // Changes in memory, saved by save().
    // The attribute on the group's element, which is created when missing.
    void setGroupAttribute(const QString& element, const QString& attribute, const QString& value);
    // The attribute on the element at index of the list. False when there is no such element.
    bool setElementAttribute(TSceneList which, int index, const QString& attribute, const QString& value);
    // For a scene, the attribute on its sceneitem in GroupScenes.xml; nothing for other items or
    // when the group has no entry of this scene (a damaged index is not repaired here).
    void setSceneItemAttribute(const QString& attribute, const QString& value);
    // Replaces every child element of the hotspot at index with one point child per entry.
    bool setHotspotPoints(int index, const TPointList& points);

    // Saves scene.xml and, when a mirrored value was set since the last save, GroupScenes.xml,
    // then makes the flat scene lists again. False with error when a file could not be written;
    // a scene document that could not be saved is read again from the file.
    bool save(QString* error);

    // Additions, the name trimmed first; a name equal to one in the same list without regard to
    // case is refused. Hotspots and lens flares only for scenes. Tags: hotspots 1 image, 2 video,
    // 3 polygonal; plugins 1 image, 2 container. Each saves at once.
    TSceneAddResult addHotspot(int tag, const QString& name);
    TSceneAddResult addPlugin(int tag, const QString& name);
    TSceneAddResult addLensflare(const QString& name);
    // Removes the element at index of the list (out of range removes nothing) and saves.
    bool deleteElement(TSceneList which, int index, QString* error);

private:
    void rebuildLists();
    bool nameTaken(TSceneList which, const QString& name) const;
    TSceneAddResult savedAddition();
    // Reads the file again after a failed save, so that memory matches the file.
    void revert();

    XmlDocument doc_;
    XmlDocument groupScenes_;  // loaded for a mirrored change, until it is saved
    bool mirrorPending_ = false;
    TSceneItemRef item_;
    QString projectDir_;
    QString path_;
    QByteArray onDisk_;
    bool open_ = false;
    std::vector<pugi::xml_node> lists_[3];
};
