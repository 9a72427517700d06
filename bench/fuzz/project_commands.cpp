/*
 * Builds a small project on disk, keeps its XML and JSON files in memory, and drives the
 * application's project functions over it to see that they leave it usable. makeFuzzProject fills
 * the FuzzProject once and the other functions only read it, so the state that changes between
 * inputs is on disk. A round restores the files, lets the caller alter one, takes the list from
 * loadableDocuments, runs the commands and hands that list to the check. The commands fan out from
 * groups to scenes to the editors' tables. Errors they report are dropped; a failed restore or
 * check aborts.
 */
#include "project_commands.h"

#include "orbisto/core/assembly/exportdocument.h"
#include "orbisto/core/assembly/panoitem.h"
#include "orbisto/core/assembly/previewdocument.h"
#include "orbisto/core/import/multires.h"
#include "orbisto/core/project/contentops.h"
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/project/groupops.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/planemap.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/project/scenetemplate.h"
#include "orbisto/core/shell/projectopen.h"
#include "orbisto/core/workspace/dirdata.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/editorchoice.h"
#include "orbisto/editors/framework/picklists.h"
#include "orbisto/editors/framework/propertynodes.h"
#include "orbisto/editors/framework/rowvalue.h"
#include "orbisto/editors/tables/elementtables.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

// abort raises SIGABRT, which a fuzzer records as a crash of the current input. stderr is
// unbuffered, so the message is out before the process ends.
[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "\n*** %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// Truncating matters when the snapshot is shorter than what is on disk: otherwise the tail of the
// longer file would stay behind it. A short write counts as a failure, since later inputs would
// start from a damaged project.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail("cannot restore", path);
}

// Hidden and system entries are included so that a stray dot file or a broken link shows up too. A
// folder that does not exist gives an empty list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A few names from a document besides the fixed ones: a fuzzed index may name anything.
void addNames(QStringList* names, const QStringList& more)
{
    // The limit counts the entries looked at, not those added: with G1 already in names, the list
    // G1, A, B, C adds A and B but not C. This bounds the work a long fuzzed index can cause.
    for (qsizetype i = 0; i < more.size() && i < 3; ++i)
        if (!names->contains(more[i])) names->append(more[i]);
}

