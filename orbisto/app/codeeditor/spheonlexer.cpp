/*
 * Colours viewer script line by line for QScintilla and dresses an editor in either the script
 * look or the style-sheet look. applyEditorLook() installs a lexer; for script, QScintilla then
 * calls styleText() on text that needs colour, which scans line after line and passes the closing
 * state of one into the next. That state is stored in the editor as the line state, so a later
 * call can begin in the middle of a document. Token kinds double as style numbers, which ties the
 * constructor's fonts and colours to what styleText() emits.
 */
#include "orbisto/app/codeeditor/spheonlexer.h"

#include "orbisto/editors/codechip/spheonsyntax.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qsciscintilla.h>
#include <QFontDatabase>
#include <QFontInfo>

namespace {

// Splits 0xRRGGBB into its bytes: 0x272822 gives 39, 40 and 34.
QColor rgbColor(unsigned rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

void setLineNumbers(QsciScintilla* editor, const QColor& fore, const QColor& back)
{
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginLineNumbers(0, true);
    editor->setMarginWidth(0, QStringLiteral("00000"));
    editor->setMarginsForegroundColor(fore);
    editor->setMarginsBackgroundColor(back);
    editor->setMarginsFont(codeEditorFont());
}

}  // namespace

TSynSpheonSyn::TSynSpheonSyn(QObject* parent) : QsciLexerCustom(parent)
{
    const QColor paper = rgbColor(kScriptBackground);
    setDefaultPaper(paper);
    setDefaultColor(Qt::white);
    setDefaultFont(codeEditorFont());
    setPaper(paper, -1);
    for (int style = 0; style < kTokenKindCount; ++style) {
        const TSpheonAttribute& a = spheonAttribute(TtkTokenKind(style));
        QFont f = codeEditorFont();
        f.setBold(a.bold);
        f.setItalic(a.italic);
        setFont(f, style);
        // A negative rgb means the token kind has no colour of its own and falls back to white.
        setColor(a.rgb < 0 ? QColor(Qt::white) : rgbColor(unsigned(a.rgb)), style);
        setPaper(paper, style);
    }
}

QString TSynSpheonSyn::description(int style) const
{
    // An empty name tells QScintilla that the style does not exist.
    if (style < 0 || style >= kTokenKindCount) return {};
    return QString::fromLatin1(spheonAttribute(TtkTokenKind(style)).displayName);
}

QString TSynSpheonSyn::defaultFilter()
{
    return QStringLiteral("All files (*.*)|*.*");
}

void TSynSpheonSyn::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed) return;
    const long lineCount = ed->SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
    long line = ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    const long last = ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
    // The scan resumes from the state in which the previous line ended; the first line has none
    // before it and begins with rsUnKnown.
    TRangeState range =
        line > 0 ? TRangeState(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, static_cast<unsigned long>(line - 1)))
                 : rsUnKnown;
    // Past the asked lines, go on while a line's outgoing state changed: an opened or closed
    // comment recolours what follows.
    bool changed = true;
    for (; line < lineCount && (line <= last || changed); ++line) {
        const long from = ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long to = line + 1 < lineCount ? ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE,
                                                                 static_cast<unsigned long>(line + 1))
                                             : ed->SendScintilla(QsciScintilla::SCI_GETLENGTH);
        QByteArray bytes(int(to - from) + 1, '\0');  // and the terminating zero
        if (to > from) ed->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, int(from), int(to), bytes.data());
        bytes.chop(1);
        const QString text = QString::fromUtf8(bytes);
        QList<TSpheonToken> tokens;
        const TRangeState out = scanSpheonLine(text, range, &tokens);
        startStyling(from);
        for (const TSpheonToken& t : tokens) {
            // Token positions count UTF-16 units while Scintilla styles bytes, so the length is
            // measured again in UTF-8: two Chinese characters take 6 bytes.
            const int length = int(text.mid(t.start, t.length).toUtf8().size());
            if (length > 0) setStyling(length, int(t.kind));
        }
        // Must be read before it is overwritten, as the comparison decides whether lines past the
        // asked range are recoloured too.
        const TRangeState before =
            TRangeState(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, static_cast<unsigned long>(line)));
        ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, static_cast<unsigned long>(line), static_cast<long>(out));
        changed = before != out;
        range = out;
    }
}

QFont codeEditorFont()
{
    QFont f(QStringLiteral("Courier New"), 10);
    f.setStyleHint(QFont::TypeWriter);
    // QFontInfo reports the font really matched, so this catches a proportional substitute for a
    // missing Courier New.
    if (!QFontInfo(f).fixedPitch()) {
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPointSize(10);
    }
    return f;
}

void applyEditorLook(QsciScintilla* editor, TSynEditType look)
{
    if (look == seNone) return;
    QsciLexer* old = editor->lexer();
    if (look == seAction) {
        editor->setLexer(new TSynSpheonSyn(editor));
        editor->setCaretForegroundColor(Qt::white);
        editor->setSelectionBackgroundColor(QColor(0x49, 0x48, 0x3E));
        editor->setSelectionForegroundColor(Qt::white);
        setLineNumbers(editor, QColor(0x90, 0x90, 0x8A), QColor(0x2F, 0x30, 0x29));
    } else {
        auto* css = new QsciLexerCSS(editor);
        css->setDefaultFont(codeEditorFont());
        css->setFont(codeEditorFont());
        css->setDefaultPaper(Qt::white);
        css->setPaper(Qt::white);
        editor->setLexer(css);
        editor->setCaretForegroundColor(Qt::black);
        editor->setSelectionBackgroundColor(QColor(0xC0, 0xD8, 0xF0));
        editor->setSelectionForegroundColor(Qt::black);
        setLineNumbers(editor, QColor(0x60, 0x60, 0x60), QColor(0xEE, 0xEE, 0xEE));
    }
    // Done after the new lexer is in place, and only if editor is the parent; a lexer with another
    // parent is left to that owner. Without this, a change of look would leave the old lexer
    // behind until editor is destroyed.
    if (old && old->parent() == editor) old->deleteLater();
}
