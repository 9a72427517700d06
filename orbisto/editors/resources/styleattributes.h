// The attributes of a style element as property rows and the commands on them: add, delete and
// rename an attribute, and write a value with the unique-name test. Shared styles and skin styles
// use the same rules; each command changes the element it is given and saves its document (the
// file the document was loaded from or given). Not thread-safe.
#pragma once

#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/framework/propertynodes.h"
#include "orbisto/editors/resources/editresult.h"

#include <QString>
#include <pugixml.hpp>
#include <vector>

// The kind of a style attribute from its name (a plain substring test of the lower-cased name):
// event names give vtAction, x, y, width and height vtNumber, anything else vtString.
TORBValueType styleAttributeKind(const QString& name);

// Caption and Name = the attribute's name, Value = its value, the kind from the name, no hint.
void fillStyleRow(TPropertyData* record, const QString& name, const QString& value);
// One row per attribute of style, in attribute order; each record starts as a copy of prototype.
template <class Record = TPropertyData>
void appendStyleRows(TPropertyNode* parent, pugi::xml_node style, const Record& prototype = Record())
{
    for (const pugi::xml_attribute a : style.attributes()) {
        Record r = prototype;
        fillStyleRow(&r, QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
        parent->append(std::move(r));
    }
}

// "新增": appends an attribute named answer (trimmed) with an empty value. Blank answers change
// nothing; a name the style already has exactly is refused with that name + " 已被使用!"; a name
// that no XML attribute may carry is refused too.
EditResult addStyleAttribute(XmlDocument* doc, pugi::xml_node style, const QString& answer);
// "删除": removes the attribute at position (0-based, attribute order) without asking.
EditResult deleteStyleAttribute(XmlDocument* doc, pugi::xml_node style, int position);
// Column 0: renames the attribute oldName to newName (trimmed). "name" is never renamed; a name the
// style already has exactly is refused with "重名"; when oldName is missing an empty attribute
// newName is added instead.
EditResult renameStyleAttribute(XmlDocument* doc, pugi::xml_node style, const QString& oldName, const QString& newName);
// A rename's outcome on the row that asked for it (r from renameStyleAttribute or a wrapper of
// it): when done the row takes the new name, its kind with it, and is marked changed; r's message
// goes to *message.
CommitResult applyStyleRename(TPropertyNode* row, const QString& newName, const EditResult& r, QString* message);
// Column 1: sets the attribute (exact name first, else any letter case, else appended). A new
// name that one of styles already carries (any letter case, the style itself included) is
// refused with "该名称已被占用！".
EditResult writeStyleValue(XmlDocument* doc, pugi::xml_node style, const QString& attribute, const QString& value,
                           const std::vector<pugi::xml_node>& styles);

// Whether one of elements has the name value, without regard to letter case.
bool nameTaken(const std::vector<pugi::xml_node>& elements, const QString& name);
// Whether text may be an XML attribute or element name (so that saving keeps the file readable).
bool isXmlName(const QString& text);

// The messages of these commands.
QString nameTakenMessage();                           // "该名称已被占用！"
QString attributeExistsMessage(const QString& name);  // name + " 已被使用!"
QString attributeRenameClashMessage();                // "重名"
QString invalidAttributeNameMessage(const QString& name);
