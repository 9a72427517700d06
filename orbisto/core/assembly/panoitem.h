// The single scene, 3D object or giga image whose viewer document is assembled, and the parts
// the preview and export documents share: loading the item's scene document, element copies,
// includes and the load-state protocol. Reentrant; nodes belong to the documents passed in.
#pragma once

#include "orbisto/core/project/layout.h"
#include "orbisto/core/xml/xmldocument.h"

#include <QString>
#include <string_view>
#include <vector>

struct PanoItem {
    TContentFlag kind = cfScene;
    QString group;  // <G> of a scene; empty for other kinds
    QString name;   // <S>
};

// The item's folder as it is spelled on disk, relative to the project ("scene/<G>/<S>"); the
// fixed folders in their lower-case form when the item does not exist.
QString itemFolderOnDisk(const QString& projectDir, const PanoItem& item);

// Loads the item's scene.xml. False with error when the group or item is not a plain folder
// name, or the document is missing or broken.
bool loadItemDocument(const QString& projectDir, const PanoItem& item, XmlDocument* doc, QString* error);

// The repeated elements of a scene document, anywhere below its element, in document order.
struct ItemElements {
    std::vector<pugi::xml_node> plugins, hotspots, lensflares;
};
ItemElements itemElements(const XmlDocument& scene);

// Appends to target a copy of the first element named name below source's element. False with
// error ("... has no <name> element") when there is none.
bool appendCopyOfFirst(pugi::xml_node target, const XmlDocument& source, std::string_view name, QString* error);
void appendCopies(pugi::xml_node target, const std::vector<pugi::xml_node>& elements);
void appendInclude(pugi::xml_node target, const char* url);
// ide loadstate="" and events with onxmlcomplete / onloadcomplete reporting the load state.
void appendLoadState(pugi::xml_node target);
