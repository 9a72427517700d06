// The code of viewer actions: the text of an action element, read and replaced by the action's
// name, in include/PublicResource.xml (shared actions) or skin/skin.xml (skin actions). The code
// editor reads and saves through TActionCodeStore, so the editor that holds a document in memory
// stays the only one that writes it. Not thread-safe.
#pragma once

#include "orbisto/core/xml/xmldocument.h"

#include <QString>
#include <optional>
#include <pugixml.hpp>

enum class ActionOwner { Shared, Skin };

class TActionCodeStore {
public:
    virtual ~TActionCodeStore() = default;
    // The code of the named action (letter case ignored, the first match wins); nullopt when the
    // owner has no such action.
    virtual std::optional<QString> actionCode(ActionOwner owner, const QString& name) const = 0;
    // Replaces the code of the named action and saves its file. False with error when there is no
    // such action or the file could not be written; the action then keeps its old code.
    virtual bool setActionCode(ActionOwner owner, const QString& name, const QString& code, QString* error) = 0;
};

// The first action element below root (at any depth) with that name, letter case ignored.
pugi::xml_node findAction(pugi::xml_node root, const QString& name);

// An element's code: its text and CDATA in order, with comments kept as "<!--...-->" (the viewer
// skips them), so that writing it back loses nothing.
QString elementText(pugi::xml_node element);
// Replaces the element's content by one text holding text (none when text is empty).
void setElementText(pugi::xml_node element, const QString& text);

// Sets the code of the named action in doc and saves it; false with error as above.
bool setActionCodeIn(XmlDocument* doc, const QString& name, const QString& code, QString* error);

// The skin's actions read from and written to skin/skin.xml of a project at each call, for as long
// as no skin editor holds that document.
class SkinActionFile : public TActionCodeStore {
public:
    explicit SkinActionFile(QString projectDir) : projectDir_(std::move(projectDir)) {}
    std::optional<QString> actionCode(ActionOwner owner, const QString& name) const override;
    bool setActionCode(ActionOwner owner, const QString& name, const QString& code, QString* error) override;

private:
    QString projectDir_;
};
