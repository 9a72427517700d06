/*
 * Loads an item's document into memory, keeps one list of element handles per kind and writes
 * changes back atomically. The handles point into doc_, so replacing doc_, or adding or removing a
 * listed element, must be followed by rebuildLists. Additions and deletions run the full round
 * themselves: sync, change, save, rebuild. The attribute and point setters touch memory alone, so
 * their caller syncs before and saves after. onDisk_ holds the bytes last read or written and is
 * how a change by another command is noticed. Values mirrored for a scene gather in groupScenes_
 * and are written after the scene's own document.
 */
#include "orbisto/editors/scene/scenedocument.h"

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The spelling, capital P included, matches what the add methods append, so that rebuildLists
// finds a new element.
const char* listElement(TSceneList which)
{
    switch (which) {
        case TSceneList::Lensflares: return "lensflare";
        case TSceneList::Plugins: return "Plugin";
        case TSceneList::Hotspots: return "hotspot";
    }
    return "";
}

}  // namespace

bool TSceneDocument::open(const QString& projectDir, const TSceneItemRef& item, QString* error)
{
    close();
    projectDir_ = withTrailingSlash(projectDir);
    item_ = item;
    // Names come from the lists, which read them from index files: never let one leave its folder.
    const bool plain = isPlainName(item.name) && (item.kind != cfScene || isPlainName(item.group));
    path_ = plain ? itemDocumentPath(projectDir_, item.kind, item.group, item.name) : QString();
    QByteArray bytes;
    if (path_.isEmpty()) {
        if (error) *error = QStringLiteral("\"%1\" is not an item of the project").arg(item.name);
        close();
        return false;
    }
    // path_ and item_ are already set here, so a failed read or parse closes again rather than
    // leave a half-open item.
    if (!readWholeFile(path_, &bytes, error) || !doc_.loadBytes(bytes, path_, error)) {
        close();
        return false;
    }
    doc_.setPath(path_);
    // The raw file bytes, not doc_ written out again: a difference in formatting alone would
    // otherwise look like a foreign change at the next sync.
    onDisk_ = bytes;
    open_ = true;
    rebuildLists();
    return true;
}

void TSceneDocument::close()
{
    doc_ = XmlDocument();
    groupScenes_ = XmlDocument();
    mirrorPending_ = false;
    item_ = {};
    path_.clear();
    onDisk_.clear();
    open_ = false;
    for (auto& l : lists_) l.clear();
}

// Parses into a separate document first, so an unreadable or broken file leaves doc_, the lists
// and onDisk_ as they were, and the next call tries again. A true result has discarded unsaved
// changes and made nodes obtained earlier invalid, so call this before a change, not between
// change and save.
bool TSceneDocument::syncWithDisk()
{
    if (!open_) return false;
    QByteArray bytes;
    if (!readWholeFile(path_, &bytes, nullptr) || bytes == onDisk_) return false;
    XmlDocument fresh;
    if (!fresh.loadBytes(bytes, path_, nullptr)) return false;
    fresh.setPath(path_);
    doc_ = std::move(fresh);
    onDisk_ = bytes;
    rebuildLists();
    return true;
}

void TSceneDocument::revert()
{
    onDisk_.clear();  // whatever the file holds now differs from this
    syncWithDisk();
}

void TSceneDocument::rebuildLists()
{
    for (TSceneList which : {TSceneList::Lensflares, TSceneList::Plugins, TSceneList::Hotspots})
        lists_[int(which)] = xmlFindAll(doc_.root(), listElement(which));
}

pugi::xml_node TSceneDocument::groupElement(const QString& element) const
{
    return xmlChild(doc_.root(), utf8(element));
}

const std::vector<pugi::xml_node>& TSceneDocument::list(TSceneList which) const
{
    return lists_[int(which)];
}

void TSceneDocument::setGroupAttribute(const QString& element, const QString& attribute, const QString& value)
{
    xmlSetAttr(xmlChildOrAppend(doc_.root(), utf8(element)), utf8(attribute), value);
}

bool TSceneDocument::setElementAttribute(TSceneList which, int index, const QString& attribute, const QString& value)
{
    const std::vector<pugi::xml_node>& l = list(which);
    if (index < 0 || size_t(index) >= l.size()) return false;
    xmlSetAttr(l[size_t(index)], utf8(attribute), value);
    return true;
}

void TSceneDocument::setSceneItemAttribute(const QString& attribute, const QString& value)
{
    if (!isScene()) return;
    // The first mirrored value since the last save loads the file; later ones go into the same
    // copy. When loading fails the flag stays false and save writes the scene's document alone.
    if (!mirrorPending_) {
        // Read fresh: the scene list's commands write this file too.
        if (!loadProjectDocument(projectDir_, groupScenesRelPath(item_.group), &groupScenes_, nullptr)) return;
        mirrorPending_ = true;
    }
    for (pugi::xml_node entry : xmlChildren(xmlPath(groupScenes_.root(), {"Group", "Scenes"}), "sceneitem")) {
        if (xmlAttr(entry, "name").compare(item_.name, Qt::CaseInsensitive) != 0) continue;
        xmlSetAttr(entry, utf8(attribute), value);
        return;
    }
}

