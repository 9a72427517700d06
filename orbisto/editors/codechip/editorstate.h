// What the code editor window is editing and the rules that follow from it: its modes and looks,
// the caption, the confirm button, what a click or double-click on a chip node does, and how text
// goes into and out of the editor. No widgets; the window asks these. Reentrant.
#pragma once

#include "orbisto/editors/codechip/chiptree.h"

#include <QString>

// What the window edits.
enum TActionType {
    atNone,      // text for a caller, returned when the user confirms
    atResource,  // the code of the shared action actionName, saved by the window
    atSkin,      // the code of the skin action actionName, saved by the window
    atActions,   // nothing yet: choosing an action in the chip tree starts editing it
};

// The editor's highlighter: the viewer-script look, the style-sheet look, or keep the last one.
enum TSynEditType { seNone, seAction, seStyle };

inline constexpr char kCodeEditorTitle[] = "Orbisto 代码编辑器";

// "Orbisto 代码编辑器 当前脚本名称：" + name.
QString codeEditorCaption(const QString& name);

// "确定" (closes with OK) in atNone, else "保存" (saves, the window stays).
QString confirmCaption(TActionType mode);
bool confirmCloses(TActionType mode);
// The confirm button is enabled exactly while the editor text differs from what was last loaded
// or saved.
bool confirmEnabled(const QString& editorText, const QString& strBackup);

// The text SetSynEditText puts into the editor: lines split at CR LF, CR or LF; every blank line
// (trimmed empty) after the first is dropped; lines joined with "\n".
QString textForEditor(const QString& text);
// getSynEditText: every line that is not blank, as it stands, each followed by one CR.
QString textFromEditor(const QString& editorText);

// Selecting a chip node while in mode with the editor holding editorText (last loaded or saved:
// strBackup). The window asks the save question, then switches to the node's action when told.
struct TChipClick {
    bool showsParameters = false;  // page 0 with the node's placeholders (chips, element names, actions)
    bool showsSnippet = false;     // page 1 with a collected snippet
    bool asksToSave = false;       // "内容已改变，是否保存？" before anything else happens
    bool loadsAction = false;      // the node's action is loaded for editing (mode becomes switchTo)
    TActionType switchTo = atNone;
    bool setsCaption = false;  // the caption names actionName (every mode but atNone)
};
TChipClick chipClick(TActionType mode, codechip::TNodeType node, const QString& editorText, const QString& strBackup);

// Whether a double-click on the node inserts its bare syntax: chips and element names always,
// actions only while the window edits text for a caller.
bool insertsBare(TActionType mode, codechip::TNodeType node);

// Whether "保存" writes (only while an action is being edited).
bool savesAction(TActionType mode);

// The value a scene parameter takes for an item path of the scene selection dialog ("Scene/<G>/<S>",
// "Object/<S>"): the item's folder relative to the project, spelled as it is on disk, so that URLs
// made from it also work on servers that tell letter case apart. The path itself when it leaves the
// project.
QString sceneParameterValue(const QString& projectDir, const QString& itemPath);
