/*
 * Edits one style element's attributes inside a loaded XML document and turns them into property
 * rows. Each command first settles refusals and no-ops, then changes the element in memory, saves
 * the document, and undoes the change if saving fails, so memory keeps matching the file. The
 * outcome travels back as an EditResult; after a rename, applyStyleRename carries it over to the
 * row that asked. No state is held here between calls: document, element and row belong to the
 * caller.
 */
#include "orbisto/editors/resources/styleattributes.h"

#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"

namespace {

constexpr char kEventNames[] =
    "onkeydown|onkeyup|onclick|onmousedown|onmouseup|onmousewheel|onidle|onviewchange|onviewchanged|onresize|"
    "onover|onhover|onout|ondown|onup|onloaded|";
constexpr char kNumberNames[] = "x|y|width|height|";

// The attribute named exactly so; null when there is none.
pugi::xml_attribute exactAttribute(pugi::xml_node element, const QString& name)
{
    // pugixml compares names case-sensitively, so "Width" and "width" are two different attributes
    // here.
    return element.attribute(name.toUtf8().constData());
}

bool isNameAttribute(const QString& name)
{
    return name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TORBValueType styleAttributeKind(const QString& name)
{
    const QString lower = name.toLower();
    if (QLatin1String(kEventNames).contains(lower)) return vtAction;
    if (QLatin1String(kNumberNames).contains(lower)) return vtNumber;
    return vtString;
}

// Hint and Options are cleared because the record may start as a copy of a prototype or be a row
// that is being renamed.
void fillStyleRow(TPropertyData* record, const QString& name, const QString& value)
{
    record->Caption = name;
    record->Name = name;
    record->Value = value;
    record->ValueType = styleAttributeKind(name);
    record->Hint.clear();
    record->Options.clear();
}

bool isXmlName(const QString& text)
{
    if (text.isEmpty()) return false;
    const QChar first = text.front();
    // The first character has the stricter test: "data-1" passes, while "1data" and "-data" stop
    // here although digits and hyphens are accepted further on.
    if (!first.isLetter() && first != QLatin1Char('_') && first != QLatin1Char(':')) return false;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':') || c == QLatin1Char('-') ||
            c == QLatin1Char('.'))
            continue;
        return false;
    }
    return true;
}

bool nameTaken(const std::vector<pugi::xml_node>& elements, const QString& name)
{
    for (const pugi::xml_node e : elements)
        if (xmlAttr(e, "name").compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

EditResult addStyleAttribute(XmlDocument* doc, pugi::xml_node style, const QString& answer)
{
    const QString name = trimControl(answer);
    if (name.isEmpty() || !style) return {};
    // pugixml would append a second attribute of the same name without complaint, and XML forbids
    // duplicates. Only an exact match counts, so "Width" can be added beside "width".
    if (exactAttribute(style, name)) return EditResult::refused(attributeExistsMessage(name));
    if (!isXmlName(name)) return EditResult::refused(invalidAttributeNameMessage(name));
    pugi::xml_attribute added = style.append_attribute(name.toUtf8().constData());
    QString error;
    if (doc->save(&error)) return EditResult::ok();
    style.remove_attribute(added);
    return EditResult::failed(error);
}

EditResult deleteStyleAttribute(XmlDocument* doc, pugi::xml_node style, int position)
{
    if (!style || position < 0) return {};
    pugi::xml_attribute victim = style.first_attribute();
    // Running past the last attribute leaves victim null, so a position that is too large changes
    // nothing.
    for (int i = 0; victim && i < position; ++i) victim = victim.next_attribute();
    if (!victim) return {};
    // Name, value and left neighbour are taken before the removal, which invalidates the handle
    // and its strings.
    const std::string name = victim.name();
    const std::string value = victim.value();
    const pugi::xml_attribute before = victim.previous_attribute();
    style.remove_attribute(victim);
    QString error;
    if (doc->save(&error)) return EditResult::ok();
    // Restores the old order, since rows are addressed by position. With name, width, height and
    // position 1, width goes back after name; a null neighbour means it was first, so it is
    // prepended.
    pugi::xml_attribute back =
        before ? style.insert_attribute_after(name.c_str(), before) : style.prepend_attribute(name.c_str());
    back.set_value(value.c_str());
    return EditResult::failed(error);
}

EditResult renameStyleAttribute(XmlDocument* doc, pugi::xml_node style, const QString& oldName, const QString& newName)
{
    const QString name = trimControl(newName);
    if (!style || name.isEmpty() || name == oldName || isNameAttribute(oldName)) return {};
    if (exactAttribute(style, name)) return EditResult::refused(attributeRenameClashMessage());
    if (!isXmlName(name)) return EditResult::refused(invalidAttributeNameMessage(name));
    QString error;
    if (pugi::xml_attribute a = exactAttribute(style, oldName)) {
        // Renaming in place keeps the attribute's value and position, which removing and appending
        // would lose.
        a.set_name(name.toUtf8().constData());
        if (doc->save(&error)) return EditResult::ok();
        a.set_name(oldName.toUtf8().constData());
        return EditResult::failed(error);
    }
    pugi::xml_attribute added = style.append_attribute(name.toUtf8().constData());
    if (doc->save(&error)) return EditResult::ok();
    style.remove_attribute(added);
    return EditResult::failed(error);
}

EditResult writeStyleValue(XmlDocument* doc, pugi::xml_node style, const QString& attribute, const QString& value,
                           const std::vector<pugi::xml_node>& styles)
{
    if (!style) return EditResult::failed(QStringLiteral("Cannot write \"%1\": the style is missing").arg(attribute));
    if (isNameAttribute(attribute) && nameTaken(styles, value)) return EditResult::refused(nameTakenMessage());
    const QByteArray key = attribute.toUtf8();
    pugi::xml_attribute a = exactAttribute(style, attribute);
    if (!a) a = xmlAttribute(style, std::string_view(key.constData(), size_t(key.size())));
    // Decides the undo below: an attribute that was there gets its old value back, an appended one
    // is removed. The old value is copied because set_value may overwrite the buffer that value()
    // points to.
    const bool existed = bool(a);
    const std::string old = existed ? a.value() : std::string();
    if (!existed) a = style.append_attribute(key.constData());
    a.set_value(value.toUtf8().constData());
    QString error;
    if (doc->save(&error)) return EditResult::ok();
    if (existed)
        a.set_value(old.c_str());
    else
        style.remove_attribute(a);
    return EditResult::failed(error);
}

QString nameTakenMessage()
{
    return QStringLiteral("该名称已被占用！");
}

QString attributeExistsMessage(const QString& name)
{
    return name + QStringLiteral(" 已被使用!");
}

QString attributeRenameClashMessage()
{
    return QStringLiteral("重名");
}

QString invalidAttributeNameMessage(const QString& name)
{
    return QStringLiteral("“%1” 不能用作属性名：名称须以字母或下划线开头，且不含空格和标点。").arg(name);
}

CommitResult applyStyleRename(TPropertyNode* row, const QString& newName, const EditResult& r, QString* message)
{
    if (message) *message = r.message;
    switch (r.status) {
        case EditStatus::Done:
            // Trims as renameStyleAttribute does, so the row shows the name that was stored. The
            // other outcomes leave the row untouched.
            fillStyleRow(&row->data(), trimControl(newName), row->data().Value);
            row->data().Changed = true;
            return CommitResult::Written;
        case EditStatus::Refused: return CommitResult::Refused;
        case EditStatus::Failed: return CommitResult::Failed;
        case EditStatus::Unchanged: break;
    }
    return CommitResult::Unchanged;
}
