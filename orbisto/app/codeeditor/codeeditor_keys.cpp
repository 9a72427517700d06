// Keys of the window: the completion list (Ctrl+J, after ".", the keys that move in it and end
// it) and Escape, which closes the window from anywhere in it.
#include "orbisto/app/codeeditor/codeeditorwindow.h"
#include "orbisto/app/codeeditor/completionpopup.h"

#include <Qsci/qsciscintilla.h>
#include <QKeyEvent>

namespace {

// The text of the cursor's line before the cursor, and where that line starts (byte positions).
QString textBeforeCursor(QsciScintilla* e, long* lineStart, long* cursor)
{
    *cursor = e->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    // Positions here are bytes of the UTF-8 document, not characters.
    const long line = e->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(*cursor));
    *lineStart = e->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // One byte more than the text, because Scintilla writes a terminating zero: 5 bytes before the
    // cursor need a buffer of 6. The chop below removes that byte again.
    QByteArray bytes(int(*cursor - *lineStart) + 1, '\0');
    if (*cursor > *lineStart)
        e->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, int(*lineStart), int(*cursor), bytes.data());
    bytes.chop(1);
    return QString::fromUtf8(bytes);
}

}  // namespace

// Opens the list for the part of a word before the cursor and places it 2 pixels below the
// cursor's line. Scintilla gives the point relative to the viewport, hence the mapping to screen
// coordinates.
void TFormSynEdit::showCompletion()
{
    long lineStart = 0, cursor = 0;
    const QString before = textBeforeCursor(SynEdit_, &lineStart, &cursor);
    const QString prefix = before.mid(completionWordStart(before, int(before.size())));
    const int x = int(SynEdit_->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, cursor));
    const int y = int(SynEdit_->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, cursor));
    const int height = int(SynEdit_->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL));
    completion_->showMatches(completionEntries_, prefix, SynEdit_->viewport()->mapToGlobal(QPoint(x, y + height + 2)));
}

// Called for typed characters and for every cursor move, so it must do nothing while the list is
// closed.
void TFormSynEdit::narrowCompletion()
{
    if (!completion_->isVisible()) return;
    long lineStart = 0, cursor = 0;
    const QString before = textBeforeCursor(SynEdit_, &lineStart, &cursor);
    completion_->narrow(before.mid(completionWordStart(before, int(before.size()))));
}

void TFormSynEdit::completeWith(const QString& word)
{
    // Hidden first: the selection and replacement below move the cursor, which calls
    // narrowCompletion, and that returns at once when the list is closed.
    completion_->hide();
    if (word.isEmpty()) return;
    long lineStart = 0, cursor = 0;
    const QString before = textBeforeCursor(SynEdit_, &lineStart, &cursor);
    const int start = completionWordStart(before, int(before.size()));
    // start counts UTF-16 units while Scintilla wants bytes, so the text before the word is
    // measured in UTF-8. With a line starting at byte 100, the text "全.na" and start 2, the two
    // characters "全." take 4 bytes and the word begins at 104.
    const long from = lineStart + long(before.left(start).toUtf8().size());
    SynEdit_->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(from), cursor);
    SynEdit_->replaceSelectedText(word);
}

// True means the list used the key and the editor must not see it.
bool TFormSynEdit::completionKey(QKeyEvent* key)
{
    switch (key->key()) {
        case Qt::Key_Up: completion_->moveChoice(-1); return true;
        case Qt::Key_Down: completion_->moveChoice(1); return true;
        case Qt::Key_PageUp: completion_->moveChoice(-kCompletionLines); return true;
        case Qt::Key_PageDown: completion_->moveChoice(kCompletionLines); return true;
        case Qt::Key_Escape: completion_->hide(); return true;
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter: completeWith(completion_->chosenWord()); return true;
        default: break;
    }
    // An end character completes and is then typed as usual.
    if (key->text().size() == 1 && endsCompletion(key->text()[0])) completeWith(completion_->chosenWord());
    // False lets the key go on to the editor, so the end character lands after the completed word.
    return false;
}

// Watches the editor, the chip tree, the parameter tree and the snippet view. The open list is
// asked first, so in the editor one Escape closes the list and the next closes the window.
bool TFormSynEdit::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(object, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (object == SynEdit_) {
        if (completion_->isVisible() && completionKey(key)) return true;
        if (key->key() == Qt::Key_J && key->modifiers() == Qt::ControlModifier) {
            showCompletion();
            return true;
        }
    }
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(object, event);
}