// Merged into each scene that loads. It is fixed, so only the scene's side of the merge varies,
// and its percent signs are plain text here, as it never passes through a format call.
const char kMultires[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<spheon>\n\t<preview url=\"%FIRSTXML%/preview.jpg\" />\n"
    "\t<image type=\"CUBE\" multires=\"true\" tilesize=\"512\">\n\t\t<level tiledimagewidth=\"1024\" "
    "tiledimageheight=\"1024\">\n\t\t\t<cube url=\"tiles/l1_%s_%v_%h.jpg\" />\n\t\t</level>\n\t</image>\n</spheon>\n";

// The editors' rows of an element kind, read from every such element of the document.
void buildRows(TPropertyNodes& tree, const XmlDocument& doc, std::string_view element, TPropertyTable table)
{
    for (pugi::xml_node e : xmlFindAll(doc.root(), element)) appendTableRows(&tree.root(), table, e);
}

// Reads a document through the editors' tables and then makes one edit, so a call can change the
// file on disk. A document that does not load is skipped, because the input may have broken it.
void editorReads(const FuzzProject& p, const QString& relPath)
{
    XmlDocument doc;
    if (!loadProjectDocument(p.project, relPath, &doc, nullptr)) return;
    TPropertyNodes tree;
    buildRows(tree, doc, "hotspot", imageHotspotTable());
    // Each hotspot is read with both hotspot tables, whatever its type attribute says.
    buildRows(tree, doc, "hotspot", polygonHotspotTable());
    buildRows(tree, doc, "plugin", pluginTable());
    buildRows(tree, doc, "layer", pluginTable());
    buildRows(tree, doc, "lensflare", lensFlareTable());
    buildRows(tree, doc, "textstyle", textStyleTable());
    buildRows(tree, doc, "flare", flareTable());
    // An accepted edit is written into the document and saved at once.
    pugi::xml_node first = xmlFind(doc.root(), "hotspot");
    // A document without hotspots gets the edit on its first plugin instead; with neither, nothing
    // is saved.
    if (!first) first = xmlFind(doc.root(), "plugin");
    if (first) writeAttributeAndSave(&doc, first, QStringLiteral("ath"), QStringLiteral("12.5"), nullptr);
}

// The scene name may come from a fuzzed index and have no folder behind it, so each step has to
// cope with a missing item. editorReads comes last because it may save scene.xml: the preview and
// export steps read the file before that edit.
void sceneCommands(const FuzzProject& p, const QString& group, const QString& scene)
{
    QString e;
    const PanoItem item{cfScene, group, scene};
    writePreviewDocument(p.project, item, LookAt{QStringLiteral("10"), QStringLiteral("-5")}, &e);
    XmlDocument doc;
    if (loadItemDocument(p.project, item, &doc, &e)) {
        ExportDocument out;
        assembleExportDocument(p.project, doc, cfScene, &out, &e);
        XmlDocument multires;
        multires.loadBytes(QByteArray(kMultires), QStringLiteral("multires.xml"), &e);
        mergeMultiresDocument(doc, multires, &e);
        // Runs the writer over the document after the merge; the bytes are dropped and this block
        // does not save them.
        doc.toBytes();
    }
    setPlaneMapLocation(p.project, itemFolder(cfScene, group, scene), QStringLiteral("scene/%1/").arg(group),
                        QStringLiteral("%FIRSTXML%/files/picmap/plan.jpg"), QStringLiteral("40"), QStringLiteral("60"),
                        0, &e);
    editorReads(p, itemFolder(cfScene, group, scene) + QStringLiteral("/scene.xml"));
}

// Reads the group's scene list once at the start and works from that copy, even after later calls
// have changed the index. Scenes are visited before the list is reordered, extended and the group
// renamed.
void groupCommands(const FuzzProject& p, const QString& group, const QString& caption)
{
    QString e;
    QList<SceneItem> scenes;
    readGroupScenes(p.project, group, &scenes, &e);
    AppState state = initialAppState(p.app);
    enterProject(&state, p.project);
    NodeContent content;
    openNodeContent(&state, groupNode(p.project, group, caption), &content, &e);

    // The set-up's scenes come first and are tried even when the index no longer lists them.
    QStringList names = p.scenes;
    QStringList found;
    for (const SceneItem& s : scenes) found.append(s.name);
    addNames(&names, found);
    for (const QString& s : names) sceneCommands(p, group, s);

    // Uses the whole list as read, not the capped names: A, B, C is handed on as C, B, A.
    QStringList reversed = found;
    std::reverse(reversed.begin(), reversed.end());
    reorderScenes(p.project, group, reversed, &e);
    // first() and last() need a non-empty list, and a damaged index may yield no scenes.
    if (!found.isEmpty()) {
        setGroupStartScene(p.project, group, found.last(), &e);
        setTourStartScene(p.project, group, found.first(), &e);
    }
    QString groupStart;
    recordImportedScenes(
        p.project, group,
        {NewItem{QStringLiteral("S20990101000000"), QStringLiteral("120.12345678"), QStringLiteral("30.5")}},
        &groupStart, &e);
    // The caption mixes non-ASCII text with the characters XML has to escape. Written raw, it
    // would leave a document that no longer loads, which checkProjectAfterCommands reports.
    renameGroup(p.project, group, QStringLiteral("大堂 <&\"'>"), &e);
}

}  // namespace

