/*
 * Reads a row's value from its XML element and writes one back, saving the document at once. The
 * write undoes itself in memory when the save fails.
 */
#include "orbisto/editors/framework/rowvalue.h"

#include "orbisto/core/xml/xmlnodes.h"

QString rowCurrentValue(pugi::xml_node element, const QString& attribute, const QString& defaultValue)
{
    if (!element) return defaultValue;
    const QByteArray name = attribute.toUtf8();
    // The view points into name's buffer, so name must live as long as key is used.
    const std::string_view key(name.constData(), size_t(name.size()));
    QString value;
    if (const pugi::xml_attribute a = xmlAttribute(element, key))
        value = QString::fromUtf8(a.value());
    else if (const pugi::xml_node child = xmlChild(element, key))
        value = QString::fromUtf8(child.child_value());
    // An attribute that is present but empty leads straight to the default; the child element is
    // consulted only when the attribute is absent.
    return value.isEmpty() ? defaultValue : value;
}

bool writeAttributeAndSave(XmlDocument* doc, pugi::xml_node element, const QString& attribute, const QString& value,
                           QString* error)
{
    if (!element) {
        if (error) *error = QStringLiteral("Cannot write \"%1\": the element to hold it is missing").arg(attribute);
        return false;
    }
    const QByteArray name = attribute.toUtf8();
    const std::string_view key(name.constData(), size_t(name.size()));
    const pugi::xml_attribute before = xmlAttribute(element, key);
    const bool existed = bool(before);
    // Copied into a string because the pointer from value() may not survive the change made by
    // xmlSetAttr.
    const std::string oldValue = existed ? before.value() : std::string();
    xmlSetAttr(element, key, value);
    // On failure an existing attribute gets its old text back, and one that was just added is
    // removed, so no empty attribute stays behind.
    if (doc->save(error)) return true;
    // The file keeps the old value, so the document must too.
    if (existed)
        xmlAttribute(element, key).set_value(oldValue.c_str());
    else
        element.remove_attribute(xmlAttribute(element, key));
    return false;
}
