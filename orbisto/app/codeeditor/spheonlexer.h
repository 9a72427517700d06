// TSynSpheonSyn: the editor's highlighter for viewer script on the dark background, colouring what
// the script scanner finds; a "//" or XML comment left open at a line's end goes on in the next
// line (kept as the line's state). Also the two looks of the editors. UI thread only.
#pragma once

#include "orbisto/editors/codechip/editorstate.h"

#include <Qsci/qscilexercustom.h>

class QsciScintilla;

class TSynSpheonSyn : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit TSynSpheonSyn(QObject* parent = nullptr);

    const char* language() const override { return "Spheon"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;
    bool caseSensitive() const override { return false; }
    // "All files (*.*)|*.*": the highlighter's file filter.
    static QString defaultFilter();
};

// The editor font: Courier New where installed, else the system's fixed-width font.
QFont codeEditorFont();
// The background of the viewer-script look.
inline constexpr unsigned kScriptBackground = 0x272822;

// Gives editor the look: the script highlighter on #272822 with white text, or the stock
// style-sheet highlighter on white. seNone keeps what the editor has.
void applyEditorLook(QsciScintilla* editor, TSynEditType look);
