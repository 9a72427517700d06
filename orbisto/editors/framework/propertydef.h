// A property definition table: the fixed rows of one kind of element, as plain data compiled into
// the program. A row's position in its table is its position in the tree, and editors address rows
// by it. Strings are UTF-8 literals that live as long as the program.
#pragma once

#include "orbisto/editors/framework/valuetype.h"

#include <QString>
#include <QStringList>
#include <span>

// One row, in the stored column order.
struct TPropertyDef {
    const char* Caption;    // column 0 label (Chinese or English)
    const char* Hint;       // tooltip; "(Flash only)" / "(HTML5 only)" mark one-runtime rows
    const char* Default;    // shown when the document has no value
    const char* Kind;       // TORBValueType member name
    const char* Options;    // choices separated by "^"; for vtNumber "min^max^default"
    const char* Attribute;  // the XML attribute (or child element) the row reads and writes

    QString caption() const { return QString::fromUtf8(Caption); }
    QString hint() const { return QString::fromUtf8(Hint); }
    QString defaultValue() const { return QString::fromUtf8(Default); }
    TORBValueType kind() const { return valueTypeFromName(QString::fromLatin1(Kind)); }
    QString options() const { return QString::fromUtf8(Options); }
    QString attribute() const { return QString::fromUtf8(Attribute); }
};

using TPropertyTable = std::span<const TPropertyDef>;

// The option list's choices in order ("a^b" -> a, b); an empty list has none.
QStringList optionItems(const QString& options);