bool TSceneDocument::setHotspotPoints(int index, const TPointList& points)
{
    const std::vector<pugi::xml_node>& l = list(TSceneList::Hotspots);
    if (index < 0 || size_t(index) >= l.size()) return false;
    pugi::xml_node hotspot = l[size_t(index)];
    // Searches from the first child again after each removal, because a removed node cannot be
    // used to step on. Only elements go; text and comments stay. With three old points and two new
    // ones, three are removed and then two appended.
    while (pugi::xml_node child = hotspot.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }))
        hotspot.remove_child(child);
    for (const auto& [ath, atv] : points) {
        pugi::xml_node point = hotspot.append_child("point");
        xmlSetAttr(point, "ath", ath);
        xmlSetAttr(point, "atv", atv);
    }
    return true;
}

bool TSceneDocument::save(QString* error)
{
    const QByteArray bytes = doc_.toBytes();
    // The scene's own document goes first. When it fails the mirrored values are dropped too, so
    // the group's file does not get a value the scene lacks.
    if (!writeFileAtomically(path_, bytes, error)) {
        groupScenes_ = XmlDocument();
        mirrorPending_ = false;
        revert();
        return false;
    }
    // Without this the next sync would take our own write for a foreign one and reload.
    onDisk_ = bytes;
    if (!mirrorPending_) return true;
    // Cleared before the write, so that after a failure below the next mirrored change starts from
    // a fresh read. A false result from here on means scene.xml itself is already saved.
    mirrorPending_ = false;
    const XmlDocument groupScenes = std::move(groupScenes_);
    groupScenes_ = XmlDocument();
    // The flat lists carry titles, positions and plane-map places: keep them in step.
    return groupScenes.save(error) && rebuildSceneLists(projectDir_, error);
}

bool TSceneDocument::nameTaken(TSceneList which, const QString& name) const
{
    for (pugi::xml_node element : list(which))
        if (xmlAttr(element, "name").compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

TSceneAddResult TSceneDocument::savedAddition()
{
    QString error;
    if (!save(&error)) return {TSceneAddResult::Failed, error};
    rebuildLists();
    return {TSceneAddResult::Added, QString()};
}

TSceneAddResult TSceneDocument::addHotspot(int tag, const QString& name)
{
    // Before the name check, so that names added by another command count as taken.
    syncWithDisk();
    const QString n = trimControl(name);
    if (!open_ || !isScene() || n.isEmpty() || tag < 1 || tag > 3) return {};
    if (nameTaken(TSceneList::Hotspots, n)) return {TSceneAddResult::Refused, QString::fromUtf8(kNameTaken)};
    pugi::xml_node hotspot = doc_.root().append_child("hotspot");
    xmlSetAttr(hotspot, "name", n);
    // Indexed by tag - 1, so tag 3 gives Ploygonal. Keep that spelling: hotspotNodeFlag
    // lower-cases it and compares with htploygonal, and a mismatch would leave the hotspot without
    // caption and rows.
    static const char* const kTypes[] = {"Image", "Video", "Ploygonal"};
    xmlSetAttr(hotspot, "type", QString::fromLatin1(kTypes[tag - 1]));
    if (tag == 2) xmlSetAttr(hotspot, "url", QString::fromLatin1(kVideoPlayerUrl));
    return savedAddition();
}

TSceneAddResult TSceneDocument::addPlugin(int tag, const QString& name)
{
    syncWithDisk();
    const QString n = trimControl(name);
    // No isScene test, unlike for hotspots and lens flares: plugins can be added to other kinds of
    // item too.
    if (!open_ || n.isEmpty() || tag < 1 || tag > 2) return {};
    if (nameTaken(TSceneList::Plugins, n)) return {TSceneAddResult::Refused, QString::fromUtf8(kNameTaken)};
    pugi::xml_node plugin = doc_.root().append_child("Plugin");
    xmlSetAttr(plugin, "name", n);
    xmlSetAttr(plugin, "type", tag == 1 ? QStringLiteral("image") : QStringLiteral("container"));
    return savedAddition();
}

TSceneAddResult TSceneDocument::addLensflare(const QString& name)
{
    syncWithDisk();
    const QString n = trimControl(name);
    if (!open_ || !isScene() || n.isEmpty()) return {};
    if (nameTaken(TSceneList::Lensflares, n)) return {TSceneAddResult::Refused, QString::fromUtf8(kNameTaken)};
    pugi::xml_node flare = doc_.root().append_child("lensflare");
    xmlSetAttr(flare, "name", n);
    return savedAddition();
}

bool TSceneDocument::deleteElement(TSceneList which, int index, QString* error)
{
    syncWithDisk();
    const std::vector<pugi::xml_node>& l = list(which);
    if (index >= 0 && size_t(index) < l.size()) {
        pugi::xml_node element = l[size_t(index)];
        // Through the element's own parent, since remove_child takes direct children only and a
        // listed element may sit deeper.
        element.parent().remove_child(element);
    }
    // Saves even when nothing was removed. The list still holds the removed node's handle until
    // rebuildLists, which therefore runs whether or not the save worked.
    const bool saved = save(error);
    rebuildLists();
    return saved;
}
