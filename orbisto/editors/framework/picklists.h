// Where the drop-down lists of the editors get their items. The shared resources editor keeps
// these lists in memory and answers through this interface; until a tree is given such a source,
// ProjectPickLists reads them from the project's folders and documents at each request.
#pragma once

#include "orbisto/editors/framework/editorchoice.h"

#include <QString>
#include <QStringList>
#include <functional>

class TPickListSource {
public:
    virtual ~TPickListSource() = default;
    // Files as paths relative to the project with "/" separators; actions, styles and lens-flare
    // sets as their names (the editor adds "();" to actions); fonts as family names.
    virtual QStringList pickList(PickList list) const = 0;
};

// Reads the lists of the project in projectDir: the files of its fixed folders, the names in
// include/PublicResource.xml and skin/skin.xml (a missing or broken document gives no names),
// and the installed fonts (which needs a QGuiApplication). Without a project only the fonts.
class ProjectPickLists : public TPickListSource {
public:
    explicit ProjectPickLists(const QString& projectDir) : projectDir_([projectDir] { return projectDir; }) {}
    // The project as it is when a list is asked for (empty: none is open).
    explicit ProjectPickLists(std::function<QString()> projectDir) : projectDir_(std::move(projectDir)) {}
    QStringList pickList(PickList list) const override;

private:
    std::function<QString()> projectDir_;
};

// The items of a list editor for a row: its option list (when the choice asks for it) or its
// current value (vtMemo), then each project list in order, actions written as calls.
QStringList editorItems(const EditorChoice& choice, const QString& options, const QString& currentValue,
                        const TPickListSource* source);
