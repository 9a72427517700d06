// Opening what the user selects in the workspace: a project (state, identity, size, cover and
// scene count) and then a group or one of the content kinds. Reentrant; reads the project files.
#pragma once

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/shell/appstate.h"
#include "orbisto/core/workspace/dirdata.h"

#include <QList>
#include <QString>

// The state of an opened project: open project set, open group and item cleared, preview URL
// <prj>index.html.
void enterProject(AppState* state, const QString& projectDir);
// Back to the state without a project: open project = workspace root, group and item empty.
void leaveProject(AppState* state);

struct ProjectSummary {
    QString name;            // project.xml "name"; empty when missing
    QString dateTime;        // project.xml "datetime"; empty when missing
    QString sizeText;        // "%n MB" of the whole folder
    QString coverPath;       // the default scene's ide_SmallPano.bmp, else <app>cover.bmp
    QString sceneCountText;  // "5 = 大堂 x 3 + 客房 x 2"
};

// Loads tour.xml, project.xml and the group list. False with error at the first file that is
// missing or broken; fields read before stay filled.
bool readProjectSummary(const QString& appDir, const QString& projectDir, ProjectSummary* summary, QString* error);

// What the "场景" tab shows after a node of kinds 26..30 was opened.
struct NodeContent {
    TContentFlag kind = cfScene;
    bool sceneListShown = true;  // scene list (groups, scenes node) or content list
    QList<SceneItem> scenes;     // group node: its scenes sorted by order
    QString tourStartScene;      // group node: DefaultScene of the tour.xml root
    QList<ContentItem> items;    // objects or giga images node
};

// Opens node (kind 26..30) of the open project: content kind, and for a group the open group, its
// scenes and its start scene (Group/@DefaultScene). False with error when an index file is
// missing or broken; the state then holds what was set before the failure.
bool openNodeContent(AppState* state, const Tdirdata& node, NodeContent* content, QString* error);

// Tips 0..3, each offered at most once per run and only while ShowTip is on.
class TipBook {
public:
    // True when tip kind should be shown now; it is then counted as shown.
    bool take(int kind, const AppSettings& settings);
    static QString pictureName(int kind);  // "tips/tip_ContextMenu.png", ...

private:
    bool shown_[4] = {false, false, false, false};
};

// The busy ticker's gauge: a counter advanced once per millisecond, gauge = counter / 5, the
// counter wrapping to 0 when the gauge would reach 100.
class BusyTickerCounter {
public:
    // Advances by milliseconds and returns the gauge position (0..99).
    int advance(qint64 milliseconds);
    void reset() { counter_ = 0; }

private:
    qint64 counter_ = 0;
};
