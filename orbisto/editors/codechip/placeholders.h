// Code chips with placeholders: a chip's syntax is viewer code in which each {name,kind,default}
// is a parameter. Parsing finds the braces, splits each placeholder as a comma text and gives the
// label, the filled code and the bare code of a chip. Pure functions. Reentrant.
#pragma once

#include "orbisto/editors/framework/valuetype.h"

#include <QList>
#include <QString>
#include <QStringList>

// One {...} of a syntax.
struct TChipPlaceholder {
    int start = 0;                // 1-based character position of its "{"
    int end = 0;                  // 1-based character position of its "}"
    QString text;                 // what stands between the braces
    QString name;                 // item 1 of the text
    TORBValueType kind = vtNone;  // the member item 2 names; vtNone when it names none
    bool kindKnown = false;
    QString defaultValue;  // item 3
};

struct TChipSyntax {
    QString syntax;
    // False when the braces do not pair up as {...}{...} (a "}" first, a "{" inside a placeholder,
    // counts that differ): such a chip has no placeholders and is inserted as it is written.
    bool wellFormed = true;
    QList<TChipPlaceholder> placeholders;
};

// A comma text: items separated by commas, and by blanks (codes 1-32) outside double quotes; an
// item in double quotes may hold commas and blanks, "" standing for one quote. Blanks around
// separators are skipped; a comma before the end or before another comma gives an empty item.
QStringList splitCommaText(const QString& text);

// The i-th "{" pairs with the i-th "}".
TChipSyntax parseChipSyntax(const QString& syntax);

// The syntax with each placeholder replaced by its name: lookto(h,v); for the syntax
// lookto({h,vtNumber,0},{v,vtNumber,0});
QString chipLabel(const TChipSyntax& chip);
// The syntax with each placeholder (braces included) replaced by values[i]; a missing value is
// empty.
QString fillChip(const TChipSyntax& chip, const QStringList& values);
// The syntax with every placeholder removed (a double-click inserts the chip bare).
QString bareChip(const TChipSyntax& chip);
