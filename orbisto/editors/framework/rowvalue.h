// Reading a row's value from its element and writing it back into its document. Names are matched
// without regard to case; new attributes are named as given. Not thread-safe (documents are not).
#pragma once

#include "orbisto/core/xml/xmldocument.h"

#include <QString>
#include <pugixml.hpp>

// The current value of a row: the attribute named so on element, or else the text of its child
// element of that name; when that is empty (or element is null), defaultValue.
QString rowCurrentValue(pugi::xml_node element, const QString& attribute, const QString& defaultValue);

// Sets (or appends) the attribute on element and saves doc. False with error when the element is
// missing or the file could not be saved; the element is then as it was, so that the document in
// memory still matches the file and the row.
bool writeAttributeAndSave(XmlDocument* doc, pugi::xml_node element, const QString& attribute, const QString& value,
                           QString* error);