// The order is fixed by what each step needs: the project, its first group, the scene documents,
// their index entries, then the files derived from them. The snapshot is taken last so that it
// holds all of these. On failure out is left partly filled and must not be used.
bool makeFuzzProject(const QString& app, const QString& parent, FuzzProject* out, QString* error)
{
    FuzzProject& p = *out;
    // Paths are built by plain concatenation, so both folders need their closing slash.
    p.app = withTrailingSlash(app);
    p.sandbox = withTrailingSlash(parent);
    if (!QDir().mkpath(p.sandbox + QStringLiteral("ws"))) {
        *error = QStringLiteral("cannot make ") + p.sandbox;
        return false;
    }
    NewProject np;
    np.appDir = p.app;
    np.parentDir = p.sandbox + QStringLiteral("ws/");
    np.name = QStringLiteral("tour");
    const CreateResult made = createProject(np);
    if (made.status != CreateStatus::Created) {
        *error = made.error;
        return false;
    }
    // The snapshot keys are relative to this folder and are appended to it directly, so it has to
    // end in a slash.
    p.project = made.folder;
    QList<GroupItem> groups;
    if (!readGroupList(p.project, &groups, error) || groups.isEmpty()) return false;
    p.group = groups[0].name;
    p.scenes = {QStringLiteral("S20240101000001"), QStringLiteral("S20240101000002")};
    QList<NewItem> items;
    for (const QString& s : p.scenes) {
        const QString folder = p.project + itemFolder(cfScene, p.group, s) + QLatin1Char('/');
        if (!QDir().mkpath(folder + QStringLiteral("cube"))) return false;
        SceneTemplateValues v;
        v.sceneName = s;
        v.panoTime = QStringLiteral("2024/1/1 8:00:00");
        v.lon = QStringLiteral("120.15507000");
        v.lat = QStringLiteral("30.27408000");
        if (!writeSceneDocument(p.app, folder + QStringLiteral("scene.xml"), v, error)) return false;
        items.append({s, v.lon, v.lat});
    }
    // The chain runs left to right and stops at the first failure, so the scenes are recorded
    // before the scene lists are rebuilt.
    if (!recordImportedScenes(p.project, p.group, items, nullptr, error) ||
        !rebuildPicMapIndex(p.project, {QStringLiteral("files/picmap/plan.jpg")}, error) ||
        !writePreviewDocument(p.project, PanoItem{cfScene, p.group, p.scenes[0]}, LookAt{}, error) ||
        !rebuildSceneLists(p.project, error))
        return false;
    QDirIterator it(p.project, {QStringLiteral("*.xml"), QStringLiteral("*.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return false;
        // Cutting off the project folder's length leaves the relative path: <project>/tour.xml is
        // stored as tour.xml.
        p.files[path.mid(p.project.size())] = f.readAll();
    }
    return true;
}

// Rewrites each snapshot file whether it changed or not, then removes folders under scene/ other
// than the set-up's group.
void restoreFuzzProject(const FuzzProject& p)
{
    for (const auto& [rel, bytes] : p.files) writeBytes(p.project + rel, bytes);
    const QString scenes = p.project + QStringLiteral("scene/");
    for (const QString& e : entries(scenes)) {
        // The isDir test spares files lying directly in scene/, such as the flat JSON lists just
        // restored.
        if (e != p.group && QFileInfo(scenes + e).isDir()) QDir(scenes + e).removeRecursively();
    }
}

// Takes only the names from the snapshot and loads what is on disk now, so a document the input
// has broken drops out. JSON files are left out; the flat lists have their own check.
QStringList loadableDocuments(const FuzzProject& p)
{
    QStringList ok;
    for (const auto& [rel, bytes] : p.files) {
        XmlDocument doc;
        if (rel.endsWith(QStringLiteral(".xml")) && doc.load(p.project + rel, nullptr)) ok.append(rel);
    }
    return ok;
}

// The summary, node and group reads come first and see the files as the input left them; the
// commands that change the project follow. Results are not examined here, since a damaged file may
// rightly make a command refuse.
void runProjectCommands(const FuzzProject& p)
{
    QString e;
    ProjectSummary summary;
    readProjectSummary(p.app, p.project, &summary, &e);
    QList<Tdirdata> kinds, groupNodes;
    listProjectNodes(p.project, &kinds, &groupNodes, &e);
    QList<GroupItem> groups;
    readGroupList(p.project, &groups, &e);

    // The set-up's group is always run, even if the index lost it; up to three names found there
    // may join it.
    QStringList names{p.group};
    QStringList found;
    for (const GroupItem& g : groups) found.append(g.name);
    addNames(&names, found);
    for (const QString& g : names) groupCommands(p, g, g);

    CreateResult made = createGroup(p.app, p.project, QStringLiteral("新分组"));
    (void)made;
    QList<GroupItem> kept;
    pruneMissingGroups(p.project, &kept, &e);
    rebuildSceneLists(p.project, &e);

    for (TContentFlag kind : {cf3DObject, cfGigaImage}) {
        // Records an item without coordinates, then reads the same kind's list back, so the reader
        // also meets an index that has just been written.
        recordImportedContent(p.project, kind, {NewItem{QStringLiteral("S20990101000001"), {}, {}}}, &e);
        QList<ContentItem> items;
        readContentItems(p.project, kind, &items, &e);
    }

    const ProjectPickLists lists(p.project);
    for (PickList l : {PickList::SharedActions, PickList::SkinActions, PickList::SharedStyles, PickList::SkinStyles,
                       PickList::LensFlareSets})
        lists.pickList(l);
    editorReads(p, QStringLiteral("skin/skin.xml"));
    editorReads(p, QStringLiteral("include/PublicResource.xml"));
    editorReads(p, QStringLiteral("tour.xml"));
}

// Compares against the list taken before the commands, because a document that the input itself
// broke is no fault of theirs.
void checkProjectAfterCommands(const FuzzProject& p, const QStringList& loadableBefore)
{
    for (const QString& rel : loadableBefore) {
        XmlDocument doc;
        QString error;
        if (!doc.load(p.project + rel, &error)) fail("a command left a document that no longer loads", error);
    }
    for (const char* rel : {"scene/SceneList_Scene.json", "scene/SceneList_Gps.json"}) {
        QFile f(p.project + QLatin1String(rel));
        // A list that cannot be opened, for example because it does not exist, is passed over;
        // only content that is there is judged.
        if (!f.open(QIODevice::ReadOnly)) continue;
        QByteArray bytes = f.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
        // accept reports bad text by returning false instead of throwing, so it ends in fail with
        // the list's name.
        if (!nlohmann::json::accept(bytes.constData(), bytes.constData() + bytes.size()))
            fail("a flat list is not JSON", QString::fromLatin1(rel));
    }
    // Whole listings are compared, so an extra entry and a missing one both fail: a folder
    // ws/other beside ws/tour would be caught at the second level.
    if (entries(p.sandbox) != QStringList{QStringLiteral("ws")} ||
        entries(p.sandbox + QStringLiteral("ws")) != QStringList{QStringLiteral("tour")})
        fail("something was written outside the project", entries(p.sandbox).join(QLatin1Char(' ')));
}

// The second save is compared with the first save, not with the input, because loading and saving
// may settle the layout once. After that it must stay put. Input that does not load has nothing to
// check.
void checkSaveRoundTrip(const QByteArray& bytes)
{
    XmlDocument first;
    if (!first.loadBytes(bytes, QStringLiteral("input"), nullptr)) return;
    const QByteArray saved = first.toBytes();
    XmlDocument second;
    QString error;
    if (!second.loadBytes(saved, QStringLiteral("saved"), &error)) fail("a saved document does not load", error);
    // Tested before the bytes so that a changed encoding is reported as such and not as a general
    // difference.
    if (second.encoding() != first.encoding()) fail("a saved document changed its encoding", {});
    if (second.toBytes() != saved) fail("saving a saved document again changed it", {});
}
