// The completion list of the code editor: the viewer's fixed vocabulary (elements, events, the
// application's own actions, variables, actions) as (word, category, description) entries, and
// the project's names after them. Pure data and functions. Reentrant.
#pragma once

#include "orbisto/editors/codechip/chiptree.h"

#include <QList>
#include <QString>

struct TCompletionEntry {
    QString word;         // inserted
    QString category;     // first column
    QString description;  // after the word, in parentheses
};

inline constexpr char kCompletionTitle[] = "语法提示";
inline constexpr int kCompletionLines = 15;
inline constexpr int kCompletionWidth = 560;
inline constexpr int kCompletionCategoryChars = 16;

// The 236 fixed entries in table order.
const QList<TCompletionEntry>& completionTable();

// The fixed entries, then the project's actions, groups, scenes, skin layers and hotspots.
QList<TCompletionEntry> completionEntries(const TChipProjectData& project);

// The entries whose word begins with prefix (letter case ignored), in order.
QList<TCompletionEntry> completionMatches(const QList<TCompletionEntry>& entries, const QString& prefix);

// Characters that end a completion with the chosen entry (and are then typed themselves).
bool endsCompletion(QChar c);

// The word being typed before position pos of line: letters, digits, "_" and "." (so that
// "device.fl" narrows to the device variables). Returns its start in line.
int completionWordStart(const QString& line, int pos);
