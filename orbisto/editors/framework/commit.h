// Turning an edit into a stored value: the link classes of the trees, the text rules (trim,
// file references to URL form, toggles, colours) and the commit of a row through its writer.
// Pure functions except that commits call the writer they are given. Reentrant.
#pragma once

#include "orbisto/editors/framework/propertynodes.h"

#include <QColor>
#include <QString>
#include <functional>

// Which tree an edit belongs to; it decides the editors offered and the file-reference attributes.
enum TLinkClass { lcTour, lcScene, lcSkinLayer, lcResource, lcCodeChip };

// Removes every leading and trailing character whose code is 32 or below.
QString trimControl(const QString& text);

// Whether a committed text for this attribute is a project file to be stored in URL form:
// tour: url, defaultpicmap; scene: url or any name containing "_url"; the others: url.
bool isFileReference(TLinkClass link, const QString& attribute);

// What an edit's text becomes: trimmed, then, when it differs from the current value, converted to
// URL form if it is a non-empty file reference. write is false when nothing is to be written.
struct CommitDecision {
    bool write = false;
    QString value;
};
CommitDecision decideCommit(TLinkClass link, const QString& attribute, const QString& currentValue,
                            const QString& newText);

// Writes value for the row into its document and saves the file. False with error when it was not
// written (the writer leaves the document as it was). The node tells the writer where the row sits
// (its group, its element's position, its record's flags). An empty writer stores in the row only.
using RowWriter = std::function<bool(const TPropertyNode& row, const QString& value, QString* error)>;

// Checks a value before it is written (a name that must stay unique): the message telling the user
// why it is refused, or empty when it may be written.
using RowValidator = std::function<QString(const TPropertyNode& row, const QString& value)>;

// Refused: the validator (or renamer) turned the value down; error holds the message for the user.
enum class CommitResult { Unchanged, Written, Failed, Refused };

// The commit of an edit (Enter, leaving the row): decideCommit, then storeRowValue.
CommitResult commitRow(TPropertyNode* row, TLinkClass link, const QString& newText, const RowWriter& writer,
                       QString* error, const RowValidator& validator = {});
// Writes value at once (toggles, colours, pickers): only when the validator lets it pass and the
// writer succeeds does the row take the value and get marked Changed; otherwise the row keeps its
// old value and error says why.
CommitResult storeRowValue(TPropertyNode* row, const QString& value, const RowWriter& writer, QString* error,
                           const RowValidator& validator = {});

// Renames the attribute a row edits (column 0 of style rows) and updates the row's record: Written,
// Unchanged, Refused (message for the user) or Failed (message is the error; nothing changed).
using RowRenamer = std::function<CommitResult(TPropertyNode* row, const QString& newName, QString* message)>;

// The caption after a click on a toggle button: "true" unless the trimmed, lower-cased caption is
// "true" (then "false"); for vtOnOff the same with "on" and "off".
QString toggledText(TORBValueType kind, const QString& caption);

// "0xRRGGBB", red in the high byte, hexadecimal digits in upper case.
QString colorText(const QColor& color);
// The colour a colour text names (0x, #, or bare six hex digits); invalid when it names none.
QColor colorFromText(const QString& text);

// The message shown when a value could not be written; the reason follows on the next line.
QString writeFailedMessage(const QString& reason);
