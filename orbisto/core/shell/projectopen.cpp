/*
 * Moves the shared AppState between no project, an open project and one selected node, and reads
 * the project files behind each step. enterProject comes before openNodeContent, which takes the
 * project folder from the state and fills both the state and a NodeContent. readProjectSummary
 * works from folder paths alone and leaves the state untouched. Failures to load travel as false
 * plus a message in an optional error string. TipBook and BusyTickerCounter keep their own
 * counters, independent of that state.
 */
#include "orbisto/core/shell/projectopen.h"

#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/shell/texts.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>

namespace {

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

// Both names come from tour.xml and become path parts, so they must pass isPlainName first. The
// picture is returned only when it exists as a file; otherwise the application's cover.bmp is
// returned without such a check.
QString coverPicture(const QString& appDir, const QString& projectDir, const XmlDocument& tour)
{
    const QString group = xmlAttr(tour.root(), "DefaultGroup"), scene = xmlAttr(tour.root(), "DefaultScene");
    if (isPlainName(group) && isPlainName(scene)) {
        const QString small = resolveProjectPath(
            projectDir,
            QStringLiteral("%1/%2/%3/ide_SmallPano.bmp").arg(QLatin1String(layout::kSceneFolder), group, scene));
        if (QFileInfo(small).isFile()) return small;
    }
    return withTrailingSlash(appDir) + QStringLiteral("cover.bmp");
}

}  // namespace

void enterProject(AppState* state, const QString& projectDir)
{
    state->openProject = withTrailingSlash(projectDir);
    state->openGroup.clear();
    state->openItem.clear();
    state->groupStartScene.clear();
    // Built from openProject, which already ends in "/" by now, so this line has to follow the
    // first assignment.
    state->previewUrl = state->openProject + QStringLiteral("index.html");
}

void leaveProject(AppState* state)
{
    // projectOpen() compares these two strings, so equality is what marks the state as closed.
    state->openProject = state->workspaceRoot;
    state->openGroup.clear();
    state->openItem.clear();
    state->groupStartScene.clear();
}

bool readProjectSummary(const QString& appDir, const QString& projectDir, ProjectSummary* summary, QString* error)
{
    *summary = ProjectSummary();
    XmlDocument tour, project;
    // The || stops at the first failure, so error describes tour.xml when both files are broken.
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourXml), &tour, error) ||
        !loadProjectDocument(projectDir, QString::fromLatin1(layout::kProjectXml), &project, error))
        return false;
    summary->name = xmlAttr(project.root(), "name");
    summary->dateTime = xmlAttr(project.root(), "datetime");
    summary->sizeText = megabyteText(folderSize(projectDir));
    summary->coverPath = coverPicture(appDir, projectDir, tour);
    QList<GroupItem> groups;
    if (!readGroupList(projectDir, &groups, error)) return false;
    summary->sceneCountText = sceneCountText(groups);
    return true;
}

bool openNodeContent(AppState* state, const Tdirdata& node, NodeContent* content, QString* error)
{
    *content = NodeContent();
    const QString& prj = state->openProject;
    switch (node.NodeType) {
        case ntGroup: {
            state->contentKind = cfScene;
            // Set before the checks, so a refused name or an unreadable file still leaves this
            // group selected in the state.
            state->openGroup = node.d1;
            XmlDocument doc;
            if (!isPlainName(node.d1))
                return fail(error, QStringLiteral("\"%1\" is not a group folder name").arg(node.d1));
            if (!loadProjectDocument(prj, groupScenesRelPath(node.d1), &doc, error)) return false;
            for (pugi::xml_node item : GetTourSceneNodeListFromXML(doc)) content->scenes.append(readSceneItem(item));
            state->groupStartScene = xmlAttr(xmlChild(doc.root(), "Group"), "DefaultScene");
            XmlDocument tour;
            if (!loadProjectDocument(prj, QString::fromLatin1(layout::kTourXml), &tour, error)) return false;
            content->tourStartScene = xmlAttr(tour.root(), "DefaultScene");
            return true;
        }
        case ntScenes: state->contentKind = cfScene; return true;
        case ntObjects:
        case ntGigaImages:
            state->contentKind = node.NodeType == ntObjects ? cf3DObject : cfGigaImage;
            content->kind = state->contentKind;
            content->sceneListShown = false;
            return readContentItems(prj, state->contentKind, &content->items, error);
        case ntPanoVideos:
            state->contentKind = cfPanoVideo;
            content->kind = cfPanoVideo;
            content->sceneListShown = false;
            return true;
        default: return fail(error, QStringLiteral("This node has no content to open"));
    }
}

bool TipBook::take(int kind, const AppSettings& settings)
{
    // The range check has to come before shown_[kind] is read. With tips switched off nothing is
    // marked, so the tip can still appear after they are switched on.
    if (kind < 0 || kind > 3 || !settings.showTip || shown_[kind]) return false;
    shown_[kind] = true;
    return true;
}

QString TipBook::pictureName(int kind)
{
    static const char* const kNames[] = {"tips/tip_ContextMenu.png", "tips/tip_Synedit.png",
                                         "tips/tip_TourProperty_01.png", "tips/tip_Synedit_HotKey.png"};
    return kind >= 0 && kind <= 3 ? QString::fromLatin1(kNames[kind]) : QString();
}

int BusyTickerCounter::advance(qint64 milliseconds)
{
    // The modulus keeps the counter in 0..499 and so the gauge in 0..99: 495 advanced by 10 gives
    // 505, stored as 5, gauge 1. Negative steps count as 0.
    counter_ = (counter_ + std::max<qint64>(milliseconds, 0)) % 500;
    return int(counter_ / 5);
}
