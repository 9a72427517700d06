/*
 * Answers the code editor window's questions from values passed in, without keeping state. Text is
 * cleaned on its way in and out by one line splitter, and the click rules combine the window's
 * mode, the kind of node and whether the text differs from its backup. The window has to act on
 * those answers itself.
 */
#include "orbisto/editors/codechip/editorstate.h"

#include "orbisto/core/project/projectpaths.h"
#include "orbisto/editors/framework/commit.h"

#include <QRegularExpression>

using namespace codechip;

namespace {

QStringList editorLines(const QString& text)
{
    // CR LF comes first in the pattern so that it counts as one break; otherwise each would yield
    // an extra empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // A break at the very end closes the last line; it does not open another one.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool isBlankLine(const QString& line)
{
    return trimControl(line).isEmpty();
}

bool isAction(codechip::TNodeType node)
{
    return node == ntItemActionRes || node == ntItemActionSkin;
}

}  // namespace

QString codeEditorCaption(const QString& name)
{
    return QString::fromUtf8(kCodeEditorTitle) + QStringLiteral(" 当前脚本名称：") + name;
}

QString confirmCaption(TActionType mode)
{
    return mode == atNone ? QStringLiteral("确定") : QStringLiteral("保存");
}

bool confirmCloses(TActionType mode)
{
    return mode == atNone;
}

bool confirmEnabled(const QString& editorText, const QString& strBackup)
{
    return editorText != strBackup;
}

QString textForEditor(const QString& text)
{
    const QStringList lines = editorLines(text);
    QStringList kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first line stays even when blank: "\n\na" becomes "\na".
        if (i == 0 || !isBlankLine(lines[i])) kept << lines[i];
    }
    return kept.join(QLatin1Char('\n'));
}

QString textFromEditor(const QString& editorText)
{
    QString out;
    for (const QString& line : editorLines(editorText)) {
        // "a\n\nb" becomes "a\rb\r"; text with only blank lines becomes empty.
        if (!isBlankLine(line)) out += line + QLatin1Char('\r');
    }
    return out;
}

TChipClick chipClick(TActionType mode, codechip::TNodeType node, const QString& editorText, const QString& strBackup)
{
    TChipClick c;
    if (node == ntItemActionCollect) {
        c.showsSnippet = true;
        return c;
    }
    if (node != ntItem && !isAction(node)) return c;
    c.showsParameters = true;
    // Only the modes that edit an action can ask; in atNone the text belongs to the caller, and in
    // atActions no action is open yet.
    c.asksToSave = (mode == atResource || mode == atSkin) && editorText != strBackup;
    if (mode != atNone && isAction(node)) {
        c.loadsAction = true;
        c.switchTo = node == ntItemActionRes ? atResource : atSkin;
    }
    c.setsCaption = mode != atNone;
    return c;
}

bool insertsBare(TActionType mode, codechip::TNodeType node)
{
    if (node == ntItem) return true;
    return isAction(node) && mode == atNone;
}

bool savesAction(TActionType mode)
{
    return mode == atResource || mode == atSkin;
}

QString sceneParameterValue(const QString& projectDir, const QString& itemPath)
{
    const QString resolved = resolveProjectPath(projectDir, itemPath);
    const QString root = withTrailingSlash(projectDir);
    // The slash at the end of root keeps a sibling folder out: "/p/tour2" does not start with
    // "/p/tour/".
    if (resolved.isEmpty() || !resolved.startsWith(root)) return itemPath;
    QString rel = resolved.mid(root.size());
    while (rel.endsWith(QLatin1Char('/'))) rel.chop(1);
    return rel;
}
