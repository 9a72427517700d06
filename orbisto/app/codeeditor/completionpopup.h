// The completion list "语法提示" of the code editor: fifteen lines, 560 pixels wide, the category
// in a column of sixteen characters, then the word in bold and its description in parentheses.
// It never takes the focus: the editor forwards the keys that move in it. UI thread only.
#pragma once

#include "orbisto/editors/codechip/completion.h"

#include <QFrame>

class QLabel;
class QListView;
class QStandardItemModel;

class TCompletionPopup : public QFrame {
    Q_OBJECT
public:
    explicit TCompletionPopup(QWidget* parent);

    // Shows the entries that begin with prefix at the global point below the text cursor; false
    // (and hidden) when none does.
    bool showMatches(const QList<TCompletionEntry>& entries, const QString& prefix, const QPoint& at);
    // Narrows the shown list to a new prefix; hides it when nothing is left.
    bool narrow(const QString& prefix);
    // Moves the chosen entry by delta lines (a page is the visible lines).
    void moveChoice(int delta);
    // The chosen entry's word; empty when none is chosen.
    QString chosenWord() const;
    QListView* list() const { return list_; }

private:
    QLabel* title_;
    QListView* list_;
    QStandardItemModel* model_;
    QList<TCompletionEntry> entries_;
};
