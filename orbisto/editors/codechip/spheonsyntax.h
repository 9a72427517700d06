// The viewer-script highlighter's rules without an editor: token kinds and their attributes, the
// keyword table, and a line scanner that carries comments over line ends. The window's lexer
// colours what scanSpheonLine returns. Pure functions. Reentrant.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

enum TtkTokenKind {
    tkActions_Functions_Reference,
    tkComment,
    tkDebugging,
    tkEvent,
    tkGlobal_Variables,
    tkIdentifier,
    tkKey,
    tkSpheon,
    tkMath_operators,
    tkNull,
    tkProgramming_logic_Flow_control,
    tkSpace,
    tkString,
    tkUnknown,
    tkOrbisto,
};
inline constexpr int kTokenKindCount = tkOrbisto + 1;

// What a line leaves open for the next one.
enum TRangeState { rsUnKnown, rsBraceComment, rsXMLComment, rsString };

struct TSpheonToken {
    int start = 0;  // index in the line
    int length = 0;
    TtkTokenKind kind = tkUnknown;
};

// How a token kind is drawn: rgb < 0 means the editor's own text colour.
struct TSpheonAttribute {
    const char* name;         // the attribute's name ("Comment")
    const char* displayName;  // as a settings list shows it ("Reserved Word" for "ReservedWord")
    bool bold;
    bool italic;
    int rgb;
};
const TSpheonAttribute& spheonAttribute(TtkTokenKind kind);

inline constexpr int kSpheonKeywordCount = 224;
// The kind of a word (letters, digits, "_"), letter case ignored; tkIdentifier when it is no
// keyword.
TtkTokenKind spheonKeywordKind(QStringView word);

// Scans one line (line breaks, when included, are blanks) from the range the previous line left;
// appends its tokens in order, the last one tkNull at the line's end, and returns the range for
// the next line: a "//" comment runs to the next ";" and an XML comment to the next "-->", both
// across lines; a string ends at its closing quote or at the end of its line.
TRangeState scanSpheonLine(QStringView line, TRangeState range, QList<TSpheonToken>* tokens);
